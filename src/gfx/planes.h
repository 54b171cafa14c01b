// Planes, video output and palettes: the six off-screen planes, the visible
// frame buffer, the fading work palette and the whole-plane operations that
// scenes and the sequencer use between frames.
#pragma once

#include <array>
#include <cstdint>

#include "assets/assets.h"
#include "pc/board.h"

namespace gfx {

inline constexpr int kWidth = pc::kScreenWidth;
inline constexpr int kHeight = pc::kScreenHeight;
inline constexpr int kPlaneSize = pc::kFrameBytes;

using Plane = pc::FrameBuffer;
using Palette = assets::PaletteBytes;

extern Plane PlaneA, PlaneB, PlaneC, PlaneD, PlaneE, PlaneF;
extern Palette WorkPalette;      // every byte 35 at start
extern Palette GreyRampPalette;  // every byte 0 at start, built by the sequencer

// Stored palettes. The amber palette is carried twice: one copy is a fade
// target, the other the opening tunnel's direct upload.
const Palette& VioletPalette();
const Palette& AmberPalette();
const Palette& AmberPaletteUpload();
const Palette& EmbossPalette();
const Palette& ObjectPalette();

// Puts the planes and palettes back to their start contents.
void ResetDisplayState();

Plane& VideoMemory();

void SetVideoMode(std::uint8_t mode);
void WaitRetrace();
void SetPalette(const Palette& palette);
void SetGreyPalette();
void FadeStep(const Palette& target);
void FlashWorkPalette();
void ClearVideo();
void ShowPlane(const Plane& plane);
void ClearPlane(Plane& plane);
void CopyPlane(const Plane& source, Plane& destination);
void MirrorLowerHalf();
void RemapToHighColours();
void StashTexture();
void RestoreTexture();

}  // namespace gfx
