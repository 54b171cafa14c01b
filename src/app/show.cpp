/*
 * Plays the show as one straight sequence on the calling thread, paced by the music: the phases
 * here loop until the player's position reaches a fixed end. The scenes hand over through shared
 * state, namely the planes, the work palette and the tunnel variant, so their order matters as
 * much as their content. A quit request is acted on at the checks between scenes, and both a quit
 * and the natural end leave through ShutDown, which does not return.
 */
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
#include "scenes/credits_morph.h"
#include "scenes/emboss_light.h"
#include "scenes/greetings_dissolve.h"
#include "scenes/lens_flares.h"
#include "scenes/light_tunnel.h"
#include "scenes/morph_object.h"
#include "scenes/opening_tunnel.h"

namespace app {
namespace {

constexpr std::uint8_t kGraphicsMode = 0x13;
constexpr std::uint8_t kTextMode = 3;
constexpr int kTitleY = 80;

// At or past the end counts, so a position that jumps over the exact value still ends the phase.
bool Reached(std::uint16_t end_position) { return music::MusicPosition.load() >= end_position; }

// Marks the start of a scene or phase for the trace.
void Enter(std::string_view routine) { pc::Checkpoint(routine); }

}  // namespace

// The state is global, so a second show in the same process would otherwise begin with what the
// first one left.
void ResetShowState() {
  gfx::ResetDisplayState();
  gfx::ResetSineTable();
  scenes::ResetOpeningTunnel();
  scenes::ResetEmbossLight();
  scenes::ResetLightTunnel();
  scenes::ResetLensFlares();
  scenes::ResetMorphObject();
  music::ResetMusicState();
}

void CheckQuit() {
  if (music::QuitFlag.load() != 0) ShutDown();
}

void ShutDown() {
  music::MusicStop();
  // Text mode has to be back before the closing text is printed, and both must come before
  // Terminate, after which nothing here runs.
  gfx::SetVideoMode(kTextMode);
  pc::PrintString(assets::kEndText);
  pc::Terminate(0);
}

void PrepareGlyphSheet() {
  // The filled sheet is built in PlaneD and then copied back, so whatever PlaneD held is lost.
  gfx::FillHoles(gfx::PlaneA, gfx::PlaneD);
  gfx::CopyPlane(gfx::PlaneD, gfx::PlaneA);
}

void BuildGreyRamp() {
  for (int i = 0; i < 256; ++i) {
    // The VGA palette takes 6-bit levels, so 255 becomes 63 and entries 100 to 103 all become 25;
    // equal red, green and blue make it grey.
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
  // The text is drawn once, straight to the screen; the loop below changes just the palette. At
  // 320 pixels a line, x 130 and y 80 give offset 25,730.
  gfx::DrawText(text, gfx::VideoMemory(), y * gfx::kWidth + x);
  // Testing at the bottom shows at least one frame even when the end has already passed. Two fade
  // steps a frame run the fade at twice GreyPhase's pace.
  do {
    gfx::FadeStep(gfx::GreyRampPalette);
    gfx::FadeStep(gfx::GreyRampPalette);
    gfx::WaitRetrace();
    gfx::SetPalette(gfx::WorkPalette);
  } while (!Reached(end_position));
}

// Draws nothing: the picture left on the screen by the scene before is recoloured towards grey.
void GreyPhase() {
  gfx::FlashWorkPalette();
  gfx::FadeStep(gfx::GreyRampPalette);
  do {
    gfx::FadeStep(gfx::GreyRampPalette);
    // Waiting first puts the palette change in the retrace, where it can't split a visible frame.
    gfx::WaitRetrace();
    gfx::SetPalette(gfx::WorkPalette);
  } while (!Reached(kGreyPhaseEnd));
}

void RunShow() {
  // Starts first because the phases' ends are measured against its position.
  music::MusicStart(assets::MusicModule());
  gfx::BuildSineTable();
  gfx::SetVideoMode(kGraphicsMode);
  PrepareGlyphSheet();
  gfx::MirrorLowerHalf();
  scenes::BuildFlareSprites();

  Enter("RunOpeningTunnel");
  scenes::RunOpeningTunnel();
  CheckQuit();
  Enter("RunEmbossLight");
  scenes::RunEmbossLight();
  CheckQuit();

  // Must come before the first title: TitlePhase and GreyPhase both fade towards this ramp.
  BuildGreyRamp();
  Enter("TitlePhase");
  TitlePhase(assets::kTitleFirst, 130, kTitleY, kTitle1End, false);
  Enter("TitlePhase");
  TitlePhase(assets::kTitlePresentedAt, 34, kTitleY, kTitle2End, true);
  Enter("TitlePhase");
  TitlePhase(assets::kTitleParty, 40, kTitleY, kTitle3End, true);
  Enter("RunLightTunnel");
  scenes::RunLightTunnel(kTunnel1End, kTunnel1Fade);
  CheckQuit();
  Enter("RunCreditsMorph");
  scenes::RunCreditsMorph();
  CheckQuit();
  gfx::RemapToHighColours();
  Enter("RunMorphObject");
  scenes::RunMorphObject();
  CheckQuit();
  // Kept across the second tunnel run and put back before the third.
  gfx::StashTexture();
  // The variant stays set until changed, so it is assigned before each run that needs a different
  // one.
  scenes::TunnelVariant = scenes::kEmbossedZoomTunnel;
  Enter("RunLightTunnel");
  scenes::RunLightTunnel(kTunnel2End, kTunnel2Fade);
  CheckQuit();
  gfx::RestoreTexture();
  scenes::TunnelVariant = scenes::kFlareTunnel;
  scenes::KeepLastFrame = 1;
  Enter("RunLightTunnel");
  scenes::RunLightTunnel(kTunnel3End, kTunnel3Fade);
  CheckQuit();

  Enter("GreyPhase");
  GreyPhase();
  CheckQuit();
  Enter("RunGreetingsDissolve");
  // No quit check follows, as ShutDown comes next either way.
  scenes::RunGreetingsDissolve();

  ShutDown();
}

}  // namespace app
