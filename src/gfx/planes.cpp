/*
 * Holds the shared planes and palettes and moves bytes between them, the visible frame and the
 * DAC. Pictures are made off screen, and ShowPlane copies a plane to video memory. Colours also
 * take two steps: FadeStep and FlashWorkPalette change only WorkPalette, and nothing shows until
 * SetPalette sends it out.
 */
#include "gfx/planes.h"

#include <algorithm>

namespace gfx {

Plane PlaneA, PlaneB, PlaneC, PlaneD, PlaneE, PlaneF;
Palette WorkPalette;
Palette GreyRampPalette;

namespace {
constexpr std::uint8_t kWorkPaletteStart = 35;
constexpr std::uint8_t kFlashLevel = 40;
constexpr int kRowBytes = kWidth;
}  // namespace

const Palette& VioletPalette() { return assets::VioletPalette(); }
const Palette& AmberPalette() { return assets::AmberPalette(); }
const Palette& AmberPaletteUpload() {
  static const Palette copy = assets::AmberPalette();
  return copy;
}
const Palette& EmbossPalette() { return assets::EmbossPalette(); }
const Palette& ObjectPalette() { return assets::ObjectPalette(); }

void ResetDisplayState() {
  PlaneA = assets::PlaneAStart();
  PlaneB = assets::PlaneBStart();
  PlaneC.fill(0);
  PlaneD.fill(0);
  PlaneE.fill(0);
  PlaneF = assets::PlaneFStart();
  WorkPalette.fill(kWorkPaletteStart);
  GreyRampPalette.fill(0);
}

Plane& VideoMemory() { return pc::Video(); }

void SetVideoMode(std::uint8_t mode) { pc::SetVideoMode(mode); }

// The first loop sits out a retrace already under way, so the second returns near the start of a
// new one.
void WaitRetrace() {
  while ((pc::In8(pc::port::kInputStatus) & pc::kRetraceBit) != 0) pc::Halt();
  while ((pc::In8(pc::port::kInputStatus) & pc::kRetraceBit) == 0) pc::Halt();
}

// The DAC moves on to the next colour by itself after three data writes, so one index write covers
// the whole palette.
void SetPalette(const Palette& palette) {
  pc::Out8(pc::port::kDacWriteIndex, 0);
  for (std::uint8_t level : palette) pc::Out8(pc::port::kDacData, level);
}

void SetGreyPalette() {
  pc::Out8(pc::port::kDacWriteIndex, 0);
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(i >> 2);
    for (int c = 0; c < 3; ++c) pc::Out8(pc::port::kDacData, level);
  }
}

// Each byte moves by at most one per call and rests at its target: 35 to 63 takes 28 calls.
void FadeStep(const Palette& target) {
  for (std::size_t i = 0; i < WorkPalette.size(); ++i) {
    if (WorkPalette[i] < target[i]) {
      ++WorkPalette[i];
    } else if (WorkPalette[i] > target[i]) {
      --WorkPalette[i];
    }
  }
}

void FlashWorkPalette() { WorkPalette.fill(kFlashLevel); }

void ClearVideo() { VideoMemory().fill(0); }

void ShowPlane(const Plane& plane) { VideoMemory() = plane; }

void ClearPlane(Plane& plane) { plane.fill(0); }

void CopyPlane(const Plane& source, Plane& destination) { destination = source; }

void MirrorLowerHalf() {
  // Row 0 goes to row 199 and row 99 to row 100, so no row is overwritten before it is read.
  for (int k = 0; k < kHeight / 2; ++k) {
    const auto from = PlaneF.begin() + k * kRowBytes;
    std::copy(from, from + kRowBytes, PlaneF.begin() + (kHeight - 1 - k) * kRowBytes);
  }
}

// Keeps the top six bits and lands in 192 to 255: 200 becomes 50 + 192 = 242.
void RemapToHighColours() {
  for (int i = 0; i < kPlaneSize; ++i) PlaneD[i] = static_cast<std::uint8_t>((PlaneB[i] >> 2) + 192);
}

// PlaneB must be saved before PlaneD overwrites it, and PlaneF must then stay untouched until
// RestoreTexture.
void StashTexture() {
  CopyPlane(PlaneB, PlaneF);
  CopyPlane(PlaneD, PlaneB);
}

void RestoreTexture() { CopyPlane(PlaneF, PlaneB); }

}  // namespace gfx
