#include "scenes/morph_object.h"

#include "gfx/planes.h"
#include "gfx/sine.h"
#include "music/clock.h"
#include "scenes/textured_triangle.h"

namespace scenes {

MeshWords ObjectMesh;
std::array<std::int32_t, assets::kMeshWords> MorphAccumulators;
std::array<std::int32_t, assets::kMeshWords> MorphSteps;
std::int16_t SpinPhase;
std::int16_t AngleZ;
std::int16_t AngleX;
std::int16_t SlideX;
std::int16_t SlideY;
std::uint16_t MorphCounter;
TransformedVertices Transformed;

namespace {

constexpr int kN = assets::kVertexCount;
constexpr std::int16_t kSpinStep = 10;
constexpr std::int16_t kRockRadius = 70;
constexpr std::int16_t kAngleZCentre = 720;
constexpr std::int16_t kAngleXCentre = 900;
constexpr std::int16_t kAngleY = 645;  // a fixed turn about y
constexpr std::int16_t kSlideStart = 100;
constexpr std::int16_t kSlideStep = 2;
constexpr std::int16_t kZOffset = 0;
constexpr std::int16_t kEyeZ = 2000;
constexpr std::int16_t kImageZ = 5500;
constexpr std::int16_t kModelScale = 64;  // positions and normals are rotated at 64 times scale
constexpr std::int16_t kDepthBias = 120;
constexpr std::int16_t kCentreX = 160;
constexpr std::int16_t kCentreY = 100;

std::int16_t Wrap16(int value) { return static_cast<std::int16_t>(value); }

// A turn's sine and cosine, looked up once for all the frame's vertices.
struct Turn {
  std::int16_t sine, cosine;
};

Turn TurnOf(std::int16_t angle) {
  const auto half_degrees = static_cast<std::uint16_t>(angle);
  return {gfx::SineEntry(half_degrees), gfx::CosineEntry(half_degrees)};
}

// One rotation in a plane: each product truncated on its own, the sums
// taken in 16 bits.
void Rotate(std::int16_t& a, std::int16_t& b, Turn turn, int sign) {
  const std::int16_t ca = gfx::ScaledBy(a, turn.cosine), sa = gfx::ScaledBy(a, turn.sine);
  const std::int16_t cb = gfx::ScaledBy(b, turn.cosine), sb = gfx::ScaledBy(b, turn.sine);
  a = Wrap16(ca - sign * sb);
  b = Wrap16(cb + sign * sa);
}

struct Vector {
  std::int16_t x, y, z;
};

// The frame's three turns: a fixed one about y, then the rocking ones about
// z and x.
struct Orientation {
  Turn about_y, about_z, about_x;
};

Vector RotateVector(Vector p, const Orientation& turns) {
  Rotate(p.x, p.z, turns.about_y, 1);   // about y: X' = cos X - sin Z, Z' = cos Z + sin X
  Rotate(p.x, p.y, turns.about_z, -1);  // about z: X' = cos X + sin Y, Y' = cos Y - sin X
  Rotate(p.y, p.z, turns.about_x, -1);  // about x: Y' = cos Y + sin Z, Z' = cos Z - sin Y
  return p;
}

// Each component has an array of its own, kN long. A value must lie in -512..511, or 64 times it
// wraps in 16 bits.
Vector MeshVector(int first_array, int k) {
  const auto at = [&](int array) { return Wrap16(ObjectMesh[static_cast<std::size_t>(array * kN + k)] * kModelScale); };
  return {at(first_array), at(first_array + 1), at(first_array + 2)};
}

// Central projection through the eye onto the image plane beyond it: the
// picture comes out turned half a turn and enlarged.
std::int16_t Project(std::int16_t centre, std::int16_t coordinate, std::int16_t slide, std::int16_t zz) {
  constexpr std::int16_t kFactor = kEyeZ - kImageZ;
  const auto offset = Wrap16((coordinate >> 6) + slide);
  // A rotated z shifted down by 6 lies in -512..511, so the divisor stays positive. An offset of
  // 40 at zz 0 gives 40 * -3500 / 2000 = -70, which is column 90 from centre 160.
  const std::int32_t scaled = static_cast<std::int32_t>(offset) * kFactor / (kEyeZ - zz);
  return Wrap16(centre + static_cast<std::int16_t>(scaled));
}

void Present() {
  gfx::WaitRetrace();
  gfx::ShowPlane(gfx::PlaneC);
  gfx::CopyPlane(gfx::PlaneD, gfx::PlaneC);
  gfx::ClearPlane(gfx::PlaneE);
}

}  // namespace

void ResetMorphObject() {
  ObjectMesh = assets::MeshVertices();
  MorphAccumulators.fill(0);
  MorphSteps.fill(0);
  SpinPhase = 0;
  AngleZ = 0;
  AngleX = 0;
  SlideX = kSlideStart;
  SlideY = -kSlideStart;
  MorphCounter = 0;
  Transformed = {};
}

void MorphInit() {
  const auto& target = assets::MorphTarget();
  for (std::size_t i = 0; i < ObjectMesh.size(); ++i) {
    MorphAccumulators[i] = static_cast<std::int32_t>(ObjectMesh[i]) * 65536;
    // One ninth of the way. The difference is wrapped to 16 bits so that its 16.16 form fits in
    // 32.
    MorphSteps[i] = static_cast<std::int32_t>(Wrap16(target[i] - ObjectMesh[i])) * 65536 / kMorphStepsToTarget;
  }
}

// Adding and subtracting the same whole steps cancels exactly, so the shape doesn't drift from
// cycle to cycle. The fractions stay in the accumulators; ObjectMesh gets only the upper halves.
void MorphStep(int direction) {
  for (std::size_t i = 0; i < ObjectMesh.size(); ++i) {
    if (direction == 1) {
      MorphAccumulators[i] -= MorphSteps[i];
    } else {
      MorphAccumulators[i] += MorphSteps[i];
    }
    ObjectMesh[i] = static_cast<std::int16_t>(MorphAccumulators[i] >> 16);
  }
}

// Frames 0..7 of a cycle step toward the target, 8..15 back, the rest rest.
void MorphSchedule() {
  if (MorphCounter >= kMorphCycle) MorphCounter = 0;
  if (MorphCounter <= 15) MorphStep((MorphCounter >> 3) & 1);
  ++MorphCounter;
}

void SetRockingAngles() {
  const auto phase = static_cast<std::uint16_t>(SpinPhase);
  AngleZ = Wrap16(kAngleZCentre + gfx::ScaledSin(kRockRadius, phase));
  AngleX = Wrap16(kAngleXCentre + gfx::ScaledCos(kRockRadius, phase));
  SpinPhase = Wrap16(SpinPhase + kSpinStep);
}

// Only SlideX is tested, so SlideY has to mirror it: both start 100 away and reach 0 after 50
// frames. The projection flips signs, so the object comes in from the lower left.
void AdvanceMotion() {
  if (SlideX != 0) {
    SlideX = Wrap16(SlideX - kSlideStep);
    SlideY = Wrap16(SlideY + kSlideStep);
  }
  SetRockingAngles();
}

void TransformVertices() {
  const Orientation turns{TurnOf(kAngleY), TurnOf(AngleZ), TurnOf(AngleX)};
  for (int k = 0; k < kN; ++k) {
    const Vector p = RotateVector(MeshVector(0, k), turns);
    const auto zz = Wrap16((p.z >> 6) + kZOffset);
    Transformed.screen_y[k] = Project(kCentreY, p.y, SlideY, zz);
    Transformed.screen_x[k] = Project(kCentreX, p.x, SlideX, zz);
    Transformed.depth[k] = p.z;
    const Vector n = RotateVector(MeshVector(3, k), turns);
    Transformed.tu[k] = Wrap16(kCentreX + (n.x >> 7));
    Transformed.tv[k] = Wrap16(kCentreY + (n.y >> 7));
  }
}

std::uint8_t FaceDepth(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  // A larger byte is nearer the eye. Three corners at z 10 give 1920 >> 7 = 15, plus 120 is 135.
  const auto sum = Wrap16(Transformed.depth[a] + Transformed.depth[b] + Transformed.depth[c]);
  return static_cast<std::uint8_t>((sum >> 7) + kDepthBias);
}

void DrawFaces() {
  const auto& faces = assets::MeshFaces();
  for (std::size_t f = 0; f < faces.size(); f += 3) {
    const std::uint16_t corners[3] = {faces[f], faces[f + 1], faces[f + 2]};
    TriangleRecord record;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::uint16_t k = corners[i];
      record.screen[i] = {Transformed.screen_x[k], Transformed.screen_y[k]};
      record.texture[i] = {Transformed.tu[k], Transformed.tv[k]};
    }
    DrawTexturedTriangle(record, gfx::PlaneF, FaceDepth(corners[0], corners[1], corners[2]), gfx::PlaneC,
                         gfx::PlaneE);
  }
}

void RunMorphObject() {
  SetRockingAngles();
  gfx::ClearVideo();
  // The first frame is drawn on black; Present puts PlaneD under the later ones.
  gfx::ClearPlane(gfx::PlaneC);
  gfx::ClearPlane(gfx::PlaneE);
  gfx::SetPalette(gfx::ObjectPalette());
  MorphInit();
  // One step in advance: the schedule's eight steps forward then end on the ninth, at the target,
  // and its eight steps back return to this point, one ninth of the way out.
  MorphStep(0);
  for (;;) {
    TransformVertices();
    DrawFaces();
    MorphSchedule();
    music::WaitFrameFlag();
    AdvanceMotion();
    Present();
    if (music::QuitFlag.load() != 0 || music::MusicPosition.load() >= kMorphObjectEnd) return;
  }
}

}  // namespace scenes
