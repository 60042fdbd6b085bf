#!/usr/bin/env python3
"""Checks that a Windows program is a 32-bit console program that imports
only DLLs every Windows installation ships, so that it runs on its own.

  check_imports.py --objdump i686-w64-mingw32-objdump --program Nodemill.exe
"""

import argparse
import re
import subprocess
import sys

# DLLs of Windows itself; a compiler runtime (libgcc_s_dw2-1.dll,
# libstdc++-6.dll, libwinpthread-1.dll) is none of them.
SYSTEM_DLLS = {
    "kernel32.dll", "msvcrt.dll", "ntdll.dll", "user32.dll", "advapi32.dll",
    "shell32.dll", "ole32.dll", "oleaut32.dll", "ws2_32.dll", "gdi32.dll",
    "comctl32.dll", "comdlg32.dll", "shlwapi.dll", "version.dll", "winmm.dll",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--program", required=True)
    opts = parser.parse_args()

    dump = subprocess.run([opts.objdump, "-p", opts.program], capture_output=True,
                          text=True, check=True).stdout
    failures = []
    if not re.search(r"file format pei-i386\b", dump):
        failures.append("not a 32-bit x86 PE file")
    if not re.search(r"^Magic\s+010b\b", dump, re.M):
        failures.append("optional header is not PE32 (magic 010b)")
    if not re.search(r"^Subsystem\s+00000003\b", dump, re.M):
        failures.append("not a console program (subsystem 3)")
    imports = re.findall(r"^\s*DLL Name:\s*(\S+)", dump, re.M)
    if not imports:
        failures.append("no import table found")
    for dll in imports:
        if dll.lower() not in SYSTEM_DLLS:
            failures.append(f"imports {dll}, which is not part of Windows")

    print(f"{opts.program}: imports {', '.join(imports) or 'nothing'}")
    for failure in failures:
        print("  " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
