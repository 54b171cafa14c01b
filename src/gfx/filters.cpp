#include "gfx/filters.h"

namespace gfx {
namespace {

inline int At(const Plane& plane, int offset) {
  return offset >= 0 && offset < kPlaneSize ? plane[offset] : 0;
}

}  // namespace

void FillHoles(const Plane& source, Plane& destination) {
  for (int i = 0; i < kPlaneSize; ++i) {
    const std::uint8_t v = source[i];
    if (v != 0) {
      destination[i] = v;
      continue;
    }
    const int sum = At(source, i + 1) + At(source, i - 1) + At(source, i + kWidth) +
                    At(source, i - kWidth) + At(source, i + kWidth + 1) +
                    At(source, i - kWidth - 1) + At(source, i + kWidth - 1) +
                    At(source, i - kWidth + 1);
    destination[i] = static_cast<std::uint8_t>(sum >> 3);
  }
}

}  // namespace gfx
