// The surface presenter's scaler against the texture path's picture: the
// frame enlarged by whole factors with nearest neighbour, then stretched
// with a plain two-tap linear filter sampled at pixel centres, black bars
// around; and an incremental redraw against a whole one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "picture/picture_layout.h"
#include "picture/dac_levels.h"

namespace {

// Checks that the scaler paints the same picture as a slow, direct calculation. Random source
// pixels go through Draw into a Window, Reference works out each output pixel from its sample
// point, and WorstChannel measures how far the two are apart. A second test draws, changes the
// source and draws again with the same scaler and window, since a partial redraw builds on what
// the first draw left in both. The last test looks at the sampling tables alone.
constexpr std::uint32_t kBlack = 0xFF000000;

struct Source {
  pc::FrameBuffer frame{};
  pc::DacPalette dac{};
};

// Every pixel its own random colour index: a boundary at every pixel.
Source NoiseSource(unsigned seed) {
  Source s;
  // The standard fixes the sequence of mt19937, so a seed gives the same picture on every run and
  // a failure can be repeated.
  std::mt19937 random(seed);
  for (auto& v : s.frame) v = static_cast<std::uint8_t>(random());
  for (auto& level : s.dac) level = static_cast<std::uint8_t>(random() % 64);
  return s;
}

struct Window {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // Filled with a value that isn't black, so bars the scaler never painted would differ from the
  // reference.
  Window(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0x12345678) {}
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The texture path's picture, computed the plain way.
Window Reference(const Source& s, int width, int height) {
  const picture::PictureLayout layout = picture::LayOutPicture(width, height);
  const auto colours = picture::DacToArgb(s.dac);
  const int pw = layout.prescale_width;
  const int ph = layout.prescale_height;
  // Reads the enlarged frame without building it: with pw 960 the factor is 3, so columns 0 to 2
  // come from source column 0. The clamp repeats the edge pixel, since x0 + 1 and y0 + 1 can lie
  // one past the end.
  auto prescaled = [&](int x, int y) {
    x = std::clamp(x, 0, pw - 1);
    y = std::clamp(y, 0, ph - 1);
    const int sx = x / (pw / pc::kScreenWidth);
    const int sy = y / (ph / pc::kScreenHeight);
    return colours[s.frame[static_cast<std::size_t>(sy * pc::kScreenWidth + sx)]];
  };
  Window w(width, height);
  std::fill(w.pixels.begin(), w.pixels.end(), kBlack);
  const picture::Rect& r = layout.picture;
  for (int y = 0; y < r.height; ++y) {
    // Maps the centre of output row y into the enlarged frame. With 600 rows stretched to 720, row
    // 3 gives 3.5 * 600 / 720 - 0.5 = 2.417, so rows 2 and 3 mix at 0.583 and 0.417. Row 0 gives
    // -0.083, which is raised to 0.
    const double v = std::max(0.0, (y + 0.5) * ph / r.height - 0.5);
    const int y0 = static_cast<int>(v);
    const double fy = v - y0;
    for (int x = 0; x < r.width; ++x) {
      const double u = std::max(0.0, (x + 0.5) * pw / r.width - 0.5);
      const int x0 = static_cast<int>(u);
      const double fx = u - x0;
      std::uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        auto c = [&](int px, int py) { return static_cast<double>((prescaled(px, py) >> shift) & 0xFF); };
        const double top = c(x0, y0) * (1 - fx) + c(x0 + 1, y0) * fx;
        const double bottom = c(x0, y0 + 1) * (1 - fx) + c(x0 + 1, y0 + 1) * fx;
        out |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
      }
      w.pixels[static_cast<std::size_t>((r.y + y) * width + r.x + x)] = out;
    }
  }
  return w;
}

picture::Rect Draw(picture::PictureScaler& scaler, const Source& s, Window& w) {
  return scaler.Draw(s.frame, picture::DacToArgb(s.dac), kBlack, w.pixels.data(),
                     w.width * static_cast<int>(sizeof(std::uint32_t)));
}

int WorstChannel(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  // The bytes become int before the subtraction, since an unsigned difference such as 1 - 2 would
  // wrap.
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return worst;
}

TEST(PictureScaler, MatchesTheTexturePathsPictureAtEveryWindowSize) {
  const Source s = NoiseSource(1);
  const std::pair<int, int> sizes[] = {
      {320, 240}, {321, 241}, {640, 480}, {800, 600},  {960, 720},   {1024, 768}, {1280, 720},
      {1280, 1024}, {1366, 768}, {1600, 1200}, {1920, 1080}, {500, 900}, {333, 250},
      // Smaller than the window's minimum size, as a window manager that
      // ignores it may make it: fewer taps than source pixels.
      {1, 1}, {2, 1}, {1, 2}, {3, 3}, {50, 37}, {106, 80}, {107, 81}, {160, 120}, {319, 239},
  };
  for (const auto& [width, height] : sizes) {
    // A new scaler has no earlier picture to build on, so its first draw must report the whole
    // window as changed, bars included.
    picture::PictureScaler scaler;
    scaler.Resize(width, height);
    Window w(width, height);
    const picture::Rect changed = Draw(scaler, s, w);
    EXPECT_EQ(changed.width, width);
    EXPECT_EQ(changed.height, height);
    const Window reference = Reference(s, width, height);
    int worst = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) worst = std::max(worst, WorstChannel(w.at(x, y), reference.at(x, y)));
    }
    EXPECT_LE(worst, 1) << width << "x" << height;
    // The bars stay black.
    const picture::Rect r = picture::LayOutPicture(width, height).picture;
    EXPECT_EQ(w.at(0, 0) == kBlack, r.x > 0 || r.y > 0) << width << "x" << height;
  }
}

