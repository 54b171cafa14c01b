#include "generators/mesh_generator.h"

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
// The scene turns the knot about its up axis by 645 half-degrees before it
// rocks it; the knot is laid out in the turned frame and turned back here.
constexpr int kSceneTurn = 645;
constexpr double kStep = 1e-4;  // for the surface's slopes
// Samples of the middle line, for its length and its turn.
constexpr int kLineSamples = 20000;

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

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

Vector3 Cross(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The knot's middle line, a parameter t round it (one turn of t is one
// journey round the knot). Seen from the front it is the trefoil that a
// strand wound twice round a ring and three times through it draws:
// at distance loop_radius + lobe_reach cos 3t from the centre, at angle 2t
// clockwise from straight up. Its strands cross where cos 3t is 0, six
// times a journey, over and under by turns.
class MiddleLine {
 public:
  explicit MiddleLine(const KnotParameters& p) : p_(p), length_(kLineSamples + 1, 0), spacing_(kLineSamples + 1, 0) {
    for (int k = 1; k <= kLineSamples; ++k) {
      const auto [a0, b0] = Plane(Sample(k - 1));
      const auto [a1, b1] = Plane(Sample(k));
      length_[static_cast<std::size_t>(k)] = length_[static_cast<std::size_t>(k - 1)] + std::hypot(a1 - a0, b1 - b0);
    }
    for (int k = 1; k <= kLineSamples; ++k) {
      const auto [a0, b0] = Plane(Sample(k - 1));
      const auto [a1, b1] = Plane(Sample(k));
      const auto [a2, b2] = Plane(Sample(k + 1));
      double turn = std::abs(std::atan2(b2 - b1, a2 - a1) - std::atan2(b1 - b0, a1 - a0));
      if (turn > std::numbers::pi) turn = kTurn - turn;
      const double climb = std::abs(Height(Sample(k)) - Height(Sample(k - 1)));
      const auto at = static_cast<std::size_t>(k);
      spacing_[at] = spacing_[at - 1] + std::hypot(a1 - a0, b1 - b0) + p.bend_weight * turn + p.climb_weight * climb;
    }
  }

  // The middle line in the plane, before the widening.
  std::array<double, 2> Plane(double t) const {
    const double reach = p_.loop_radius + p_.lobe_reach * std::cos(3 * t);
    return {reach * std::sin(2 * t), reach * std::cos(2 * t)};
  }

  // The height: a strand is crossing_height over the plane where it crosses
  // over and as far under where it crosses under, and climbs evenly along
  // its length between, so that the short runs through the middle of the
  // knot are no steeper than they must be.
  double Height(double t) const {
    const double span = kTurn / 6;
    const double from = kTurn / 12 + span * std::floor((t - kTurn / 12) / span);
    const double to = from + span;
    const auto crossing = [this](double at) { return -p_.crossing_height * std::sin(3 * at); };
    const double run = (Length(t) - Length(from)) / (Length(to) - Length(from));
    return crossing(from) + (crossing(to) - crossing(from)) * (1 - std::cos(std::numbers::pi * run)) / 2;
  }

  // The parameter a share of the way round for spacing the vertices of a
  // row: by length, with more where the line bends and where it climbs.
  double Spaced(double share) const {
    const double wanted = spacing_.back() * share;
    const auto k = std::lower_bound(spacing_.begin(), spacing_.end(), wanted) - spacing_.begin();
    return Sample(static_cast<int>(k));
  }

 private:
  static double Sample(int k) { return kTurn * k / kLineSamples; }

  // The length of the line from t = 0 to t, for any t.
  double Length(double t) const {
    const double turns = std::floor(t / kTurn);
    const double x = (t - turns * kTurn) / kTurn * kLineSamples;
    const auto k = std::min(static_cast<std::size_t>(x), static_cast<std::size_t>(kLineSamples - 1));
    const double within = length_[k] + (length_[k + 1] - length_[k]) * (x - static_cast<double>(k));
    return turns * length_.back() + within;
  }

  const KnotParameters& p_;
  std::vector<double> length_, spacing_;
};

// The tube round the middle line: the point at angle theta from its top
// (positive to the right of the way the line runs), as (a, b, height),
// widened by the screen's pixel aspect so that it looks round on the 4:3
// display.
class Tube {
 public:
  // A roll turns the light round the tube: each normal is the one the tube
  // has that much farther round, less toward the edges, which keep theirs.
  Tube(const KnotParameters& p, const MiddleLine& line, double radius, double roll)
      : p_(p), line_(line), radius_(radius), roll_(roll) {}

  Vector3 Point(double t, double theta) const { return Surface(t, theta, 1); }

  // Normal facing the viewer, kNormalLength long, as (a, b, height) components.
  // The light sees the strands climb less than they do: a strand at its
  // steepest, through the middle of the knot, would otherwise turn its whole
  // width to the map's dark ground.
  Vector3 Normal(double t, double theta) const {
    const double edge = Radians(p_.tube_sweep);
    theta += roll_ * (1 - (theta / edge) * (theta / edge));
    const auto slope = [](const Vector3& u, const Vector3& v) { return Vector3{u[0] - v[0], u[1] - v[1], u[2] - v[2]}; };
    const double climb = p_.lit_climb;
    Vector3 n = Cross(slope(Surface(t + kStep, theta, climb), Surface(t - kStep, theta, climb)),
                      slope(Surface(t, theta + kStep, climb), Surface(t, theta - kStep, climb)));
    const double scale = (n[2] < 0 ? -kNormalLength : kNormalLength) / std::hypot(n[0], n[1], n[2]);
    return {n[0] * scale, n[1] * scale, n[2] * scale};
  }

 private:
  // The tube with its middle line's height scaled by climb.
  Vector3 Surface(double t, double theta, double climb) const {
    const auto [a, b] = line_.Plane(t);
    const auto [a1, b1] = line_.Plane(t + kStep);
    const auto [a0, b0] = line_.Plane(t - kStep);
    const double along = std::hypot(a1 - a0, b1 - b0);
    const double right_a = (b1 - b0) / along, right_b = -(a1 - a0) / along;
    const double out = radius_ * std::sin(theta);
    return {(a + out * right_a) * p_.widening, b + out * right_b, climb * line_.Height(t) + radius_ * std::cos(theta)};
  }

  const KnotParameters& p_;
  const MiddleLine& line_;
  double radius_, roll_;
};

// Where each vertex lies on the tube: its t and its angle from the top.
struct TubePlace {
  double t, theta;
};

std::vector<TubePlace> Places(const KnotParameters& p, const MiddleLine& line) {
  std::vector<TubePlace> places;
  const double sweep = Radians(p.tube_sweep);
  const auto rows = static_cast<int>(p.row_sizes.size());
  for (int row = 0; row < rows; ++row) {
    const double theta = rows > 1 ? -sweep + 2 * sweep * row / (rows - 1) : 0;
    const int count = p.row_sizes[static_cast<std::size_t>(row)];
    for (int i = 0; i < count; ++i) places.push_back({line.Spaced(static_cast<double>(i) / count), theta});
  }
  return places;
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

VertexWords Vertices(const std::vector<TubePlace>& places, const Tube& tube, double back) {
  VertexWords words{};
  for (std::size_t k = 0; k < places.size(); ++k) {
    const auto [t, theta] = places[k];
    const Vector3 p = tube.Point(t, theta);
    const auto position = ToModel(p[0], p[1], p[2] - back);
    const Vector3 n = tube.Normal(t, theta);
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

// The rows are closed loops round the knot, each joined to the next.
std::vector<std::uint16_t> Faces(const KnotParameters& p) {
  std::vector<std::uint16_t> faces;
  int start = 0;
  for (std::size_t row = 0; row + 1 < p.row_sizes.size(); ++row) {
    const int m = p.row_sizes[row], n = p.row_sizes[row + 1];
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

// Where two strands cross, the lower edge of the one above stays this far
// over the top of the one below; nearer, the depth test, one byte a face,
// mixes their faces.
constexpr double kCrossingClearance = 3;

void CheckCrossings(const KnotParameters& p, const MiddleLine& line) {
  const double sweep = Radians(p.tube_sweep);
  for (const double radius : {p.tube_radius, p.target_tube_radius}) {
    for (int k = 0; k < 3; ++k) {
      // The strands at t and half a journey on meet over the same point.
      const double t = kTurn / 12 + k * kTurn / 6;
      const double first = line.Height(t), second = line.Height(t + kTurn / 2);
      const double gap = std::abs(first - second) - radius * (1 - std::cos(sweep));
      if (gap < kCrossingClearance) {
        throw std::invalid_argument("strands cross only " + std::to_string(gap) + " units apart at t = " + std::to_string(t));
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

Mesh MakeMesh(const KnotParameters& parameters) {
  const MiddleLine line(parameters);
  const Tube tube(parameters, line, parameters.tube_radius, 0);
  const Tube wire(parameters, line, parameters.target_tube_radius, Radians(parameters.target_roll));
  const auto places = Places(parameters, line);
  auto faces = Faces(parameters);
  if (places.size() != kVertexCount || faces.size() != 3 * kFaceCount) {
    throw std::invalid_argument("the rows give " + std::to_string(places.size()) + " vertices and " +
                                std::to_string(faces.size() / 3) + " faces, the show needs " +
                                std::to_string(kVertexCount) + " and " + std::to_string(kFaceCount));
  }
  return {std::move(faces), Vertices(places, tube, parameters.back), Vertices(places, wire, parameters.back)};
}

Mesh BuildMesh(const KnotParameters& parameters) {
  Mesh mesh = MakeMesh(parameters);
  CheckCrossings(parameters, MiddleLine(parameters));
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
