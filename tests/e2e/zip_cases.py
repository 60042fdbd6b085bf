#!/usr/bin/env python3
"""Writes the ZIP archives of the end-to-end cases cases/zip_*, and the
nodelists beside them, with python's zipfile: each weekly archive as
distributed (NODELIST.Z52 holding NODELIST.052, NODEDIFF.Z29 holding
NODEDIFF.129), the lists and diffs made as nodediff_cases.py makes them.
The archives carry a fixed date, so that they come out the same each time.

The files a run is to unpack are written into the cases' expect/files as
well: they are the lists as they went into the archives, so they show
whether unpacking gives them back byte for byte. After run_case.py
--update, `git diff` must show none of them changed.

usage: zip_cases.py        (rewrites the fixtures in place)
"""

import io
import os
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nodediff_cases import nodediff, nodelist, weeks, write  # noqa: E402


def zipped(member, data):
    """A one-file archive, deflated, as the weekly archives are."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        info = zipfile.ZipInfo(member, date_time=(2025, 2, 21, 12, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        archive.writestr(info, data)
    return out.getvalue()


def with_wrong_crc(archive):
    """The same archive with its CRC-32 changed in the local header and the
    central directory alike: the container reads, the data do not match."""
    data = bytearray(archive)
    crc = struct.unpack_from("<I", data, 14)[0] ^ 0x00FF00FF
    struct.pack_into("<I", data, 14, crc)
    central = data.rindex(b"PK\x01\x02")
    struct.pack_into("<I", data, central + 16, crc)
    return bytes(data)


def main():
    (_, b045), (_, b052), (_, b059) = weeks(
        "FidoNet", [(2025, 45), (2025, 52), (2025, 59)])
    # A list of day 52 that is not the week's: which one a run converts
    # shows in its node lines.
    _, other052 = nodelist("FidoNet", 2, 2025, 52)

    # The archive of the newest day: unpacked beside it, and converted.
    case = "zip_newest_candidate"
    write(case, "in/fido/NODELIST.045", b045)
    write(case, "in/fido/NODELIST.Z52", zipped("NODELIST.052", b052))
    write(case, "expect/files/fido/NODELIST.052", b052)

    # The plain list of the same day beside it: converted, the archive not
    # even unpacked.
    case = "zip_plain_file_beside"
    write(case, "in/fido/NODELIST.052", b052)
    write(case, "in/fido/NODELIST.Z52", zipped("NODELIST.052", other052))

    # Two archives that cannot be read: one cut short (found so while
    # locating), one whose data do not give its CRC-32 (while unpacking).
    # The older plain list is converted.
    case = "zip_broken_archive"
    write(case, "in/fido/NODELIST.045", b045)
    write(case, "in/fido/NODELIST.Z52", with_wrong_crc(zipped("NODELIST.052", b052)))
    write(case, "in/fido/NODELIST.Z59", zipped("NODELIST.059", b059)[:-30])

    # Three archives of one day: the first in the byte order of the names
    # does not unpack, the second does, the third is never unpacked.
    case = "zip_two_archives_one_day"
    write(case, "in/fido/NODELIST.045", b045)
    write(case, "in/fido/NODELIST.Z52", with_wrong_crc(zipped("NODELIST.052", b052)))
    write(case, "in/fido/NODELIST_A.Z52", zipped("NODELIST.052", b052))
    write(case, "in/fido/NODELIST_B.Z52", zipped("NODELIST.052", other052))
    write(case, "expect/files/fido/NODELIST.052", b052)

    # The archive's file is of another day than its name says.
    case = "zip_wrong_day"
    write(case, "in/fido/NODELIST.045", b045)
    write(case, "in/fido/NODELIST.Z52", zipped("NODELIST.053", b052))

    # The unpacked list cannot be written: the directory is read-only, and
    # so is last year's list of that day (see the case's setup.sh).
    case = "zip_read_only_directory"
    write(case, "in/fido/NODELIST.045", b045)
    write(case, "in/fido/NODELIST.Z52", zipped("NODELIST.052", b052))
    write(case, "in/fido/NODELIST.052", nodelist("FidoNet", 0, 2024, 52)[1])

    # No older list beside the archive, and the unpacked list cannot be
    # written: a failure of writing (exit status 2), not a missing list.
    case = "zip_read_only_directory_only_archive"
    write(case, "in/fido/NODELIST.Z52", zipped("NODELIST.052", b052))
    write(case, "in/fido/NODELIST.052", nodelist("FidoNet", 0, 2024, 52)[1])

    # A sound archive whose list has a wrong check value: it is not kept
    # (it would hide a corrected archive of that day), the older list is
    # converted, exit status 5.
    case = "zip_damaged_list"
    damaged = b052.replace(b"moved.example", b"moved.exampel")
    write(case, "in/fido/NODELIST.045", b045)
    write(case, "in/fido/NODELIST.Z52", zipped("NODELIST.052", damaged))

    # The list and the week's diff as they arrive, both zipped: the list is
    # unpacked, then the diff, which is applied.
    case = "zip_nodediff"
    (l124, b124), (l129, b129) = weeks("FidoNet", [(2025, 124), (2025, 129)])
    diff = nodediff(l124, l129)
    write(case, "in/fido/NODELIST.Z24", zipped("NODELIST.124", b124))
    write(case, "in/fido/NODEDIFF.Z29", zipped("NODEDIFF.129", diff))
    write(case, "expect/files/fido/NODELIST.124", b124)
    write(case, "expect/files/fido/NODEDIFF.129", diff)
    write(case, "expect/files/fido/NODELIST.129", b129)


if __name__ == "__main__":
    main()
