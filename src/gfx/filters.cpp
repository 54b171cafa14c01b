#include "gfx/filters.h"

#include <array>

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

// Writes each pixel of a row as (others + left) >> kShift, left being the
// pixel just written: a chain through the row. Because
// floor((a + floor(b / m)) / m) = floor((m a + b) / m^2), each of the next
// four pixels is one sum over the same left, later neighbours weighted by m
// each; with the sums of neighbours made first, the chain takes one step
// per four pixels, not per pixel.
template <int kShift, std::size_t kCount>
void WriteLeftToRight(const std::array<int, kCount>& others, int left, std::uint8_t* row) {
  static_assert(kCount % 4 == 0);
  for (std::size_t x = 0; x < kCount; x += 4) {
    const int two = others[x] + (others[x + 1] << kShift);
    const int three = two + (others[x + 2] << (2 * kShift));
    const int four = three + (others[x + 3] << (3 * kShift));
    row[x] = static_cast<std::uint8_t>((others[x] + left) >> kShift);
    row[x + 1] = static_cast<std::uint8_t>((two + left) >> (2 * kShift));
    row[x + 2] = static_cast<std::uint8_t>((three + left) >> (3 * kShift));
    left = (four + left) >> (4 * kShift);
    row[x + 3] = static_cast<std::uint8_t>(left);
  }
}

// The in-place passes, a row at a time in two steps: first the sum of the
// neighbours that the row's own pass does not rewrite (the right one, the
// row above, already done, and the row below, not yet), then, left to
// right, the left neighbour, which is the pixel just written. The reads are
// those of one pixel at a time; only the second step waits on itself.
template <typename Read>
void Blur4Row(Plane& plane, int row, Read read) {
  const int start = row * kWidth;
  std::array<int, kWidth> others;
  for (int x = 0; x < kWidth; ++x) {
    const int i = start + x;
    others[x] = read(i + 1) + read(i + kWidth) + read(i - kWidth);
  }
  WriteLeftToRight<2>(others, read(start - 1), &plane[start]);
}

template <typename Read>
void Blur8Row(Plane& plane, int row, Read read) {
  const int start = row * kWidth + kBlur8Left;
  std::array<int, kBlur8Width> others;
  for (int x = 0; x < kBlur8Width; ++x) {
    const int i = start + x;
    others[x] = read(i + 1) + read(i + kWidth) + read(i + kWidth + 1) + read(i - kWidth - 1) +
                read(i - kWidth) + read(i - kWidth + 1) + read(i + kWidth - 1);
  }
  WriteLeftToRight<3>(others, read(start - 1), &plane[start]);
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
  Blur4Row(plane, 0, checked);
  for (int row = 1; row < kHeight - 1; ++row) Blur4Row(plane, row, Direct{plane});
  Blur4Row(plane, kHeight - 1, checked);
}

void Blur8(Plane& plane) {
  const Checked checked{plane};
  Blur8Row(plane, 0, checked);
  for (int row = 1; row < kHeight - 1; ++row) Blur8Row(plane, row, Direct{plane});
  Blur8Row(plane, kHeight - 1, checked);
}

}  // namespace gfx
