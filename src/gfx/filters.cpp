/*
 * Averages neighbouring pixels, or doubles them, in plain integer arithmetic. FillHoles and
 * DoubleValues write to a second plane, while the blurs work in place. Blur4 and Blur8 send the
 * first and last rows through the bounds-checked reader and the rest through the direct one. No
 * mean can overflow its byte: eight neighbours of 255 make 2040, and 2040 >> 3 is 255.
 */
#include "gfx/filters.h"

namespace gfx {
namespace {

constexpr int kBlur8Left = 70;
constexpr int kBlur8Width = 180;

inline int At(const Plane& plane, int offset) {
  return offset >= 0 && offset < kPlaneSize ? plane[offset] : 0;
}

// Readers for the kernels below: rows 0 and 199 have neighbours outside the
// plane, the rows between can read without a test.
struct Checked {
  const Plane& plane;
  int operator()(int offset) const { return At(plane, offset); }
};
struct Direct {
  const Plane& plane;
  int operator()(int offset) const { return plane[offset]; }
};

template <typename Read>
void Blur4Span(Plane& plane, int from, int to, Read read) {
  for (int i = from; i < to; ++i) {
    const int sum = read(i + 1) + read(i - 1) + read(i + kWidth) + read(i - kWidth);
    plane[i] = static_cast<std::uint8_t>(sum >> 2);
  }
}

template <typename Read>
void Blur8Row(Plane& plane, int row, Read read) {
  const int start = row * kWidth + kBlur8Left;
  for (int i = start; i < start + kBlur8Width; ++i) {
    const int sum = read(i - 1) + read(i + 1) + read(i + kWidth) + read(i + kWidth + 1) +
                    read(i - kWidth - 1) + read(i - kWidth) + read(i - kWidth + 1) + read(i + kWidth - 1);
    plane[i] = static_cast<std::uint8_t>(sum >> 3);
  }
}

}  // namespace

void FillHoles(const Plane& source, Plane& destination) {
  for (int i = 0; i < kPlaneSize; ++i) {
    const std::uint8_t v = source[i];
    if (v != 0) {
      destination[i] = v;
      continue;
    }
    // The divisor stays 8 even where neighbours are zero or outside the plane, so a lone neighbour
    // of 40 gives 5, and one of 7 leaves the hole at 0.
    const int sum = At(source, i + 1) + At(source, i - 1) + At(source, i + kWidth) +
                    At(source, i - kWidth) + At(source, i + kWidth + 1) +
                    At(source, i - kWidth - 1) + At(source, i + kWidth - 1) +
                    At(source, i - kWidth + 1);
    destination[i] = static_cast<std::uint8_t>(sum >> 3);
  }
}

void DoubleValues(const Plane& source, Plane& destination) {
  // The cast drops the ninth bit: 200 doubles to 400 and is stored as 144.
  for (int i = 0; i < kPlaneSize; ++i) destination[i] = static_cast<std::uint8_t>(source[i] << 1);
}

void Blur4WithCentre(Plane& plane) {
  int column = 0;
  for (int i = kWidth; i < kPlaneSize - kWidth; ++i) {
    // The last column is zeroed, not averaged, so from row 2 on column 0 takes this 0 as its left
    // neighbour.
    if (column == kWidth - 1) {
      plane[i] = 0;
      column = 0;
      continue;
    }
    const int sum = plane[i - 1] + plane[i] + plane[i + kWidth] + plane[i - kWidth];
    plane[i] = static_cast<std::uint8_t>(sum >> 2);
    ++column;
  }
}

void Blur4(Plane& plane) {
  const Checked checked{plane};
  Blur4Span(plane, 0, kWidth, checked);
  // Direct fits only offsets 320 to 63679: there i - 320 goes down to 0 and i + 320 up to 63999,
  // the plane's two ends.
  Blur4Span(plane, kWidth, kPlaneSize - kWidth, Direct{plane});
  Blur4Span(plane, kPlaneSize - kWidth, kPlaneSize, checked);
}

void Blur8(Plane& plane) {
  const Checked checked{plane};
  Blur8Row(plane, 0, checked);
  for (int row = 1; row < kHeight - 1; ++row) Blur8Row(plane, row, Direct{plane});
  Blur8Row(plane, kHeight - 1, checked);
}

}  // namespace gfx
