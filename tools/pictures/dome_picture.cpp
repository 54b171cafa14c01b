#include "dome_picture.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace pictures {
namespace {

constexpr int kWidth = 320;

// The disc fills columns 66..254 and rows 22..177 once mirrored: an ellipse
// that is round on the 4:3 screen. Its centre line lies between rows 99 and
// 100, where the mirror joins the halves.
constexpr double kCentreX = 160;
constexpr double kCentreY = 99.5;
constexpr double kRadiusX = 94.5;
constexpr double kRadiusY = 78;

constexpr std::uint64_t kSpeckleSeed = 64;

double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A soft round spot of light centred on (x, y) of the disc.
double Spot(double u, double v, double x, double y, double size) {
  const double du = u - x;
  const double dv = v - y;
  return std::exp(-(du * du + dv * dv) / (size * size));
}

// Brightness 0..1 of the disc at (u, v), -1..1 across. The lower half is
// the mirror of the upper one, so every light sits on the centre line or
// comes in pairs, and no term has a slope across that line.
double Shade(double u, double v, double mottle) {
  const double rho = std::sqrt(u * u + v * v);
  const double dome = 0.18 + 0.22 * (1 - rho * rho);
  // A thin bright horizon across the middle, dark ground on either side of
  // it, and the pale sky beyond.
  const double horizon = 0.42 * std::exp(-v * v / 0.006) * (1 - 0.5 * u * u);
  const double ground = -0.12 * std::exp(-v * v / 0.04);
  const double high = SmoothStep(0.2, 0.75, std::abs(v));
  const double sky = 0.34 * high * (1 - 0.4 * u);
  // Two tall windows, bent with the surface.
  const double bend = u - 0.12 * u * v * v;
  const double windows =
      0.22 * high * (std::exp(-std::pow((bend + 0.08) / 0.05, 2)) + std::exp(-std::pow((bend - 0.1) / 0.035, 2)));
  // The key light left of centre, a pair of softer lamps to the right.
  const double key = 0.85 * Spot(u, v, -0.36, 0, 0.08) + 0.3 * Spot(u, v, -0.36, 0, 0.25);
  const double lamps = 0.32 * (Spot(u, v, 0.48, -0.45, 0.12) + Spot(u, v, 0.48, 0.45, 0.12));
  const double rim = 1 - 0.8 * SmoothStep(0.7, 1.0, rho);
  const double value = (dome + horizon + ground + sky + windows + lamps) * rim * (1 + 0.18 * mottle) + key;
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace

assets::PlaneBytes BuildDomePlane() {
  assets::PlaneBytes plane{};
  Rng speckle(kSpeckleSeed);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = (x - kCentreX) / kRadiusX;
      const double v = (y - kCentreY) / kRadiusY;
      const double rr = u * u + v * v;
      if (rr >= 1) {
        continue;
      }
      const double mottle = TileFbm(x, y, 320, {8, 16, 32, 64}, kSpeckleSeed);
      const double grain = speckle.Uniform() + speckle.Uniform() - 1;
      const double brightness = Shade(u, v, mottle);
      const long index = std::lround(kDomeLowest + (kDomeHighest - kDomeLowest) * brightness + 7 * grain);
      plane[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<std::uint8_t>(std::clamp<long>(index, kDomeLowest, kDomeHighest));
    }
  }
  return plane;
}

}  // namespace pictures
