// The morph object's mesh: a five-armed star, a smooth cushion that rises
// from a rounded rim to a low crown at its centre, built as rings of
// vertices around the centre, each ring the outline scaled down. Its morph
// target is the same star cupped like a flower closing: the arms curl up
// toward the viewer, the crown sinks, and the arms turn a little about the
// centre.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mesh {

inline constexpr int kVertexCount = 470;
inline constexpr int kFaceCount = 790;

// Every normal is this long, so the rotated normal, halved, reads the
// reflection map at most 75 texels from its centre however the scene turns it.
inline constexpr double kNormalLength = 150;

struct StarParameters {
  // Lengths in model units (the screen shows about 1.75 pixels a unit), in
  // the plane the viewer sees once the scene has turned the star to face
  // the screen: a to the right, b upward, one arm pointing up.
  int arm_count = 5;
  double tip_radius = 54;     // centre to the tip of an arm
  double notch_radius = 38;   // centre to the notch between two arms
  double widening = 1.2;      // a to b, the screen's pixel aspect
  double arm_slimness = 1.2;  // higher gives slimmer arms and wider notches
  double crown_height = 26;   // the centre above the rim
  double rim_roundness = 0.965;  // how near the rim comes to standing upright, below 1
  double back = 10;           // how far the rim sits behind the model's origin
  // The target: how far the arms' tips curl up toward the viewer, how deep
  // the crown sinks, and the turn of the tips about the centre in radians.
  double curl = 8;
  double crown_dip = 7;
  double twist = 0.06;
  // Vertices per ring, around the centre outward, after the one at the
  // centre, and each ring's size as a share of the outline. A disc of 790
  // triangles over 470 vertices has 148 on its rim.
  std::array<int, 10> ring_sizes = {6, 12, 18, 26, 34, 42, 50, 58, 75, 148};
  std::array<double, 10> ring_radii = {0.08, 0.18, 0.29, 0.4, 0.51, 0.62, 0.72, 0.82, 0.91, 1.0};
};

// Six arrays of 470: x, y, z, nx, ny, nz.
using VertexWords = std::array<std::int16_t, 6 * kVertexCount>;

struct Mesh {
  std::vector<std::uint16_t> faces;  // three vertex numbers a face
  VertexWords vertices;
  VertexWords target;
};

// Throws std::invalid_argument if the rings do not give the show's 470
// vertices and 790 faces, or if a vertex breaks the forms the scene relies
// on: positions within -67..64, normals facing up (y at most -28), the
// target within 9 units of each position and 150 of each normal, and the
// reflection map read inside its disc at every angle of the scene's rocking
// and every step of the morph.
Mesh BuildMesh(const StarParameters& parameters = {});

// The committed file forms, little-endian.
std::vector<std::uint8_t> FaceBytes(const Mesh& mesh);
std::vector<std::uint8_t> WordBytes(const VertexWords& words);

}  // namespace mesh
