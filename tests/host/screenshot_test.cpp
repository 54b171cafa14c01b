// The name F12's screenshot takes.
#include <gtest/gtest.h>

#include <string>

#include "host/sdl/sdl_window.h"

namespace {

TEST(Screenshot, NamedByTheLocalTimeToTheMillisecond) {
  // Only the length is compared, as the digits vary with the time zone.
  EXPECT_EQ(host::ScreenshotName(1766406305123).size(), std::string("corvaxil-20261222-122505-123.png").size());
  EXPECT_EQ(host::ScreenshotName(1766406305123).substr(0, 9), "corvaxil-");
  // Milliseconds start at 9+8+1+6+1 = 25; 7 is zero-padded to three digits.
  EXPECT_EQ(host::ScreenshotName(1766406305007).substr(25), "007.png");
}

}  // namespace
