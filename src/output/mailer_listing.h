// Listing mode: instead of writing node lines, a short report and every
// line of the binkd configuration that holds no semicolon or percent sign,
// its secrets masked.
#pragma once

#include "config/settings.h"
#include "nodelist/scanner.h"
#include "text/console.h"

// Prints the listing. Returns false when the binkd configuration could not
// be opened or its reading ended in a read error.
bool list_mailer_config(const Settings& settings, const ScanCounts& counts, const Console& console);
