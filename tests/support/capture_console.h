// A Console for tests: everything the code under test prints on standard
// output and standard error is collected into two strings, so that the
// messages can be compared exactly, line feeds included.
#pragma once

#include <string>
#include <string_view>

#include "text/console.h"

struct CaptureConsole {
  std::string out;
  std::string err;

  // A Console bound to this capture; it must not outlive the capture.
  Console console() {
    return Console{[this](std::string_view text) { out.append(text); },
                   [this](std::string_view text) { err.append(text); }};
  }
};
