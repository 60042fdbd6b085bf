# Cross-build for 32-bit Windows with mingw-w64 (Debian's g++-mingw-w64-i686).
#
# The -posix compilers are the thread variant with std::mutex, which
# GoogleTest needs. Everything links statically, so that Nodemill.exe
# imports only system DLLs. Built programs run under Wine through
# scripts/wine-run.sh, which CTest puts in front of every test command.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(NODEMILL_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${NODEMILL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NODEMILL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NODEMILL_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${NODEMILL_MINGW_PREFIX}-objdump CACHE FILEPATH "objdump for the target")

set(CMAKE_FIND_ROOT_PATH /usr/${NODEMILL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ABSOLUTE)
