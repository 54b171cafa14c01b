// The credits morph and the greetings dissolve.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/planes.h"
#include "gfx/text.h"
#include "scenes/credits_morph.h"
#include "scenes/greetings_dissolve.h"
#include "support/show_harness.h"

namespace {

using gfx::Plane;
using testing_support::ShowHarness;

constexpr int kW = gfx::kWidth;

// The last step is shortened to land on the target: 102 goes to 100, not 98, and 3 goes to 0
// without wrapping below zero. A byte that has arrived stays put.
TEST(StepTowardPlane, MovesAtMostFourLevelsAPassWithoutOvershooting) {
  struct Case {
    std::uint8_t screen, target;
    std::vector<int> passes;  // the screen byte after each pass
  };
  const Case cases[] = {
      {110, 100, {106, 102, 100, 100}},
      {100, 110, {104, 108, 110}},
      {3, 0, {0, 0}},
      {77, 77, {77}},
  };
  for (const Case& c : cases) {
    auto screen = std::make_unique<Plane>();
    auto target = std::make_unique<Plane>();
    screen->fill(c.screen);
    target->fill(c.target);
    for (int expected : c.passes) {
      scenes::StepTowardPlane(*screen, *target, 0, gfx::kPlaneSize);
      // Both planes are uniform, so one byte can stand for the rest.
      EXPECT_EQ((*screen)[12345], expected) << int{c.screen} << " toward " << int{c.target};
    }
  }
}

// Sixty-three passes cover 63 * 4 = 252 levels and the last one the remaining 3.
TEST(StepTowardPlane, FullSwingTakesSixtyFourPassesAndOnlyTheRangeMoves) {
  for (auto [from, to] : {std::pair{0, 255}, std::pair{255, 0}}) {
    auto screen = std::make_unique<Plane>();
    auto target = std::make_unique<Plane>();
    screen->fill(static_cast<std::uint8_t>(from));
    target->fill(static_cast<std::uint8_t>(to));
    const Plane target_before = *target;
    // First byte and byte count of rows 60 to 139: 60 * 320 and 80 * 320.
    constexpr int kFirst = 19200, kCount = 25600;
    for (int pass = 1; pass <= 64; ++pass) {
      scenes::StepTowardPlane(*screen, *target, kFirst, kCount);
      // Comparing the two conditions also fails if the target is reached early, not just if it is
      // missed.
      EXPECT_EQ((*screen)[kFirst] == to, pass == 64) << from << " pass " << pass;
    }
    EXPECT_EQ((*screen)[kFirst + kCount - 1], to);
    EXPECT_EQ((*screen)[kFirst - 1], from);
    EXPECT_EQ((*screen)[kFirst + kCount], from);
    EXPECT_EQ(*target, target_before);
  }
}

// Turns the pointer from PageAt into a page number from 1, with 0 when it returns null because the
// position is past the last page.
int PageNumber(std::span<const scenes::TextPage> pages, std::uint16_t position) {
  const scenes::TextPage* page = scenes::PageAt(pages, position);
  return page == nullptr ? 0 : static_cast<int>(page - pages.data()) + 1;
}

TEST(TextPages, PageChangesAtEveryThresholdAndEndsPastTheLast) {
  // The pairs straddle the thresholds: 3079 is the last position of page 1 and 3080 the first of
  // page 2. From 3136 on there is no page.
  const std::pair<std::uint16_t, int> credits[] = {{0, 1},    {3079, 1}, {3080, 2}, {3097, 2}, {3098, 3},
                                                   {3114, 3}, {3115, 4}, {3135, 4}, {3136, 0}, {65535, 0}};
  for (auto [position, page] : credits) EXPECT_EQ(PageNumber(scenes::CreditsPages, position), page) << position;
  const std::pair<std::uint16_t, int> greetings[] = {{0, 1},    {7740, 1}, {7741, 2}, {0x1EFF, 2}, {8252, 2},
                                                     {8253, 3}, {8766, 3}, {8767, 4}, {9278, 4},   {9279, 0}};
  for (auto [position, page] : greetings) EXPECT_EQ(PageNumber(scenes::GreetingsPages, position), page) << position;
}

// With a glyph sheet that is solid everywhere, a page's glyph rectangles
// are what it draws.
struct SolidGlyphs {
  SolidGlyphs() { gfx::PlaneA.fill(255); }
  // The glyph sheet is global, so it is reset here rather than left solid for the tests that
  // follow.
  ~SolidGlyphs() { gfx::ResetDisplayState(); }
};

// Returns the first and last row with a drawn pixel, both inclusive. A page that draws nothing
// gives kHeight and -1.
std::pair<int, int> DrawnRows(const scenes::TextPage& page) {
  auto plane = std::make_unique<Plane>();
  plane->fill(0);
  scenes::DrawPage(page, *plane);
  int first = gfx::kHeight, last = -1;
  for (int i = 0; i < gfx::kPlaneSize; ++i) {
    if ((*plane)[i] != 0) {
      first = std::min(first, i / kW);
      last = std::max(last, i / kW);
    }
  }
  return {first, last};
}

TEST(TextPages, CreditsStayInTheMorphingRowsAndNoTextRunsOffItsRow) {
  SolidGlyphs glyphs;
  for (const auto& page : scenes::CreditsPages) {
    const auto [first, last] = DrawnRows(page);
    // The credits morph steps rows 60 to 139 alone, so text outside them would not appear or fade.
    EXPECT_GE(first, 60);
    EXPECT_LE(last, 139);
  }
  for (const auto& pages : {std::span<const scenes::TextPage>(scenes::CreditsPages),
                            std::span<const scenes::TextPage>(scenes::GreetingsPages)}) {
    for (const auto& page : pages) {
      EXPECT_LT(DrawnRows(page).second, gfx::kHeight);
      // Planes are stored row after row, so text wider than the space left would continue at the
      // left edge of the next row.
      for (const auto& placed : page.texts) EXPECT_LE(placed.column + gfx::TextWidth(placed.text), kW) << placed.text;
    }
  }
}

Plane Rendered(const scenes::TextPage& page) {
  Plane plane{};
  scenes::DrawPage(page, plane);
  return plane;
}

// Both scenes on the headless machine with a solid glyph sheet; the tick
// script sets the position and watches the planes.
class TextScene : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_.emplace();
    gfx::PlaneA.fill(200);
  }
  std::optional<ShowHarness> harness_;
};

