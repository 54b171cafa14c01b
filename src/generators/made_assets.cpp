// assets/assets.h for the program that carries only what no generator here
// makes small: the glyph plane (from the font's outlines), the group's name
// in the texture plane, the palettes and the module (the composer's score
// reader alone outweighs the module it makes). The texture and dome
// pictures and the mesh are made from the generators' sources, byte for
// byte what data/ holds.
#include "generators/made_assets.h"

#include <algorithm>
#include <cstring>

#include "assets/assets.h"
#include "generators/dome_picture.h"
#include "generators/mesh_generator.h"
#include "generators/texture_picture.h"

#define CORVAXIL_BLOB(name)                        \
  extern "C" const std::uint8_t corvaxil_##name[]; \
  extern "C" const std::uint8_t corvaxil_##name##_end[];
CORVAXIL_BLOB(plane_a)
CORVAXIL_BLOB(texture_name)
CORVAXIL_BLOB(violet_pal)
CORVAXIL_BLOB(amber_pal)
CORVAXIL_BLOB(emboss_pal)
CORVAXIL_BLOB(object_pal)
CORVAXIL_BLOB(music_s3m)
#undef CORVAXIL_BLOB

namespace assets {
namespace {

// A carried blob copied into its array; the build gives each its exact size.
template <typename Array>
Array Carried(const std::uint8_t* begin, const std::uint8_t* end) {
  Array out{};
  std::memcpy(out.data(), begin, std::min<std::size_t>(static_cast<std::size_t>(end - begin), sizeof out));
  return out;
}
#define CARRIED(type, name) Carried<type>(corvaxil_##name, corvaxil_##name##_end)

constexpr int kPlaneWidth = 320;

template <typename Array, typename Values>
Array Copied(const Values& values) {
  Array out{};
  std::copy_n(values.begin(), std::min(values.size(), out.size()), out.begin());
  return out;
}

const mesh::Mesh& Shell() {
  static const mesh::Mesh shell = mesh::BuildMesh();
  return shell;
}

}  // namespace

const PlaneBytes& PlaneAStart() {
  static const auto data = CARRIED(PlaneBytes, plane_a);
  return data;
}
const PlaneBytes& PlaneBStart() {
  static const PlaneBytes data = [] {
    PlaneBytes plane = pictures::BuildTexturePlane();
    const std::uint8_t* row = corvaxil_texture_name;
    for (int y = pictures::kNameTop; y < pictures::kNameTop + pictures::kNameHeight; ++y) {
      std::memcpy(&plane[static_cast<std::size_t>(y * kPlaneWidth + pictures::kNameLeft)], row, pictures::kNameWidth);
      row += pictures::kNameWidth;
    }
    return plane;
  }();
  return data;
}
const PlaneBytes& PlaneFStart() {
  static const PlaneBytes data = pictures::BuildDomePlane();
  return data;
}
const PaletteBytes& VioletPalette() {
  static const auto data = CARRIED(PaletteBytes, violet_pal);
  return data;
}
const PaletteBytes& AmberPalette() {
  static const auto data = CARRIED(PaletteBytes, amber_pal);
  return data;
}
const PaletteBytes& EmbossPalette() {
  static const auto data = CARRIED(PaletteBytes, emboss_pal);
  return data;
}
const PaletteBytes& ObjectPalette() {
  static const auto data = CARRIED(PaletteBytes, object_pal);
  return data;
}
using ModuleBytes = std::array<std::uint8_t, kModuleArea>;
const ModuleBytes& MusicModule() {
  static const auto data = CARRIED(ModuleBytes, music_s3m);
  return data;
}
const std::array<std::uint16_t, 3 * kFaceCount>& MeshFaces() {
  static const auto data = Copied<std::array<std::uint16_t, 3 * kFaceCount>>(Shell().faces);
  return data;
}
const std::array<std::int16_t, kMeshWords>& MeshVertices() { return Shell().vertices; }
const std::array<std::int16_t, kMeshWords>& MorphTarget() { return Shell().target; }

void MakeAll() {
  PlaneAStart();
  PlaneBStart();
  PlaneFStart();
  VioletPalette();
  AmberPalette();
  EmbossPalette();
  ObjectPalette();
  MusicModule();
  MeshFaces();
  MeshVertices();
  MorphTarget();
}

}  // namespace assets
