/*
 * Dissolves the screen into one text page after another, working straight on video memory. PlaneE
 * holds the page to reach; a pass first moves the screen toward it and only then redraws it for
 * the song position, so a new page takes effect one pass later. The run ends on quit or when no
 * page is left for the position.
 */
#include "scenes/greetings_dissolve.h"

#include "assets/texts.h"
#include "gfx/planes.h"
#include "music/clock.h"
#include "scenes/credits_morph.h"

namespace scenes {
namespace {

constexpr PlacedText kGreetingsPage[] = {{assets::kGreetGreetings, 60, 74}, {assets::kGreetTo, 100, 140}};
constexpr PlacedText kFirstNames[] = {{assets::kGreetGebundira, 20, 70},
                                      {assets::kGreetMebuko, 60, 90},
                                      {assets::kGreetDorkuz, 100, 100},
                                      {assets::kGreetSinovet, 140, 95}};
constexpr PlacedText kSecondNames[] = {{assets::kGreetGundaf, 20, 90},
                                       {assets::kGreetKdt, 60, 128},
                                       {assets::kGreetOzmu, 100, 120},
                                       {assets::kGreetNubemsa, 140, 80}};
constexpr PlacedText kLastName[] = {{assets::kGreetTefi, 80, 134}};

void DrawTarget(const TextPage& page) { RedrawPage(page, gfx::PlaneE, 0, gfx::kPlaneSize); }

}  // namespace

// The positions must rise, as PageAt takes the first page that fits: 7740 is still the first page,
// 7741 the second.
const std::array<TextPage, 4> GreetingsPages = {{
    {kGreetingsPage, 7740},
    {kFirstNames, 8252},
    {kSecondNames, 8766},
    {kLastName, 9278},
}};

// The first page is not put on the screen: whatever is there dissolves into it.
void RunGreetingsDissolve() {
  gfx::SetGreyPalette();
  // The first pass steps before it draws, so PlaneE needs a page by now.
  DrawTarget(GreetingsPages[0]);
  do {
    gfx::WaitRetrace();
  } while (GreetingsPass());
}

bool GreetingsPass() {
  StepTowardPlane(gfx::VideoMemory(), gfx::PlaneE, 0, gfx::kPlaneSize);
  if (music::QuitFlag.load() != 0) return false;
  const TextPage* page = PageAt(GreetingsPages, music::MusicPosition.load());
  if (page == nullptr) return false;
  DrawTarget(*page);
  return true;
}

}  // namespace scenes
