#include "scenes/morph_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "gfx/planes.h"
#include "gfx/sine.h"
#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

constexpr int kN = assets::kVertexCount;

class MorphObject : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetShowState();
    gfx::BuildSineTable();
  }
};

// Nine truncated steps end on the target, or one below it where it rose.
bool ShowsTarget(const scenes::MeshWords& mesh) {
  const auto& start = assets::MeshVertices();
  const auto& target = assets::MorphTarget();
  for (std::size_t i = 0; i < target.size(); ++i) {
    const bool rose = target[i] > start[i];
    if (mesh[i] != target[i] && !(rose && mesh[i] == target[i] - 1)) return false;
  }
  return true;
}

TEST_F(MorphObject, ScheduleReachesTheTargetOnFrameEightAndRestsAtOneNinth) {
  scenes::MorphInit();
  scenes::MorphStep(0);  // the scene's start
  const scenes::MeshWords one_ninth = scenes::ObjectMesh;
  for (int frame = 0; frame <= 65; ++frame) {
    EXPECT_EQ(ShowsTarget(scenes::ObjectMesh), frame == 8) << frame;
    if (frame >= 16 && frame <= 64) {
      EXPECT_EQ(scenes::ObjectMesh, one_ninth) << frame;
    }
    if (frame == 65) {
      EXPECT_NE(scenes::ObjectMesh, one_ninth);
    }
    scenes::MorphSchedule();
  }
}

TEST_F(MorphObject, VertexAtTheOriginProjectsToTheCentreOnceTheSlideEnds) {
  scenes::SlideX = 0;
  scenes::SlideY = 0;
  for (int axis = 0; axis < 3; ++axis) scenes::ObjectMesh[static_cast<std::size_t>(axis * kN)] = 0;
  for (int frame = 0; frame < 80; frame += 7) {
    scenes::SpinPhase = static_cast<std::int16_t>(10 * frame);
    scenes::SetRockingAngles();
    scenes::TransformVertices();
    EXPECT_EQ(scenes::Transformed.screen_x[0], 160) << frame;
    EXPECT_EQ(scenes::Transformed.screen_y[0], 100) << frame;
  }
}

// At the rocking's centre (720 about z, 900 about x) the shell faces the
// viewer: model -y comes nearest, +z goes up the screen, and the fixed turn
// about y shows in both screen axes. The picture is turned half a turn, so
// +x goes left.
TEST_F(MorphObject, TransformAtRestTurnsTheModelToFaceTheViewer) {
  struct Case {
    std::array<std::int16_t, 3> position, normal;
    int screen_x, screen_y, depth, tu, tv;
  };
  const Case cases[] = {
      {{0, -10, 0}, {0, -200, 0}, 160, 100, 640, 160, 100},
      {{0, 0, 10}, {0, 0, 100}, 150, 88, 0, 190, 139},
      {{10, 0, 0}, {100, 0, 0}, 148, 112, 0, 199, 69},
  };
  scenes::SlideX = 0;
  scenes::SlideY = 0;
  scenes::AngleZ = 720;
  scenes::AngleX = 900;
  for (const Case& c : cases) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      scenes::ObjectMesh[axis * kN] = c.position[axis];
      scenes::ObjectMesh[(3 + axis) * kN] = c.normal[axis];
    }
    scenes::TransformVertices();
    const auto& t = scenes::Transformed;
    EXPECT_EQ((std::array<int, 5>{t.screen_x[0], t.screen_y[0], t.depth[0], t.tu[0], t.tv[0]}),
              (std::array<int, 5>{c.screen_x, c.screen_y, c.depth, c.tu, c.tv}))
        << c.position[0] << "," << c.position[1] << "," << c.position[2];
  }
}

