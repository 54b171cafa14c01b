#include "mesh_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

namespace mesh {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kHalfDegree = std::numbers::pi / 360;
// The scene turns the shell about its up axis by 645 half-degrees before it
// rocks it; the outline is laid out in the turned frame and turned back here.
constexpr int kSceneTurn = 645;
constexpr double kGradientStep = 0.01;
// The ring centre sits this far above the hinge, inside the fan, so that
// every ray from it meets the outline once.
constexpr double kCentreAboveHinge = 14;
// Rings crowd their vertices toward the fan: three times as many per
// radian straight up as straight down.
constexpr double kFanCrowding = 0.5;

// The scene's reflection map: an ellipse of 94.5 by 78 texels around the
// texel the normal (0, 0) reads. Its rocking: 720 + 70 sin and 900 + 70 cos of
// a phase that steps by 10 half-degrees a frame.
constexpr double kMapRadiusX = 94.5;
constexpr double kMapRadiusY = 78;
constexpr double kMapMargin = 2;  // texels kept clear for the scene's truncations
constexpr int kRockStep = 10;
constexpr int kRockReach = 70;
constexpr int kMorphSteps = 9;
// The depth byte is 120 plus one and a half times the rotated depth of a
// face's mean: positions within this reach keep it within 1..255.
constexpr double kPositionReach = 78;

double SmoothStep(double from, double to, double t) {
  const double s = std::clamp((t - from) / (to - from), 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

// The shell in the outline plane: a to the right, b upward.
class Shell {
 public:
  Shell(const ShellParameters& p, bool target) : p_(p), target_(target) {}

  // Distance from the hinge and angle from the middle rib.
  std::pair<double, double> FromHinge(double a, double b) const {
    const double rb = b - p_.hinge_b;
    return {std::hypot(a, rb), std::atan2(a, rb)};
  }

  // -1 in a groove, 1 on a ridge; the ribs fade out over the ears. The
  // target has none.
  double Rib(double psi) const {
    if (target_) return 0;
    const double phase = (psi + p_.fan_half_angle) / (2 * p_.fan_half_angle) * p_.rib_count;
    const double fade = 1 - SmoothStep(p_.fan_half_angle - 0.05, p_.fan_half_angle + 0.3, std::abs(psi));
    return fade * std::cos(kTurn * phase);
  }

  double FanRadius(double psi) const {
    const double s = psi / p_.fan_half_angle;
    return p_.fan_radius * (1 - 0.1 * s * s) * (1 + p_.rim_scallop * Rib(psi));
  }

  bool Inside(double a, double b) const {
    const auto [r, psi] = FromHinge(a, b);
    if (std::abs(psi) <= p_.fan_half_angle && r <= FanRadius(psi)) return true;
    const double rb = b - p_.hinge_b;
    return rb >= -3 && rb <= p_.ear_height && std::abs(a) <= p_.ear_half_width * (1 - 0.3 * rb / p_.ear_height);
  }

  double Height(double a, double b) const {
    const auto [r, psi] = FromHinge(a, b);
    // A low dome whose top lies a third of the way up the fan.
    const double du = a / (0.95 * p_.fan_radius);
    const double dv = (b - p_.hinge_b - 0.36 * p_.fan_radius) / (0.7 * p_.fan_radius);
    const double dome = p_.dome_height * (1 - std::min(1.0, du * du + dv * dv));
    // Ribs deepen with their width, so their flanks keep one slope.
    const double ribs = p_.rib_depth * (r / p_.fan_radius) * SmoothStep(0.05, 0.3, r / p_.fan_radius) * Rib(psi);
    if (!target_) return dome + ribs;
    // The target: swollen, its ribs melted into rings of growth round the hinge.
    const double rings = p_.ring_height * SmoothStep(0.1, 0.4, r / p_.fan_radius) *
                         std::sin(kTurn * p_.ring_count * r / p_.fan_radius);
    return dome * (1 + p_.swell) + rings;
  }

  // Normal facing the viewer, kNormalLength long, as (a, b, height) components.
  std::array<double, 3> Normal(double a, double b) const {
    const double ha = (Height(a + kGradientStep, b) - Height(a - kGradientStep, b)) / (2 * kGradientStep);
    const double hb = (Height(a, b + kGradientStep) - Height(a, b - kGradientStep)) / (2 * kGradientStep);
    const double scale = kNormalLength / std::sqrt(ha * ha + hb * hb + 1);
    return {-ha * scale, -hb * scale, scale};
  }

 private:
  const ShellParameters& p_;
  bool target_;
};

// Where the ray from the ring centre at angle phi (from straight up) leaves
// the outline.
double OutlineReach(const Shell& shell, double centre_b, double phi) {
  double inside = 0, outside = 0;
  for (double r = 0.25;; r += 0.25) {
    if (!shell.Inside(r * std::sin(phi), centre_b + r * std::cos(phi))) {
      outside = r;
      break;
    }
    inside = r;
  }
  for (int k = 0; k < 30; ++k) {
    const double mid = (inside + outside) / 2;
    (shell.Inside(mid * std::sin(phi), centre_b + mid * std::cos(phi)) ? inside : outside) = mid;
  }
  return inside;
}

struct RingPoint {
  double a, b;
};

std::vector<RingPoint> RingPoints(const ShellParameters& p, const Shell& shell) {
  const double centre_b = p.hinge_b + kCentreAboveHinge;
  std::vector<RingPoint> points{{0, centre_b}};
  for (std::size_t r = 0; r < p.ring_sizes.size(); ++r) {
    const int n = p.ring_sizes[r];
    for (int j = 0; j < n; ++j) {
      const double t = static_cast<double>(j) / n;
      const double phi = kTurn * t - kFanCrowding * std::sin(kTurn * t);
      const double reach = p.ring_radii[r] * OutlineReach(shell, centre_b, phi);
      points.push_back({reach * std::sin(phi), centre_b + reach * std::cos(phi)});
    }
  }
  return points;
}

std::int16_t Round16(double value) { return static_cast<std::int16_t>(std::lround(value)); }

// Turns (x, z) by angle half-degrees as the scene does about its y axis.
std::array<double, 3> TurnAboutY(const std::array<double, 3>& v, double angle) {
  const double c = std::cos(angle * kHalfDegree), s = std::sin(angle * kHalfDegree);
  return {c * v[0] - s * v[2], v[1], c * v[2] + s * v[0]};
}

// Outline-plane vector (a, b, up) into model axes: up is -y, and the plane
// is turned back by the scene's turn about y (screen right is -x before it).
std::array<double, 3> ToModel(double a, double b, double up) {
  return TurnAboutY({-a, -up, b}, -kSceneTurn);
}

VertexWords Vertices(const std::vector<RingPoint>& points, const Shell& shell, double back) {
  VertexWords words{};
  for (std::size_t k = 0; k < points.size(); ++k) {
    const auto [a, b] = points[k];
    const auto position = ToModel(a, b, shell.Height(a, b) - back);
    const auto n = shell.Normal(a, b);
    const auto normal = ToModel(n[0], n[1], n[2]);
    for (std::size_t axis = 0; axis < 3; ++axis) {
      words[axis * kVertexCount + k] = Round16(position[axis]);
      words[(3 + axis) * kVertexCount + k] = Round16(normal[axis]);
    }
  }
  return words;
}

// Joins two closed rings with one triangle per vertex of either, always
// advancing on the ring whose next vertex comes first around the turn.
void JoinRings(int inner, int m, int outer, int n, std::vector<std::uint16_t>& faces) {
  int i = 0, j = 0;
  const auto add = [&](int x, int y, int z) {
    for (int v : {x, y, z}) faces.push_back(static_cast<std::uint16_t>(v));
  };
  while (i < m || j < n) {
    const bool outer_next = i == m || (j < n && static_cast<double>(j + 1) / n <= static_cast<double>(i + 1) / m);
    if (outer_next) {
      add(inner + i % m, outer + j % n, outer + (j + 1) % n);
      ++j;
    } else {
      add(inner + i % m, outer + j % n, inner + (i + 1) % m);
      ++i;
    }
  }
}

std::vector<std::uint16_t> Faces(const ShellParameters& p) {
  std::vector<std::uint16_t> faces;
  const int first = p.ring_sizes[0];
  for (int j = 0; j < first; ++j) {
    for (int v : {0, 1 + j, 1 + (j + 1) % first}) faces.push_back(static_cast<std::uint16_t>(v));
  }
  int start = 1;
  for (std::size_t r = 0; r + 1 < p.ring_sizes.size(); ++r) {
    const int m = p.ring_sizes[r], n = p.ring_sizes[r + 1];
    JoinRings(start, m, start + m, n, faces);
    start += m;
  }
  return faces;
}

std::array<double, 3> Word3(const VertexWords& words, int first_array, int k) {
  const auto at = [&](int array) { return static_cast<double>(words[static_cast<std::size_t>(array * kVertexCount + k)]); };
  return {at(first_array), at(first_array + 1), at(first_array + 2)};
}

// The scene's rotation of a normal: about y by the fixed turn, about z and
// about x by the rocking angles; the result's x and y, halved, are its
// texel's offset from the map's centre.
std::pair<double, double> MapOffset(const std::array<double, 3>& n, double about_z, double about_x) {
  const auto [x1, y1, z1] = TurnAboutY(n, kSceneTurn);
  const double cz = std::cos(about_z * kHalfDegree), sz = std::sin(about_z * kHalfDegree);
  const double x2 = cz * x1 + sz * y1, y2 = cz * y1 - sz * x1;
  const double cx = std::cos(about_x * kHalfDegree), sx = std::sin(about_x * kHalfDegree);
  const double y3 = cx * y2 + sx * z1;
  return {x2 / 2, y3 / 2};
}

void Refuse(const char* shape, int k, const std::string& why) {
  throw std::invalid_argument(std::string(shape) + " vertex " + std::to_string(k) + ": " + why);
}

void CheckForms(const VertexWords& words, const char* shape) {
  for (int k = 0; k < kVertexCount; ++k) {
    const auto position = Word3(words, 0, k);
    for (const double v : position) {
      if (v < -67 || v > 64) Refuse(shape, k, "position outside -67..64");
    }
    if (std::hypot(position[0], position[1], position[2]) > kPositionReach) Refuse(shape, k, "too far out for the depth byte");
    if (Word3(words, 3, k)[1] > -28) Refuse(shape, k, "normal y above -28");
  }
}

// Every normal of every morph step at every rocking angle lands inside the
// map's disc with the margin to spare.
void CheckMapReach(const VertexWords& from, const VertexWords& to) {
  for (int phase = 0; phase < 720; phase += kRockStep) {
    const double about_z = 720 + std::floor(kRockReach * std::sin(phase * kHalfDegree));
    const double about_x = 900 + std::floor(kRockReach * std::cos(phase * kHalfDegree));
    for (int step = 1; step <= kMorphSteps; ++step) {
      for (int k = 0; k < kVertexCount; ++k) {
        const auto a = Word3(from, 3, k), b = Word3(to, 3, k);
        std::array<double, 3> n{};
        for (std::size_t i = 0; i < 3; ++i) n[i] = a[i] + (b[i] - a[i]) * step / kMorphSteps;
        const auto [u, v] = MapOffset(n, about_z, about_x);
        const double du = (std::abs(u) + kMapMargin) / kMapRadiusX, dv = (std::abs(v) + kMapMargin) / kMapRadiusY;
        if (du * du + dv * dv >= 1) Refuse("morph", k, "normal leaves the reflection map at phase " + std::to_string(phase));
      }
    }
  }
}

// The morph moves positions by at most 9 units and normals by at most 150.
void CheckMorphReach(const VertexWords& from, const VertexWords& to) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    const int limit = i < 3 * kVertexCount ? 9 : 150;
    if (std::abs(to[i] - from[i]) > limit) {
      Refuse("target", static_cast<int>(i % kVertexCount), "word " + std::to_string(i / kVertexCount) + " moves " + std::to_string(to[i] - from[i]) + " from the mesh");
    }
  }
}

void PutLittleEndian(std::uint16_t word, std::vector<std::uint8_t>& out) {
  out.push_back(static_cast<std::uint8_t>(word & 0xFF));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

Mesh BuildMesh(const ShellParameters& parameters) {
  const Shell shell(parameters, false), target(parameters, true);
  const auto points = RingPoints(parameters, shell);
  auto faces = Faces(parameters);
  if (points.size() != kVertexCount || faces.size() != 3 * kFaceCount) {
    throw std::invalid_argument("the rings give " + std::to_string(points.size()) + " vertices and " +
                                std::to_string(faces.size() / 3) + " faces, the show needs " +
                                std::to_string(kVertexCount) + " and " + std::to_string(kFaceCount));
  }
  // The target keeps the vertices where they lie on the outline's plane and
  // moves them in height only.
  Mesh mesh{std::move(faces), Vertices(points, shell, parameters.back), Vertices(points, target, parameters.back)};
  CheckForms(mesh.vertices, "mesh");
  CheckForms(mesh.target, "target");
  CheckMorphReach(mesh.vertices, mesh.target);
  CheckMapReach(mesh.vertices, mesh.target);
  return mesh;
}

std::vector<std::uint8_t> FaceBytes(const Mesh& mesh) {
  std::vector<std::uint8_t> out;
  for (std::uint16_t index : mesh.faces) PutLittleEndian(index, out);
  return out;
}

std::vector<std::uint8_t> WordBytes(const VertexWords& words) {
  std::vector<std::uint8_t> out;
  for (std::int16_t word : words) PutLittleEndian(static_cast<std::uint16_t>(word), out);
  return out;
}

}  // namespace mesh