// Compares rows from first_row up to but not including end_row.
bool RowsEqual(const Plane& a, const Plane& b, int first_row, int end_row) {
  return std::equal(a.begin() + first_row * kW, a.begin() + end_row * kW, b.begin() + first_row * kW);
}

TEST_F(TextScene, CreditsShowPageOneAtOnceAndMorphOnlyTheMiddleRows) {
  static Plane start, page1, page2;
  static bool page1_held;
  // The outer rows hold 9 and the pages are drawn over black, so a morph that strayed outside the
  // middle rows would pull the 9s towards 0.
  for (int i = 0; i < gfx::kPlaneSize; ++i) start[i] = (i / kW >= 60 && i / kW < 140) ? 0 : 9;
  gfx::VideoMemory() = start;
  Plane page1_screen = start;
  scenes::DrawPage(scenes::CreditsPages[0], page1_screen);
  page1 = page1_screen;
  page2 = Rendered(scenes::CreditsPages[1]);
  page1_held = true;
  harness_->InstallTick([](std::uint64_t tick) {
    // The screen is compared before the new position is published, so ticks below 10 must all show
    // page 1. Position 3080 then selects page 2 until tick 70 ends the scene. That leaves more
    // than the 64 passes which the widest possible change needs.
    if (tick < 10) page1_held = page1_held && gfx::VideoMemory() == page1;
    music::MusicPosition = tick < 10 ? 0 : tick < 70 ? 3080 : scenes::kCreditsMorphEnd;
  });
  scenes::RunCreditsMorph();
  EXPECT_TRUE(page1_held);
  EXPECT_TRUE(RowsEqual(gfx::VideoMemory(), page2, 60, 140));  // 80 passes on page 2
  EXPECT_TRUE(RowsEqual(gfx::VideoMemory(), start, 0, 60));
  EXPECT_TRUE(RowsEqual(gfx::VideoMemory(), start, 140, 200));
}