// Over a whole cycle of rocking and morphing (lcm of 72 and 64 frames),
// after the slide: faces keep depth bytes that the depth test can tell
// apart from the cleared plane, and the object stays on the screen. The
// reflections stay inside the texture all the while.
TEST_F(MorphObject, DepthBytesStayInRangeAndTheObjectFitsTheScreen) {
  scenes::SetRockingAngles();
  scenes::MorphInit();
  scenes::MorphStep(0);
  const auto& faces = assets::MeshFaces();
  int lowest = 255, highest = 0;
  std::pair<int, int> columns{gfx::kWidth, -1}, rows{gfx::kHeight, -1};
  auto widen = [](std::pair<int, int>& range, const scenes::VertexWords& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    range = {std::min<int>(range.first, *low), std::max<int>(range.second, *high)};
  };
  for (int frame = 0; frame < 50 + 576; ++frame) {
    scenes::TransformVertices();
    widen(columns, scenes::Transformed.tu);
    widen(rows, scenes::Transformed.tv);
    for (std::size_t f = 0; f < faces.size(); f += 3) {
      const int depth = scenes::FaceDepth(faces[f], faces[f + 1], faces[f + 2]);
      lowest = std::min(lowest, depth);
      highest = std::max(highest, depth);
    }
    if (frame >= 50) {
      const auto [left, right] = std::minmax_element(scenes::Transformed.screen_x.begin(), scenes::Transformed.screen_x.end());
      const auto [top, bottom] = std::minmax_element(scenes::Transformed.screen_y.begin(), scenes::Transformed.screen_y.end());
      ASSERT_TRUE(*left >= 0 && *right < gfx::kWidth && *top >= 0 && *bottom < gfx::kHeight)
          << "frame " << frame << ": x " << *left << ".." << *right << ", y " << *top << ".." << *bottom;
    }
    scenes::MorphSchedule();
    scenes::AdvanceMotion();
  }
  EXPECT_GE(lowest, 37);
  EXPECT_LE(highest, 182);
  // Columns 84 to 235 and rows 24 to 175 with the committed mesh.
  EXPECT_TRUE(columns.first >= 0 && columns.second < gfx::kWidth && rows.first >= 0 && rows.second < gfx::kHeight)
      << "tu " << columns.first << ".." << columns.second << ", tv " << rows.first << ".." << rows.second;
}

// The scene on the headless machine: a frame period every second tick, and
// the end position (or Esc) from a chosen tick on.
struct SceneRun {
  int end_tick = 1 << 30;
  int quit_tick = 1 << 30;
  bool slide_in = false;  // from the start offsets rather than in view at once
};

class MorphObjectScene : public ::testing::Test {
 protected:
  void RunScene(const SceneRun& run) {
    static SceneRun current;
    current = run;
    harness_.reset();  // one machine at a time
    harness_.emplace();
    gfx::BuildSineTable();
    gfx::PlaneF.fill(77);   // the texture
    gfx::PlaneD.fill(200);  // the background
    gfx::VideoMemory().fill(5);
    if (!run.slide_in) {
      scenes::SlideX = 0;
      scenes::SlideY = 0;
    }
    harness_->InstallTick([](std::uint64_t tick) {
      ShowHarness::CountFramePeriod(tick);
      if (tick >= static_cast<std::uint64_t>(current.end_tick)) music::MusicPosition = scenes::kMorphObjectEnd;
      if (tick >= static_cast<std::uint64_t>(current.quit_tick)) music::QuitFlag = music::kQuitValue;
    });
    scenes::RunMorphObject();
  }

  std::optional<ShowHarness> harness_;
};

std::set<int> Values(const gfx::Plane& plane) { return {plane.begin(), plane.end()}; }

TEST_F(MorphObjectScene, FirstFrameShowsTheObjectOnBlackLaterOnesOverTheBackground) {
  RunScene({.end_tick = 2});
  EXPECT_EQ(scenes::MorphCounter, 1);
  EXPECT_EQ(Values(gfx::VideoMemory()), (std::set<int>{0, 77}));
  EXPECT_EQ(gfx::PlaneC, gfx::PlaneD);  // ready for the next frame

  RunScene({.end_tick = 4});
  EXPECT_EQ(scenes::MorphCounter, 2);
  EXPECT_EQ(Values(gfx::VideoMemory()), (std::set<int>{77, 200}));
}

TEST_F(MorphObjectScene, ShowsTheTargetOnFrameEightAndHasSlidInAfterFifty) {
  RunScene({.end_tick = 2 * 8});
  EXPECT_EQ(scenes::MorphCounter, 8);
  EXPECT_TRUE(ShowsTarget(scenes::ObjectMesh));

  RunScene({.end_tick = 2 * 10, .slide_in = true});
  EXPECT_EQ(scenes::SlideX, 80);
  EXPECT_EQ(scenes::SlideY, -80);
  RunScene({.end_tick = 2 * 55, .slide_in = true});
  EXPECT_EQ(scenes::SlideX, 0);
  EXPECT_EQ(scenes::SlideY, 0);
}

TEST_F(MorphObjectScene, EscEndsTheSceneAfterTheCurrentFrameIsPresented) {
  RunScene({.quit_tick = 5});
  EXPECT_EQ(scenes::MorphCounter, 3);  // frames ended on ticks 2, 4 and 6
  EXPECT_TRUE(Values(gfx::VideoMemory()).contains(77));
}

}  // namespace
