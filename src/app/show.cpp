#include "app/show.h"

#include "assets/assets.h"
#include "assets/texts.h"
#include "gfx/filters.h"
#include "gfx/planes.h"
#include "gfx/sine.h"
#include "gfx/text.h"
#include "music/clock.h"
#include "music/startup.h"
#include "pc/board.h"

namespace app {
namespace {

constexpr std::uint8_t kGraphicsMode = 0x13;
constexpr std::uint8_t kTextMode = 3;
constexpr int kTitleY = 80;

bool Reached(std::uint16_t end_position) { return music::MusicPosition.load() >= end_position; }

// Marks the start of a scene or phase for the trace.
void Enter(std::string_view routine) { pc::Checkpoint(routine); }

}  // namespace

void ResetShowState() {
  gfx::ResetDisplayState();
  gfx::ResetSineTable();
  music::ResetMusicState();
}

void CheckQuit() {
  if (music::QuitFlag.load() != 0) ShutDown();
}

void ShutDown() {
  music::MusicStop();
  gfx::SetVideoMode(kTextMode);
  pc::PrintString(assets::kEndText);
  pc::Terminate(0);
}

void PrepareGlyphSheet() {
  gfx::FillHoles(gfx::PlaneA, gfx::PlaneD);
  gfx::CopyPlane(gfx::PlaneD, gfx::PlaneA);
}

void BuildGreyRamp() {
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) gfx::GreyRampPalette[static_cast<std::size_t>(3 * i + c)] = static_cast<std::uint8_t>(i >> 2);
  }
}

void TitlePhase(std::string_view text, int x, int y, std::uint16_t end_position, bool flash) {
  gfx::ClearVideo();
  if (flash) {
    gfx::FlashWorkPalette();
  } else {
    gfx::FadeStep(gfx::GreyRampPalette);
  }
  gfx::DrawText(text, gfx::VideoMemory(), y * gfx::kWidth + x);
  do {
    gfx::FadeStep(gfx::GreyRampPalette);
    gfx::FadeStep(gfx::GreyRampPalette);
    gfx::WaitRetrace();
    gfx::SetPalette(gfx::WorkPalette);
  } while (!Reached(end_position));
}

void GreyPhase() {
  gfx::FlashWorkPalette();
  gfx::FadeStep(gfx::GreyRampPalette);
  do {
    gfx::FadeStep(gfx::GreyRampPalette);
    gfx::WaitRetrace();
    gfx::SetPalette(gfx::WorkPalette);
  } while (!Reached(kGreyPhaseEnd));
}

void RunShow() {
  music::MusicStart(assets::MusicModule());
  gfx::BuildSineTable();
  gfx::SetVideoMode(kGraphicsMode);
  PrepareGlyphSheet();
  gfx::MirrorLowerHalf();

  BuildGreyRamp();
  Enter("TitlePhase");
  TitlePhase(assets::kTitleFirst, 130, kTitleY, kTitle1End, false);
  Enter("TitlePhase");
  TitlePhase(assets::kTitlePresentedAt, 34, kTitleY, kTitle2End, true);
  Enter("TitlePhase");
  TitlePhase(assets::kTitleParty, 40, kTitleY, kTitle3End, true);

  CheckQuit();
  Enter("GreyPhase");
  GreyPhase();
  CheckQuit();

  ShutDown();
}

}  // namespace app
