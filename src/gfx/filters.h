// Whole-plane kernels that soften or rescale 8-bit images. Neighbours are
// taken by linear offset; offsets outside the plane read 0.
#pragma once

#include "gfx/planes.h"

namespace gfx {

void FillHoles(const Plane& source, Plane& destination);

}  // namespace gfx
