// Hides the secrets of a binkd configuration line before it is shown:
// the password word of "node" and "defnode" lines and the password part
// of "proxy" and "socks" lines. Everything else, spacing included, stays
// as it was.
#pragma once

#include <string>

constexpr const char* password_mask = "********";

// Returns `line` with its secrets replaced by the mask.
std::string mask_secrets(const std::string& line);
