// A hint to the processor, with no effect on what the program computes:
// the word at `p` will soon be read and written, so its cache line may be
// fetched while other work goes on. Compilers without the builtin get no
// hint and the same results.
#pragma once

namespace platform {

inline void prefetch_for_writing(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p, 1);
#else
  static_cast<void>(p);
#endif
}

}  // namespace platform
