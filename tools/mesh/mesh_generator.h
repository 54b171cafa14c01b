// The morph object's mesh: a scallop shell, a fan of deep ribs running out
// from its hinge over a low dome, with two ears at the hinge; built as rings
// of vertices around a point near the hinge. Its morph target is the same
// shell swollen, its ribs melted into rings of growth around the hinge.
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

struct ShellParameters {
  // Lengths in model units (the screen shows about 1.75 pixels a unit), in
  // the plane the viewer sees once the scene has turned the shell to face
  // the screen: a to the right, b upward, the hinge at the bottom.
  double fan_radius = 62;      // hinge to the rim along the middle rib
  double fan_half_angle = 1.15;  // radians either side of the middle rib
  double hinge_b = -34;        // where the hinge lies
  double ear_half_width = 30;  // the ears along the hinge
  double ear_height = 13;      // how far the ears reach up from the hinge
  double dome_height = 26;     // the dome's top above the rim
  double back = 10;            // how far the rim sits behind the model's origin
  int rib_count = 9;
  double rib_depth = 3.0;      // half the height from groove to ridge at the rim
  double rim_scallop = 0.035;  // how far the ridges push the rim out, as a share of the radius
  // The target: how much higher its dome is, and its rings of growth.
  double swell = 0.1;
  double ring_height = 0.8;
  double ring_count = 4;       // rings between the hinge and the rim
  // Vertices per ring, around the ring centre outward, after the one at the
  // centre. A disc of 790 triangles over 470 vertices has 148 on its rim.
  std::array<int, 9> ring_sizes = {6, 12, 20, 30, 42, 56, 70, 85, 148};
  std::array<double, 9> ring_radii = {0.07, 0.16, 0.26, 0.37, 0.48, 0.6, 0.72, 0.85, 1.0};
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
Mesh BuildMesh(const ShellParameters& parameters = {});

// The committed file forms, little-endian.
std::vector<std::uint8_t> FaceBytes(const Mesh& mesh);
std::vector<std::uint8_t> WordBytes(const VertexWords& words);

}  // namespace mesh
