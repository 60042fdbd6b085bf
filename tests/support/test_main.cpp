// The unit tests' entry point. On Windows a crash must end the test
// program at once instead of waiting on an error dialog.
#include <gtest/gtest.h>

#include "support/test_main_platform.h"

int main(int argc, char** argv) {
  prepare_test_process();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
