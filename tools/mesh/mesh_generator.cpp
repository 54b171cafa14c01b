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
// The scene turns the shell about its up axis by 322.5 degrees before it
// rocks it; the outline is laid out in the turned frame and turned back here.
constexpr double kSceneTurn = 322.5 * std::numbers::pi / 180;
constexpr double kGradientStep = 0.01;

double SmoothStep(double from, double to, double t) {
  const double s = std::clamp((t - from) / (to - from), 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

// Height above the rim at a point of the outline's plane: a (screen right)
// and b (screen up).
class Shell {
 public:
  Shell(const ShellParameters& p, bool target) : p_(p), target_(target) {}

  double Height(double a, double b) const {
    const double u = a / p_.half_width, v = b / p_.half_height;
    const double rho = std::hypot(u, v);
    const double phi = std::atan2(v, u);
    double h = p_.crown_height * (1 - std::pow(rho, p_.crown_flatness));
    h += p_.rib_depth * SmoothStep(0.2, 0.75, rho) * RibAt(rho, phi);
    if (target_) {
      h += p_.ripple_height * SmoothStep(0.0, 0.4, rho) * std::sin(kTurn * p_.ripple_waves * rho);
    }
    return h;
  }

  // The rib pattern, -1 (a groove) to 1 (a ridge).
  double Rib(double a, double b) const {
    const double u = a / p_.half_width, v = b / p_.half_height;
    return RibAt(std::hypot(u, v), std::atan2(v, u));
  }

  // Unit normal facing the viewer, as (a, b, height) components.
  std::array<double, 3> Normal(double a, double b) const {
    const double ha = (Height(a + kGradientStep, b) - Height(a - kGradientStep, b)) / (2 * kGradientStep);
    const double hb = (Height(a, b + kGradientStep) - Height(a, b - kGradientStep)) / (2 * kGradientStep);
    const double length = std::sqrt(ha * ha + hb * hb + 1);
    return {-ha / length, -hb / length, 1 / length};
  }

 private:
  double RibAt(double rho, double phi) const {
    const double turn = p_.rib_twist * rho * rho + (target_ ? p_.target_rib_turn : 0);
    return std::cos(p_.rib_count * phi + turn);
  }

  const ShellParameters& p_;
  bool target_;
};

struct RingPoint {
  double a, b, rho;
};

std::vector<RingPoint> RingPoints(const ShellParameters& p) {
  std::vector<RingPoint> points{{0, 0, 0}};
  for (std::size_t r = 0; r < p.ring_sizes.size(); ++r) {
    const int n = p.ring_sizes[r];
    const double rho = p.ring_radii[r];
    for (int j = 0; j < n; ++j) {
      const double phi = kTurn * j / n;
      points.push_back({p.half_width * rho * std::cos(phi), p.half_height * rho * std::sin(phi), rho});
    }
  }
  return points;
}

std::int16_t Round16(double value) { return static_cast<std::int16_t>(std::lround(value)); }

// Outline-plane vector (a, b, up) into model axes: up is -y, and the plane
// is turned back by the scene's turn about y (screen right is -x before it).
std::array<double, 3> ToModel(double a, double b, double up) {
  const double c = std::cos(kSceneTurn), s = std::sin(kSceneTurn);
  const double xt = -a, zt = b;
  return {c * xt + s * zt, -up, c * zt - s * xt};
}

VertexWords Vertices(const ShellParameters& p, const std::vector<RingPoint>& points, bool target) {
  const Shell shell(p, target);
  VertexWords words{};
  for (std::size_t k = 0; k < points.size(); ++k) {
    const RingPoint& q = points[k];
    const double scallop = 1 + p.rim_scallop * SmoothStep(0.6, 1.0, q.rho) * shell.Rib(q.a, q.b);
    const double a = q.a * scallop, b = q.b * scallop;
    const auto position = ToModel(a, b, shell.Height(a, b) - p.back);
    const auto n = shell.Normal(a, b);
    const double length = p.normal_length_crown + (p.normal_length_rim - p.normal_length_crown) *
                          std::pow(q.rho, p.normal_length_falloff);
    const auto normal = ToModel(n[0] * length, n[1] * length, n[2] * length);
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

void PutLittleEndian(std::uint16_t word, std::vector<std::uint8_t>& out) {
  out.push_back(static_cast<std::uint8_t>(word & 0xFF));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

Mesh BuildMesh(const ShellParameters& parameters) {
  const auto points = RingPoints(parameters);
  auto faces = Faces(parameters);
  if (points.size() != kVertexCount || faces.size() != 3 * kFaceCount) {
    throw std::invalid_argument("the rings give " + std::to_string(points.size()) + " vertices and " +
                                std::to_string(faces.size() / 3) + " faces, the show needs " +
                                std::to_string(kVertexCount) + " and " + std::to_string(kFaceCount));
  }
  return {std::move(faces), Vertices(parameters, points, false), Vertices(parameters, points, true)};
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
