// Where a run's messages go. The program binds it to the real console;
// tests bind it to strings, so that every message can be checked exactly.
#pragma once

#include <functional>
#include <string_view>

struct Console {
  std::function<void(std::string_view)> out;  // standard output
  std::function<void(std::string_view)> err;  // standard error
};
