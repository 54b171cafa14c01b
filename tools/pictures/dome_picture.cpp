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

// A chrome ball's light, as the object's normals read it. The centre, where
// the surface faces the viewer, is sky, with a white-hot core, and the sky
// falls off slowly from it; a horizon lies well out from the centre (the
// mirror makes two, above and below) with a bright glint on the sky's side.
// Past the horizon the ground starts dark and lightens away from it, and
// everything falls to a deep rim at the silhouette. Every edge is a few texels soft, so that it shows as a soft
// line rather than as steps where the object's triangles stretch the map.
constexpr double kSkyAtCentre = 0.86;  // before the core
constexpr double kSkyAtEdge = 0.3;
constexpr double kSkyFalloff = 1.6;
constexpr double kHorizonGlint = 0.3;  // the sky's brightening just above the horizon
constexpr double kHorizon = 0.66;      // the horizon, as a share of the circle's radius
constexpr double kHorizonSoftness = 0.05;
constexpr double kGroundNear = 0.18;   // the ground at the horizon
constexpr double kGroundFar = 0.46;    // and at the circle's edge
constexpr double kRimLight = 0.02;     // at the circle's edge
constexpr double kRimWidth = 0.3;      // how far in from the edge the rim darkens
constexpr double kCore = 0.12;         // the core's radius, a share of the circle's
constexpr double kGlow = 0.28;         // a wider glow round the core
constexpr double kGrain = 1.0;         // speckle, in indices
constexpr std::uint64_t kGrainSeed = 64;

struct HotSpot {
  double x, y, radius, light;  // shares of the circle's radius from the centre; y is up
};
// A second light to the side, on the mirror's line so that it stays one
// round blob: it shines on the faces that turn toward the screen's left.
constexpr HotSpot kHotSpots[] = {{0.45, 0, 0.09, 0.97}};

double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double Bump(double distance, double radius) { return std::exp(-(distance / radius) * (distance / radius)); }

// Brightness 0..1 at (x, y), shares of the circle's radius from the centre,
// y up from the mirror's line. Beyond the circle the object never looks:
// the rim's light carries on.
double Shade(double x, double y, double cloud) {
  const double r = std::min(1.0, std::hypot(x, y));
  const double height = std::abs(y);
  const double sky = kSkyAtCentre - (kSkyAtCentre - kSkyAtEdge) * std::pow(r, kSkyFalloff) +
                     kHorizonGlint * Bump(height - kHorizon + 2 * kHorizonSoftness, 1.5 * kHorizonSoftness);
  const double ground = kGroundNear + (kGroundFar - kGroundNear) * SmoothStep(kHorizon, 1, height);
  double value = sky + (ground - sky) * SmoothStep(kHorizon - kHorizonSoftness, kHorizon + kHorizonSoftness, height);
  const double rim = SmoothStep(1 - kRimWidth, 1, r);
  value += (kRimLight - value) * rim * rim;
  value += 0.02 * cloud;
  value += (1 - value) * (Bump(r, kCore) + 0.2 * Bump(r, kGlow));
  for (const HotSpot& spot : kHotSpots) {
    value += (spot.light - value) * Bump(std::hypot(x - spot.x, y - spot.y), spot.radius);
  }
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
      const double brightness = Shade((x - kCentreX) / kReach, (kCentreY - y) / kReach, cloud);
      const double speck = grain.Uniform() - 0.5;
      const long index = std::lround(kDomeLowest + (kDomeHighest - kDomeLowest) * brightness + kGrain * speck);
      plane[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<std::uint8_t>(std::clamp<long>(index, kDomeLowest, kDomeHighest));
    }
  }
  return plane;
}

}  // namespace pictures
