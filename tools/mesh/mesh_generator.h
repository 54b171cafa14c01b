// The morph object's mesh: a rounded shell with spiral ribs, built as rings
// of vertices around its crown, and its morph target, the same shell with
// its ribs turned on and a ring of ripples running over it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mesh {

inline constexpr int kVertexCount = 470;
inline constexpr int kFaceCount = 790;

struct ShellParameters {
  // The outline, as the viewer sees it once the scene has turned the shell
  // to face the screen (model units; the screen shows about 1.75 pixels a unit).
  double half_width = 60;
  double half_height = 44;
  double crown_height = 32;
  double crown_flatness = 2.4;  // exponent of the profile: higher is flatter on top
  double back = 6;              // how far the rim sits behind the model's origin
  // Spiral ribs that fade in away from the crown.
  int rib_count = 9;
  double rib_depth = 2.2;
  double rib_twist = 2.4;     // radians the ribs turn between crown and rim
  double rim_scallop = 0.05;  // how far the ribs push the rim out, as a share of its radius
  // The target: ribs turned by this much, and ripples running outward.
  double target_rib_turn = 1.6;  // radians
  double ripple_height = 2.2;
  double ripple_waves = 2.0;
  // The normals' lengths set how far from its centre the reflection map is
  // read: long on the crown, so it flows as the shell rocks, shorter toward
  // the rim, so the steep sides stay on the map's disc.
  double normal_length_crown = 200;
  double normal_length_rim = 145;
  double normal_length_falloff = 0.7;  // exponent of the radius in the blend
  // Vertices per ring, crown to rim, after the one vertex on the crown. A
  // disc of 790 triangles over 470 vertices has 148 of them on its rim.
  std::array<int, 9> ring_sizes = {6, 12, 20, 30, 42, 56, 70, 85, 148};
  std::array<double, 9> ring_radii = {0.10, 0.21, 0.32, 0.43, 0.54, 0.65, 0.76, 0.87, 1.0};
};

// Six arrays of 470: x, y, z, nx, ny, nz.
using VertexWords = std::array<std::int16_t, 6 * kVertexCount>;

struct Mesh {
  std::vector<std::uint16_t> faces;  // three vertex numbers a face
  VertexWords vertices;
  VertexWords target;
};

// Throws std::invalid_argument if the rings do not give the show's 470
// vertices and 790 faces.
Mesh BuildMesh(const ShellParameters& parameters = {});

// The committed file forms, little-endian.
std::vector<std::uint8_t> FaceBytes(const Mesh& mesh);
std::vector<std::uint8_t> WordBytes(const VertexWords& words);

}  // namespace mesh
