// Whole-plane kernels that soften or rescale 8-bit images. Neighbours are
// taken by linear offset, so column 0's left neighbour is the last pixel of
// the row above; offsets outside the plane read 0. The in-place kernels run
// in increasing offset order and read neighbours they have already
// rewritten: that order is part of their result.
#pragma once

#include "gfx/planes.h"

namespace gfx {

// Every zero pixel of source becomes the mean of its eight neighbours.
void FillHoles(const Plane& source, Plane& destination);

// Every byte doubled, kept to 8 bits.
void DoubleValues(const Plane& source, Plane& destination);

// In place over rows 1..198: mean of left, centre, below and above; column
// 319 becomes 0.
void Blur4WithCentre(Plane& plane);

// In place over the whole plane: mean of right, left, below and above.
void Blur4(Plane& plane);

// In place over columns 70..249 of every row: mean of the eight neighbours.
void Blur8(Plane& plane);

}  // namespace gfx
