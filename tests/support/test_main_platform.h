// Settings of the test process that depend on the platform.
#pragma once

#ifdef _WIN32
#include <windows.h>
inline void prepare_test_process() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}
#else
inline void prepare_test_process() {}
#endif
