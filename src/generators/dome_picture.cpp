#include "generators/dome_picture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "generators/noise.h"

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

// Polished gold reflecting a world, as the object's normals read it, r the
// share of the way from the centre (surfaces facing the viewer) to the
// circle (surfaces seen edge-on): a bright sky, hot at its middle, that
// dims outward and brightens again up to a horizon; past it a dark ground
// that lightens farther out before everything falls to a deep rim at the
// silhouette. The scene mirrors the picture top to bottom, so the horizon
// is a ring, and the world's light can only differ from left to right: the
// key light stands to one side (surfaces turned to the screen's left read
// the map's right), so every tube has a lit flank and a flank in warm
// shade, and the highlights slide round the tubes as the object rocks.
// The rocking carries what faces the viewer round a circle of about 0.37 of
// the radius, so the tubes' tops read near 0.6 and their edges near 0.9:
// the horizon at 0.7 runs along every flank.
//
// The knot's tubes carry this profile across their width, about 18 pixels
// to the whole radius, so every bright feature is at least a tenth of the
// radius wide and no thin bright line runs anywhere: where the tube narrows
// to its silhouette such a line breaks into single bright pixels. The sky
// only brightens into the horizon, so the horizon is an edge, not a line.
struct Anchor {
  double r, light;
};
constexpr Anchor kProfile[] = {
    {0.0, 1.0},  {0.1, 0.96}, {0.28, 0.76}, {0.44, 0.63}, {0.54, 0.63}, {0.63, 0.8}, {0.7, 0.9},  // the sky
    {0.79, 0.14}, {0.9, 0.36}, {0.95, 0.26}, {1.0, 0.06},                                        // the ground and the rim
};
constexpr double kSkyEnd = 0.7;   // where the lights' glow ends
constexpr double kGrain = 1.0;    // speckle, in indices
constexpr std::uint64_t kGrainSeed = 64;

// The shaded side: left of the centre the sky and the ground dim, by up to
// this share at the circle, from where the centre's bright disc ends.
constexpr double kShadeFrom = -0.3;
constexpr double kShadeDepth = 0.5;

struct Light {
  double x, radius, light, glow;  // on the mirror's line: x and the radii as shares of the circle's
};
// The key light right of the centre, hot and white, so its highlight sits on
// the lit flank of what faces the viewer, and a softer fill light in the shade.
constexpr Light kLights[] = {{0.32, 0.15, 1.0, 0.36}, {-0.52, 0.1, 0.72, 0.2}};

// Tall windows of light in the sky, soft-edged, that run as bright streaks
// along the tubes' flanks: x from, x to and the half height, as shares of the
// circle's radius, and their light.
struct Window {
  double from, to, half_height, light;
};
constexpr Window kWindows[] = {{0.46, 0.56, 0.4, 0.88}, {-0.42, -0.35, 0.34, 0.76}};
constexpr double kWindowEdge = 0.07;

double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double Bump(double distance, double radius) { return std::exp(-(distance / radius) * (distance / radius)); }

// The profile at r, eased between its anchors.
double Profile(double r) {
  const Anchor* next = std::find_if(std::begin(kProfile), std::end(kProfile), [r](const Anchor& a) { return a.r > r; });
  if (next == std::begin(kProfile)) return next->light;
  if (next == std::end(kProfile)) return std::prev(next)->light;
  const Anchor& last = *std::prev(next);
  return last.light + (next->light - last.light) * SmoothStep(last.r, next->r, r);
}

// Brightness 0..1 at (x, y), shares of the circle's radius from the centre,
// y up from the mirror's line. Beyond the circle the object never looks:
// the rim's light carries on.
double Shade(double x, double y) {
  const double r = std::min(1.0, std::hypot(x, y));
  double value = Profile(r) * (1 - kShadeDepth * SmoothStep(kShadeFrom, -1, x));
  const double sky = 1 - SmoothStep(kSkyEnd - 0.1, kSkyEnd, r);
  for (const Light& light : kLights) {
    const double d = std::hypot(x - light.x, y);
    value += (light.light - value) * (Bump(d, light.radius) + 0.25 * Bump(d, light.glow) * sky);
  }
  for (const Window& window : kWindows) {
    const double across =
        SmoothStep(window.from - kWindowEdge, window.from, x) * (1 - SmoothStep(window.to, window.to + kWindowEdge, x));
    const double up = 1 - SmoothStep(window.half_height - kWindowEdge, window.half_height, std::abs(y));
    value += (window.light - value) * across * up;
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
      const double brightness = Shade((x - kCentreX) / kReach, (kCentreY - y) / kReach);
      const double speck = grain.Uniform() - 0.5;
      const long index = std::lround(kDomeLowest + (kDomeHighest - kDomeLowest) * brightness + kGrain * speck);
      plane[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<std::uint8_t>(std::clamp<long>(index, kDomeLowest, kDomeHighest));
    }
  }
  return plane;
}

}  // namespace pictures