// Each case draws twice with one scaler, then draws the changed source with a new scaler into a
// new window. The two windows must match, and pixels outside the returned rectangle must be as the
// first draw left them.
TEST(PictureScaler, AnIncrementalRedrawEqualsAWholeOneAndTouchesOnlyItsRectangle) {
  struct Case {
    const char* what;
    void (*change)(Source&);
    bool small;  // the change reaches a small part of the picture
  };
  // The DAC case changes the entry that pixel 1234 uses, so the change can be seen, and XOR with
  // 0x21 keeps a level below 64.
  const Case cases[] = {
      {"a small box", [](Source& s) {
         for (int y = 90; y < 95; ++y)
           for (int x = 200; x < 207; ++x) s.frame[static_cast<std::size_t>(y * 320 + x)] ^= 0x55;
       },
       true},
      {"one corner pixel", [](Source& s) { s.frame[0] ^= 1; }, true},
      {"boxes in two corners, rows apart", [](Source& s) {
         // Draw returns a single rectangle, so changes in two far corners make it span nearly the
         // whole picture.
         for (int y = 0; y < 3; ++y)
           for (int x = 310; x < 320; ++x) s.frame[static_cast<std::size_t>(y * 320 + x)] ^= 0x0F;
         for (int y = 150; y < 200; ++y)
           for (int x = 0; x < 4; ++x) s.frame[static_cast<std::size_t>(y * 320 + x)] ^= 0xF0;
       },
       false},
      {"the DAC alone", [](Source& s) { s.dac[3 * s.frame[1234] + 1] ^= 0x21; }, false},
      {"nothing", [](Source&) {}, true},
  };
  for (const auto& [width, height] : {std::pair{960, 720}, std::pair{1920, 1080}, std::pair{333, 250},
                                      std::pair{1, 1}, std::pair{3, 2}, std::pair{106, 80}}) {
    for (const Case& c : cases) {
      const Source before = NoiseSource(2);
      Source after = before;
      c.change(after);
      picture::PictureScaler scaler;
      scaler.Resize(width, height);
      Window w(width, height);
      Draw(scaler, before, w);
      const Window drawn = w;
      const picture::Rect r = Draw(scaler, after, w);

      picture::PictureScaler whole;
      whole.Resize(width, height);
      Window fresh(width, height);
      Draw(whole, after, fresh);
      EXPECT_EQ(w.pixels, fresh.pixels) << c.what << " at " << width << "x" << height;
      // A smaller picture leaves some source pixels out, and their changes with them.
      const bool every_pixel_shown = width >= pc::kScreenWidth && height >= pc::kScreenHeight;
      if (every_pixel_shown) {
        EXPECT_EQ(r.width == 0, before.frame == after.frame && before.dac == after.dac) << c.what;
      }
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
          if (!inside && w.at(x, y) != drawn.at(x, y)) {
            ADD_FAILURE() << c.what << ": pixel " << x << "," << y << " changed outside " << r.x << "," << r.y << " "
                          << r.width << "x" << r.height;
            // One stray pixel is enough to report; a 1920x1080 window could otherwise print about
            // two million failures.
            return;
          }
        }
      }
      // The limit is 1% of the window: 6912 pixels at 960x720, where the 7 by 5 box grows to about
      // 21 by 18.
      if (c.small && every_pixel_shown) {
        EXPECT_LT(r.width * r.height, width * height / 100) << c.what;
      }
    }
  }
}

TEST(AxisTaps, WholeFactorsNeedNoBlendAndTheStretchBlendsOnlyAtSourceBoundaries) {
  // 960 columns from 320: three each, no blend.
  for (const picture::Tap& tap : picture::AxisTaps(320, 960, 960)) EXPECT_EQ(tap.weight, 0u);
  // 720 rows from 600 prescaled (three a source row): one or two blended
  // rows at each source boundary, and every tap joins neighbours.
  const auto rows = picture::AxisTaps(200, 600, 720);
  int blends = 0;
  for (const picture::Tap& tap : rows) {
    blends += tap.weight != 0;
    EXPECT_TRUE(tap.second == tap.first || tap.second == tap.first + 1);
  }
  EXPECT_GT(blends, 100);
  // 200 source rows have 199 boundaries between them, and two blended rows at each make 398 at
  // most.
  EXPECT_LE(blends, 2 * 199);
  EXPECT_EQ(rows.front().first, 0);
  EXPECT_EQ(rows.back().first, 199);
}

}  // namespace
