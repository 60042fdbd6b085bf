#include "app/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/capture_console.h"
#include "support/temp_dir.h"

namespace {

#ifndef _WIN32
TEST(RunReadErrors, ConfigurationThatCannotBeReadEndsLikeOneWithoutKeywords) {
  // A directory opens on POSIX but cannot be read: the read error is
  // reported and the run goes on with nothing read, so no nodelist is found.
  test_support::TempDir dir;
  CaptureConsole capture;
  RunEnvironment env;
  env.console = capture.console();
  env.list_directory = platform::list_directory;
  env.current_year = 2024;
  EXPECT_EQ(run_nodemill({dir.path.string()}, env), exit_no_nodelist);
  EXPECT_EQ(capture.err, "Fehler beim Lesen\n");
  EXPECT_EQ(capture.out, "Fehler, keine Nodeliste gefunden!");
}
#endif

}  // namespace
