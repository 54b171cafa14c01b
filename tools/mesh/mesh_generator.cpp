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
// The scene turns the star about its up axis by 645 half-degrees before it
// rocks it; the outline is laid out in the turned frame and turned back here.
constexpr int kSceneTurn = 645;
constexpr double kGradientStep = 0.01;
// Samples of the outline for spacing the ring vertices evenly along it.
constexpr int kOutlineSamples = 20000;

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

using Vector3 = std::array<double, 3>;

double SmoothStep(double from, double to, double t) {
  const double s = std::clamp((t - from) / (to - from), 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

Vector3 Cross(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The star in the outline plane: a to the right, b upward, angles phi
// clockwise from straight up, the first arm's tip at phi = 0.
class Star {
 public:
  Star(const StarParameters& p, bool target) : p_(p), target_(target) {}

  // The rounded outline: its distance from the centre at angle phi.
  double Outline(double phi) const {
    const double arm = std::pow((1 + std::cos(p_.arm_count * phi)) / 2, p_.arm_slimness);
    return p_.notch_radius + (p_.tip_radius - p_.notch_radius) * arm;
  }

  // The surface point over (a, b) of the outline plane, as (a, b, height),
  // widened by the screen's pixel aspect so that it looks round on the 4:3
  // display.
  Vector3 Point(double a, double b) const {
    Vector3 p = Unwidened(a, b);
    p[0] *= p_.widening;
    return p;
  }

  // Normal facing the viewer, kNormalLength long, as (a, b, height) components.
  Vector3 Normal(double a, double b) const {
    const auto difference = [](const Vector3& u, const Vector3& v) {
      return Vector3{(u[0] - v[0]) / (2 * kGradientStep), (u[1] - v[1]) / (2 * kGradientStep),
                     (u[2] - v[2]) / (2 * kGradientStep)};
    };
    const Vector3 along_a = difference(Point(a + kGradientStep, b), Point(a - kGradientStep, b));
    const Vector3 along_b = difference(Point(a, b + kGradientStep), Point(a, b - kGradientStep));
    const Vector3 n = Cross(along_a, along_b);
    const double scale = kNormalLength / std::hypot(n[0], n[1], n[2]);
    return {n[0] * scale, n[1] * scale, n[2] * scale};
  }

 private:
  Vector3 Unwidened(double a, double b) const {
    // A cushion: an elliptic arc from the crown down to a rim that is nearly
    // upright, so the silhouette rounds off into the map's rim. Its rings of
    // equal height are circles round the crown that take the star's shape
    // on the way out, so the crown is round and the arms swell out of it
    // without a crease.
    const double rho = std::hypot(a, b), phi = std::atan2(a, b);
    const double round = (p_.tip_radius + p_.notch_radius) / 2;
    const double starry = SmoothStep(0, p_.notch_radius, rho);
    const double level = rho / (round + (Outline(phi) - round) * starry);
    const double c2 = p_.rim_roundness * p_.rim_roundness;
    const double foot = std::sqrt(1 - c2);
    const double cushion = p_.crown_height * (std::sqrt(std::max(0.0, 1 - c2 * level * level)) - foot) / (1 - foot);
    if (!target_) return {a, b, cushion};
    // The target: the arms curl up toward the viewer, the crown sinks into a
    // shallow cup, and the whole turns a little, more toward the rim.
    const double cup = p_.crown_dip * (1 - SmoothStep(0, 0.6, level));
    const double height = cushion + p_.curl * level * level - cup;
    const double turn = p_.twist * level;
    const double c = std::cos(turn), s = std::sin(turn);
    return {c * a + s * b, c * b - s * a, height};
  }

  const StarParameters& p_;
  bool target_;
};

struct RingPoint {
  double a, b;
};

// Angles that part the outline, as the screen shows it, into pieces of
// equal length, from the first arm's tip round.
std::vector<double> EvenAngles(const Star& star, int count) {
  std::vector<double> length(kOutlineSamples + 1, 0);
  const auto at = [&](int k) {
    const double phi = kTurn * k / kOutlineSamples;
    const Vector3 p = star.Point(star.Outline(phi) * std::sin(phi), star.Outline(phi) * std::cos(phi));
    return RingPoint{p[0], p[1]};
  };
  for (int k = 1; k <= kOutlineSamples; ++k) {
    const RingPoint u = at(k - 1), v = at(k);
    length[static_cast<std::size_t>(k)] = length[static_cast<std::size_t>(k - 1)] + std::hypot(v.a - u.a, v.b - u.b);
  }
  std::vector<double> angles;
  for (int j = 0; j < count; ++j) {
    const double wanted = length.back() * j / count;
    const auto k = std::lower_bound(length.begin(), length.end(), wanted) - length.begin();
    angles.push_back(kTurn * static_cast<double>(k) / kOutlineSamples);
  }
  return angles;
}

std::vector<RingPoint> RingPoints(const StarParameters& p, const Star& star) {
  std::vector<RingPoint> points{{0, 0}};
  for (std::size_t r = 0; r < p.ring_sizes.size(); ++r) {
    for (const double phi : EvenAngles(star, p.ring_sizes[r])) {
      const double reach = p.ring_radii[r] * star.Outline(phi);
      points.push_back({reach * std::sin(phi), reach * std::cos(phi)});
    }
  }
  return points;
}

std::int16_t Round16(double value) { return static_cast<std::int16_t>(std::lround(value)); }

// Turns (x, z) by angle half-degrees as the scene does about its y axis.
Vector3 TurnAboutY(const Vector3& v, double angle) {
  const double c = std::cos(angle * kHalfDegree), s = std::sin(angle * kHalfDegree);
  return {c * v[0] - s * v[2], v[1], c * v[2] + s * v[0]};
}

// Outline-plane vector (a, b, up) into model axes: up is -y, and the plane
// is turned back by the scene's turn about y (screen right is -x before it).
Vector3 ToModel(double a, double b, double up) { return TurnAboutY({-a, -up, b}, -kSceneTurn); }

VertexWords Vertices(const std::vector<RingPoint>& points, const Star& star, double back) {
  VertexWords words{};
  for (std::size_t k = 0; k < points.size(); ++k) {
    const auto [a, b] = points[k];
    const Vector3 p = star.Point(a, b);
    const auto position = ToModel(p[0], p[1], p[2] - back);
    const Vector3 n = star.Normal(a, b);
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

std::vector<std::uint16_t> Faces(const StarParameters& p) {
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

Vector3 Word3(const VertexWords& words, int first_array, int k) {
  const auto at = [&](int array) { return static_cast<double>(words[static_cast<std::size_t>(array * kVertexCount + k)]); };
  return {at(first_array), at(first_array + 1), at(first_array + 2)};
}

// The scene's rotation of a normal: about y by the fixed turn, about z and
// about x by the rocking angles; the result's x and y, halved, are its
// texel's offset from the map's centre.
std::pair<double, double> MapOffset(const Vector3& n, double about_z, double about_x) {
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
        Vector3 n{};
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

Mesh BuildMesh(const StarParameters& parameters) {
  const Star star(parameters, false), cupped(parameters, true);
  const auto points = RingPoints(parameters, star);
  auto faces = Faces(parameters);
  if (points.size() != kVertexCount || faces.size() != 3 * kFaceCount) {
    throw std::invalid_argument("the rings give " + std::to_string(points.size()) + " vertices and " +
                                std::to_string(faces.size() / 3) + " faces, the show needs " +
                                std::to_string(kVertexCount) + " and " + std::to_string(kFaceCount));
  }
  Mesh mesh{std::move(faces), Vertices(points, star, parameters.back), Vertices(points, cupped, parameters.back)};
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
