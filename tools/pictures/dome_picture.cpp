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

// The object reads the map at (Xn, Yn) / 2 texels from its centre, and its
// normals are 150 units long (tools/mesh): a normal seen edge-on reads 75
// texels out, whichever way it turns. The picture is laid out on that circle.
constexpr double kReach = 75;

// Texel distances from the centre line: the ground, the horizon line, and
// the sky that fades from the horizon to the zenith at the circle's edge.
constexpr double kHorizon = 15;
constexpr double kHorizonWidth = 2;
constexpr std::uint64_t kGrainSeed = 64;

struct HotSpot {
  double x, y, radius;  // texels from the centre; y is above the centre line
};
// Two tight sun glints and a smaller one, all in the sky.
constexpr HotSpot kHotSpots[] = {{-34, 38, 4.5}, {41, 27, 3.5}, {8, 58, 3}};

double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Brightness 0..1 at texel offset (dx, dy), dy measured up from the centre
// line; the mirror gives the lower half, so the sky lies on both sides.
double Shade(double dx, double dy, double cloud) {
  const double sky_height = std::clamp((dy - kHorizon) / (kReach - kHorizon), 0.0, 1.0);
  // Dark ground, darkest under the horizon, a little lighter toward the
  // viewer's feet (the centre).
  const double ground = 0.16 - 0.13 * (dy / kHorizon) * (dy / kHorizon) + 0.02 * cloud;
  // The sky: white-hot at the horizon, deepening upward, lighter on the left.
  const double sky = 0.97 - 0.75 * std::pow(sky_height, 0.8) - 0.06 * dx / kReach + 0.03 * cloud;
  const double above = SmoothStep(kHorizon - 0.5, kHorizon + 0.5, dy);
  double value = ground + (sky - ground) * above;
  // The horizon itself: a line at the top of the ramp.
  if (dy >= kHorizon && dy <= kHorizon + kHorizonWidth) value = 1;
  for (const HotSpot& spot : kHotSpots) {
    const double r = std::hypot(dx - spot.x, dy - spot.y) / spot.radius;
    value = std::max(value, std::exp(-r * r * r));
  }
  // Beyond the circle the object never looks: the sky's last value carries on.
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace

assets::PlaneBytes BuildDomePlane() {
  assets::PlaneBytes plane{};
  Rng grain(kGrainSeed);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = (x - kCentreX) / kRadiusX;
      const double v = (y - kCentreY) / kRadiusY;
      if (u * u + v * v >= 1) {
        continue;
      }
      const double cloud = TileFbm(x, y, 320, {10, 20}, kGrainSeed);
      const double brightness = Shade(x - kCentreX, kCentreY - y, cloud);
      const double speck = grain.Uniform() - 0.5;
      const long index = std::lround(kDomeLowest + (kDomeHighest - kDomeLowest) * brightness + 1.5 * speck);
      plane[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<std::uint8_t>(std::clamp<long>(index, kDomeLowest, kDomeHighest));
    }
  }
  return plane;
}

}  // namespace pictures
