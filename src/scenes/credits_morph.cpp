/*
 * Shows the credits pages and melts each into the next in time with the music. PlaneC holds the
 * target page, and each pass moves the visible rows a few grey levels toward it, then redraws it
 * for the current music position. The passes end when no page belongs to that position.
 */
#include "scenes/credits_morph.h"

#include <algorithm>

#include "assets/texts.h"
#include "music/clock.h"

namespace scenes {
namespace {

constexpr int kMaxStep = 4;
// Only rows 60..139 morph; each page is drawn over cleared rows 50..149.
constexpr int kMorphFirst = 60 * gfx::kWidth;
constexpr int kMorphCount = 80 * gfx::kWidth;
constexpr int kPageFirst = 50 * gfx::kWidth;
constexpr int kPageCount = 100 * gfx::kWidth;

constexpr PlacedText kCodePage[] = {{assets::kCreditCode, 80, 20}};
constexpr PlacedText kMusicPage[] = {{assets::kCreditMusic, 80, 32}};
constexpr PlacedText kDesignPage[] = {{assets::kCreditDesign, 60, 64}, {assets::kCreditDesigner, 100, 82}};
constexpr PlacedText kModellingPage[] = {{assets::kCreditModelling, 60, 44}, {assets::kCreditModellers, 100, 20}};

void DrawTarget(const TextPage& page) { RedrawPage(page, gfx::PlaneC, kPageFirst, kPageCount); }

}  // namespace

const std::array<TextPage, 4> CreditsPages = {{
    {kCodePage, 3079},
    {kMusicPage, 3097},
    {kDesignPage, 3114},
    {kModellingPage, 3135},
}};

void StepTowardPlane(gfx::Plane& screen, const gfx::Plane& target, int first, int count) {
  for (int p = first; p < first + count; ++p) {
    const int c = screen[p], t = target[p];
    // The clamp lands exactly on the target: 10 toward 28 goes 14, 18, 22, 26, 28.
    screen[p] = static_cast<std::uint8_t>(c + std::clamp(t - c, -kMaxStep, kMaxStep));
  }
}

// Does not look at QuitFlag: an Esc is acted on once the credits are over.
void RunCreditsMorph() {
  gfx::SetGreyPalette();
  DrawTarget(CreditsPages[0]);
  DrawPage(CreditsPages[0], gfx::VideoMemory());
  do {
    // One pass per retrace, so the display sets the morph's speed while the music sets the page
    // changes.
    gfx::WaitRetrace();
  } while (CreditsPass());
}

bool CreditsPass() {
  // Works on the target left by the previous pass, so a new page begins to show one retrace after
  // it is chosen.
  StepTowardPlane(gfx::VideoMemory(), gfx::PlaneC, kMorphFirst, kMorphCount);
  const TextPage* page = PageAt(CreditsPages, music::MusicPosition.load());
  if (page == nullptr) return false;
  DrawTarget(*page);
  return true;
}

}  // namespace scenes
