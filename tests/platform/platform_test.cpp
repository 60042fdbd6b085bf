// What every platform's layer must give alike, whichever file implements it.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(CurrentLocalYear, IsTheYearOfTheLocalClock) {
  const std::time_t now = std::time(nullptr);
  const int before = std::localtime(&now)->tm_year + 1900;
  const int year = platform::current_local_year();
  const std::time_t later = std::time(nullptr);
  const int after = std::localtime(&later)->tm_year + 1900;
  EXPECT_TRUE(year == before || year == after) << year;
  EXPECT_GE(year, 2024);
}

}  // namespace
