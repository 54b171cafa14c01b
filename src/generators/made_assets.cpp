// assets/assets.h for the program that carries only what no generator here
// makes small: the glyph plane (from the font's outlines), the group's name
// in the texture plane and the palettes. The texture and dome pictures and
// the mesh are made by the generators' own code, byte for byte what data/
// holds; the module comes from made_module.cpp or carried_module.cpp.
#include "generators/made_assets.h"

#include <algorithm>
#include <cstring>

#include "assets/assets.h"
#include "generators/carried.h"
#include "generators/dome_picture.h"
#include "generators/mesh_generator.h"
#include "generators/texture_picture.h"

CORVAXIL_EMBEDDED(plane_a)
CORVAXIL_EMBEDDED(texture_name)
CORVAXIL_EMBEDDED(violet_pal)
CORVAXIL_EMBEDDED(amber_pal)
CORVAXIL_EMBEDDED(emboss_pal)
CORVAXIL_EMBEDDED(object_pal)

namespace assets {
namespace {

constexpr int kPlaneWidth = 320;

template <typename Array, typename Values>
Array Copied(const Values& values) {
  Array out{};
  std::copy_n(values.begin(), std::min(values.size(), out.size()), out.begin());
  return out;
}

const mesh::Mesh& Shell() {
  static const mesh::Mesh shell = mesh::MakeMesh();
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
