/*
 * Hands out the embedded data as typed arrays that stay valid until the program exits. BLOB pairs
 * a file's two link symbols, and Load checks the size and copies the bytes into the accessor's
 * local static. Copy and size check run on an accessor's first call only; later calls return the
 * same array, so the accessors can be called in any order.
 */
#include "assets/assets.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "assets/embedded.h"

CORVAXIL_EMBEDDED(plane_a)
CORVAXIL_EMBEDDED(plane_b)
CORVAXIL_EMBEDDED(plane_f)
CORVAXIL_EMBEDDED(violet_pal)
CORVAXIL_EMBEDDED(amber_pal)
CORVAXIL_EMBEDDED(emboss_pal)
CORVAXIL_EMBEDDED(object_pal)
CORVAXIL_EMBEDDED(music_s3m)
CORVAXIL_EMBEDDED(mesh_faces)
CORVAXIL_EMBEDDED(mesh_vertices)
CORVAXIL_EMBEDDED(morph_target)

namespace assets {
namespace {

// The end symbol lies one past the last byte, so the difference is the size.
struct Blob {
  const std::uint8_t* begin;
  const std::uint8_t* end;
  std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

#define BLOB(name) Blob{corvaxil_##name, corvaxil_##name##_end}

// Copies a blob into a typed array, little-endian as stored. A blob of the
// wrong size is a build fault, which nothing catches: it stops the program
// at once.
template <typename T, std::size_t N>
std::array<T, N> Load(Blob blob, std::size_t max_bytes = N * sizeof(T), bool exact = true) {
  std::array<T, N> out{};
  // max_bytes must not exceed N * sizeof(T), or the copy below could run past the array. For
  // MeshFaces both are 3 * 790 * 2 = 4740 bytes, and one byte more or less throws.
  if ((exact && blob.size() != N * sizeof(T)) || blob.size() > max_bytes) {
    throw std::logic_error("embedded asset of " + std::to_string(blob.size()) + " bytes, expected " +
                           std::to_string(N * sizeof(T)));
  }
  // Bytes go in unswapped, so the 16-bit mesh tables need a little-endian host.
  std::memcpy(out.data(), blob.begin, blob.size());
  return out;
}

}  // namespace

const PlaneBytes& PlaneAStart() {
  static const auto data = Load<std::uint8_t, kPlaneBytes>(BLOB(plane_a));
  return data;
}
const PlaneBytes& PlaneBStart() {
  static const auto data = Load<std::uint8_t, kPlaneBytes>(BLOB(plane_b));
  return data;
}
const PlaneBytes& PlaneFStart() {
  static const auto data = Load<std::uint8_t, kPlaneBytes>(BLOB(plane_f));
  return data;
}
const PaletteBytes& VioletPalette() {
  static const auto data = Load<std::uint8_t, kPaletteBytes>(BLOB(violet_pal));
  return data;
}
const PaletteBytes& AmberPalette() {
  static const auto data = Load<std::uint8_t, kPaletteBytes>(BLOB(amber_pal));
  return data;
}
const PaletteBytes& EmbossPalette() {
  static const auto data = Load<std::uint8_t, kPaletteBytes>(BLOB(emboss_pal));
  return data;
}
const PaletteBytes& ObjectPalette() {
  static const auto data = Load<std::uint8_t, kPaletteBytes>(BLOB(object_pal));
  return data;
}
const std::array<std::uint8_t, kModuleArea>& MusicModule() {
  // Inexact, so a shorter module passes: 20000 bytes would leave the last 8672 zero.
  static const auto data = Load<std::uint8_t, kModuleArea>(BLOB(music_s3m), kModuleArea, false);
  return data;
}
const std::array<std::uint16_t, 3 * kFaceCount>& MeshFaces() {
  static const auto data = Load<std::uint16_t, 3 * kFaceCount>(BLOB(mesh_faces));
  return data;
}
const std::array<std::int16_t, kMeshWords>& MeshVertices() {
  static const auto data = Load<std::int16_t, kMeshWords>(BLOB(mesh_vertices));
  return data;
}
const std::array<std::int16_t, kMeshWords>& MorphTarget() {
  static const auto data = Load<std::int16_t, kMeshWords>(BLOB(morph_target));
  return data;
}

}  // namespace assets
