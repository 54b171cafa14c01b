// Where the picture goes in a window of any size.
#include <gtest/gtest.h>

#include "picture/picture_layout.h"

namespace {

TEST(PictureLayout, FourThreeLetterboxWithWholeFactorPrescale) {
  struct Case {
    int window_width, window_height;
    picture::Rect picture;
    int prescale_width, prescale_height;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}, 960, 600},        // --scale 3
      {1920, 1080, {240, 0, 1440, 1080}, 1280, 1000},  // wide screen: bars left and right
      {800, 1000, {0, 200, 800, 600}, 640, 600},     // tall window: bars above and below
      {300, 225, {0, 0, 300, 225}, 320, 200},        // smaller than the screen: no enlargement
  };
  for (const Case& c : cases) {
    const picture::PictureLayout layout = picture::LayOutPicture(c.window_width, c.window_height);
    EXPECT_EQ(layout.picture.x, c.picture.x) << c.window_width;
    EXPECT_EQ(layout.picture.y, c.picture.y) << c.window_width;
    EXPECT_EQ(layout.picture.width, c.picture.width) << c.window_width;
    EXPECT_EQ(layout.picture.height, c.picture.height) << c.window_width;
    EXPECT_EQ(layout.prescale_width, c.prescale_width) << c.window_width;
    EXPECT_EQ(layout.prescale_height, c.prescale_height) << c.window_width;
  }
}

}  // namespace
