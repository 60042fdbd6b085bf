/*
 * Checks a fresh directory listing for a file, so callers need not rely on one taken before they
 * waited for the lock.
 */
#include "app/made_meanwhile.h"

#include <vector>

#include "nodelist/nodediff_search.h"

std::string made_meanwhile(const RunEnvironment& env, const std::string& directory,
                           const std::string& name, int since_year) {
  std::vector<platform::DirEntry> entries;
  platform::InputFailure failure;
  if (!env.list_directory(directory, entries, failure)) {
    return {};
  }
  const platform::DirEntry* made = entry_named(entries, name);
  // With since_year 2024, a file written in 2023 yields an empty name, so apply_one goes on to
  // replace it.
  return made != nullptr && made->write_year >= since_year ? made->name : std::string();
}
