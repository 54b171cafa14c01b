// The credits morph: four pages of credits, each change a walk of every
// pixel of the screen's middle rows toward the new page.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/planes.h"
#include "scenes/text_pages.h"

namespace scenes {

inline constexpr std::uint16_t kCreditsMorphEnd = 3136;

extern const std::array<TextPage, 4> CreditsPages;

// Moves each byte of screen[first, first + count) toward target by at most 4.
void StepTowardPlane(gfx::Plane& screen, const gfx::Plane& target, int first, int count);

void RunCreditsMorph();
// One pass of the morph: the screen's middle rows step toward the target,
// then the target is redrawn for the position. False once the credits end.
bool CreditsPass();

}  // namespace scenes