TEST_F(TextScene, CreditsRunToTheirEndPositionDespiteEsc) {
  harness_->InstallTick([](std::uint64_t tick) {
    if (tick == 2) music::QuitFlag = music::kQuitValue;
    if (tick == 20) music::MusicPosition = scenes::kCreditsMorphEnd;
  });
  scenes::RunCreditsMorph();
  // The quit flag is set on tick 2, yet the scene returns on tick 20, when the end position
  // arrives.
  EXPECT_EQ(harness_->machine().ticks(), 20u);
}

// After the break the position reads 0x1EFF for a row, then 0x1E00.
TEST_F(TextScene, GreetingsTargetPageTwoWhileThePositionReadsPastTheBreak) {
  static Plane page1, page2;
  static std::vector<int> pages;  // the target page seen at each tick
  static bool first_pass_toward_page1;
  page1 = Rendered(scenes::GreetingsPages[0]);
  page2 = Rendered(scenes::GreetingsPages[1]);
  pages.clear();
  gfx::VideoMemory().fill(0);
  // 0x1EFF is 7935, beyond the page 2 threshold of 7741, whereas 0x1E00 is 7680 and belongs to
  // page 1. The target therefore goes back a page when the position drops.
  music::MusicPosition = 0x1EFF;
  harness_->InstallTick([](std::uint64_t tick) {
    if (tick == 1) {
      // One pass so far, toward page 1.
      first_pass_toward_page1 = true;
      for (int i = 0; i < gfx::kPlaneSize; ++i) {
        // From a black screen one pass can add at most 4, so a pixel shows the smaller of 4 and
        // its page 1 value. The scene starts towards page 1 even though the position already
        // selects page 2.
        first_pass_toward_page1 = first_pass_toward_page1 && gfx::VideoMemory()[i] == std::min(4, int{page1[i]});
      }
    }
    // PlaneE holds the page being approached. It is recorded before the position changes, so tick
    // 6 still counts as page 2 and page 1 appears from tick 7: six entries of 2, then four of 1.
    pages.push_back(gfx::PlaneE == page1 ? 1 : gfx::PlaneE == page2 ? 2 : 0);
    if (tick == 6) music::MusicPosition = 0x1E00;
    if (tick == 10) music::MusicPosition = scenes::kGreetingsEnd;
  });
  scenes::RunGreetingsDissolve();
  EXPECT_TRUE(first_pass_toward_page1);
  EXPECT_EQ(pages, (std::vector<int>{2, 2, 2, 2, 2, 2, 1, 1, 1, 1}));
}

TEST_F(TextScene, GreetingsEndOnEsc) {
  // Position 8000 is on page 2 and short of the end, so Esc is what stops the scene; the greetings
  // obey it, unlike the credits.
  music::MusicPosition = 8000;
  harness_->InstallTick([](std::uint64_t tick) {
    if (tick == 3) music::QuitFlag = music::kQuitValue;
  });
  scenes::RunGreetingsDissolve();
  EXPECT_EQ(harness_->machine().ticks(), 3u);
}

TEST(StepTowardPlane, MovesEveryPairByAtMostFour) {
  ShowHarness harness;
  // Runs through all 65536 pairs of screen and target byte, with the screen value fixed per round
  // and the target equal to the index.
  for (int c = 0; c < 256; ++c) {
    Plane screen, target;
    for (int t = 0; t < 256; ++t) {
      screen[t] = static_cast<std::uint8_t>(c);
      target[t] = static_cast<std::uint8_t>(t);
    }
    // The count of 256 limits the pass to the bytes filled above.
    scenes::StepTowardPlane(screen, target, 0, 256);
    // Near the ends of the range the step shrinks instead of wrapping: 254 towards 255 gives 255,
    // and 2 towards 0 gives 0.
    for (int t = 0; t < 256; ++t) ASSERT_EQ(screen[t], c + std::clamp(t - c, -4, 4)) << c << " toward " << t;
  }
}

}  // namespace
