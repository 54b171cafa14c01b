// The morph object: the environment-mapped mesh that slides in, rocks about
// two axes and every 64 frames morphs toward its second shape and back.
#pragma once

#include <array>
#include <cstdint>

#include "assets/assets.h"

namespace scenes {

inline constexpr std::uint16_t kMorphObjectEnd = 4671;
inline constexpr int kMorphStepsToTarget = 9;
inline constexpr int kMorphCycle = 64;

// The vertex set as the morph has shaped it: x, y, z, nx, ny, nz arrays.
using MeshWords = std::array<std::int16_t, assets::kMeshWords>;
extern MeshWords ObjectMesh;
extern std::array<std::int32_t, assets::kMeshWords> MorphAccumulators;  // 16.16
extern std::array<std::int32_t, assets::kMeshWords> MorphSteps;         // 16.16

extern std::int16_t SpinPhase;  // half degrees, +10 a frame
extern std::int16_t AngleZ;     // rocking about z: 720 + 70 sin(SpinPhase)
extern std::int16_t AngleX;     // rocking about x: 900 + 70 cos(SpinPhase)
extern std::int16_t SlideX;
extern std::int16_t SlideY;
extern std::uint16_t MorphCounter;

// Per-frame vertex tables filled by TransformVertices.
using VertexWords = std::array<std::int16_t, assets::kVertexCount>;
struct TransformedVertices {
  VertexWords screen_x, screen_y;
  VertexWords depth;  // rotated z at 64 times model scale
  VertexWords tu, tv;
};
extern TransformedVertices Transformed;

void ResetMorphObject();

void RunMorphObject();
void MorphInit();
// Direction 1 steps back toward the starting shape, anything else toward
// the target.
void MorphStep(int direction);
// One frame of the 64-frame morph schedule.
void MorphSchedule();
// AngleZ and AngleX from SpinPhase, then SpinPhase moves on.
void SetRockingAngles();
// Between two frames: the slide toward the centre and the next angles.
void AdvanceMotion();
void TransformVertices();
// The depth byte of a face from its three transformed vertices.
std::uint8_t FaceDepth(std::uint16_t a, std::uint16_t b, std::uint16_t c);
void DrawFaces();

}  // namespace scenes
