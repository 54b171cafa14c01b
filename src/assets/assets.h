// The data the program carries: pictures, palettes, the module and the mesh,
// linked in from the files under data/.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace assets {

inline constexpr int kPlaneBytes = 64000;
inline constexpr int kPaletteBytes = 768;
inline constexpr int kModuleArea = 28672;
inline constexpr int kFaceCount = 790;
inline constexpr int kVertexCount = 470;
inline constexpr int kMeshWords = 6 * kVertexCount;  // x, y, z, nx, ny, nz arrays

using PlaneBytes = std::array<std::uint8_t, kPlaneBytes>;
using PaletteBytes = std::array<std::uint8_t, kPaletteBytes>;

// Plane contents at start.
const PlaneBytes& PlaneAStart();  // glyph sheet and title logo
const PlaneBytes& PlaneBStart();  // texture picture
const PlaneBytes& PlaneFStart();  // upper half of the dome picture

const PaletteBytes& VioletPalette();
const PaletteBytes& AmberPalette();
const PaletteBytes& EmbossPalette();
const PaletteBytes& ObjectPalette();

// The module file image in its 28,672-byte area (zero after the file).
const std::array<std::uint8_t, kModuleArea>& MusicModule();

// Faces: three vertex numbers each. Vertices and target: six arrays of 470.
const std::array<std::uint16_t, 3 * kFaceCount>& MeshFaces();
const std::array<std::int16_t, kMeshWords>& MeshVertices();
const std::array<std::int16_t, kMeshWords>& MorphTarget();

}  // namespace assets
