// PlaneF at start: the upper half of the dome picture, the morph object's
// reflection map, in ObjectPalette's ramp 11..181. The show mirrors it into
// rows 100..199 to complete the disc.
#pragma once

#include "assets/assets.h"

namespace pictures {

inline constexpr int kDomeLowest = 11;
inline constexpr int kDomeHighest = 181;

assets::PlaneBytes BuildDomePlane();

}  // namespace pictures
