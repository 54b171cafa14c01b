// --start-at on the headless host: the trace, the sound and the frames of
// a run that starts late are exactly the unbroken run's from that point.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/show.h"
#include "show_runs.h"
#include "support/process.h"

namespace {

using host_tests::ScratchFolder;

// The whole file past its 44-byte WAV header.
std::string Samples(const std::string& wav) { return wav.size() < 44 ? "" : wav.substr(44); }

// One unbroken run is the reference. Every late start must reproduce its tail, both in the trace
// and in the samples.
TEST(StartAt, TraceSoundAndFramesAreTheUnbrokenRunsFromThatPointOn) {
  ScratchFolder whole_folder;
  const quality::ShowRun whole = quality::RunHeadless(host_tests::kProgram, {"--wav", whole_folder / "show.wav"},
                                                      whole_folder.path());
  ASSERT_EQ(whole.status, 0) << whole.err;
  const auto events = host_tests::TraceLines(whole.trace);
  const std::string whole_sound = Samples(host_tests::ReadFile(whole_folder / "show.wav"));

  // The sequencer's list of names is the one the show marks itself with.
  std::set<std::string> entered;
  for (const auto& e : events) {
    if (e.kind == "enter") entered.insert(e.value);
  }
  EXPECT_EQ(entered, std::set<std::string>(std::begin(app::kSceneNames), std::end(app::kSceneNames)));

  struct Case {
    std::string at;
    std::string first_line;  // where the late trace must begin
  };
  std::vector<Case> cases;
  for (const std::string_view name : app::kSceneNames) {
    // A scene name stands for the first entry into it. RunLightTunnel, for one, is entered more
    // than once, and the late trace has to begin at the earliest of those lines.
    const auto first = std::find_if(events.begin(), events.end(),
                                    [&](const auto& e) { return e.kind == "enter" && e.value == name; });
    cases.push_back({std::string(name), first->line});
  }
  // 60 s: tick 3001 is the first at or after it (tick 3000 falls at 59.998 s).
  auto first_from_tick = [&](std::uint64_t tick) {
    return std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.tick >= tick; })->line;
  };
  cases.push_back({"60", first_from_tick(3001)});
  // A tick lasts about 19.9993 ms (59.998 s / 3000). 125.5 s lies between tick 6275 at about
  // 125.496 s and tick 6276 at about 125.516 s, so the later one is the start.
  cases.push_back({"2:05.5", first_from_tick(6276)});
  // Tick 1 falls just short of 0.02 s, at about 0.019999 s, so the start moves on to tick 2.
  cases.push_back({"0.02", first_from_tick(2)});

  // Both vectors get their full size before the threads start, so each call touches only its own
  // folder and its own result. The folders have to live until the sounds are read back below.
  std::vector<ScratchFolder> folders(cases.size());
  std::vector<quality::ShowRun> runs(cases.size());
  quality::ForEachInParallel(cases.size(), [&](std::size_t i) {
    runs[i] = quality::RunHeadless(host_tests::kProgram, {"--start-at", cases[i].at, "--wav", folders[i] / "show.wav"},
                                   folders[i].path());
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& run = runs[i];
    ASSERT_EQ(run.status, 0) << cases[i].at << run.err;
    EXPECT_EQ(run.out, whole.out) << cases[i].at;  // the terminal's text is the whole show's
    // The added newline makes the whole first line match, not just a line that begins with the
    // same characters.
    EXPECT_TRUE(run.trace.starts_with(cases[i].first_line + "\n")) << cases[i].at << ": " << run.trace.substr(0, 80);
    // A tail alone could start too late and still match, and the first line alone says nothing of
    // the rest. The two checks together fix both where the trace starts and what follows.
    EXPECT_TRUE(whole.trace.ends_with(run.trace)) << cases[i].at;
    const std::string sound = Samples(host_tests::ReadFile(folders[i] / "show.wav"));
    // The empty string is a tail of any sound, so without this check a run that wrote no samples
    // would pass the next one.
    EXPECT_GT(sound.size(), 0u) << cases[i].at;
    EXPECT_TRUE(whole_sound.ends_with(sound)) << cases[i].at;
  }
}

// The first frame of this run is far into the show. Its picture must carry the number that the
// trace gives it, not start again from the beginning.
TEST(StartAt, FramesKeepTheWholeShowsNumbers) {
  ScratchFolder folder;
  const quality::ShowRun run = quality::RunHeadless(
      host_tests::kProgram, {"--start-at", "RunMorphObject", "--frames", folder.path(), "--frames-to", "2810"},
      folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names = folder.Names();
  // The run's trace, stdout and stderr files lie in the same folder as the pictures.
  std::erase_if(names, [](const std::string& name) { return !name.ends_with(".png"); });
  const auto frames = [&] {
    std::vector<std::string> numbered;
    for (const auto& e : host_tests::TraceLines(run.trace)) {
      // The trace may go on after the last picture, so frames past the --frames-to tick are left
      // out. Tick 2810 itself still counts.
      if (e.kind != "frame" || e.tick > 2810) continue;
      char name[32];
      // The frame number is the part of the value before the tab. Padded to six digits, frame 1234
      // gives 001234.png, and name order is number order.
      std::snprintf(name, sizeof name, "%06llu.png", std::stoull(e.value.substr(0, e.value.find('\t'))));
      numbered.push_back(name);
    }
    return numbered;
  }();
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(names, frames);
}

TEST(StartAt, ABadValueStopsBeforeAnythingStarts) {
  for (const char* bad : {"", "-1", "1:60", "1:5", "abc", "RunNothing", "15:00.001", "3.1415", ".5", "1:"}) {
    const host_tests::Finished run =
        host_tests::RunToEnd(host_tests::kProgram, {"--headless", "--port", "1", "--start-at", bad});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_TRUE(run.out.empty()) << bad;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << bad << run.err;
  }
  // Past the show's end (its last tick, 7129, is at 2:22.576): nothing starts, no file is left behind.
  for (const char* late_point : {"2:22.577", "2:30", "10:00"}) {
    ScratchFolder folder;
    const quality::ShowRun late = quality::RunHeadless(
        host_tests::kProgram, {"--start-at", late_point, "--wav", folder / "show.wav"}, folder.path());
    EXPECT_EQ(late.status, 2) << late_point;
    EXPECT_NE(late.err.find("past the show's end at 2:22.5"), std::string::npos) << late.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "show.wav")) << late_point;
    EXPECT_FALSE(std::filesystem::exists(folder / "trace.txt")) << late_point;
  }
}

// The other side of that limit, and a point cut off by Esc: the show ends as
// it does without a start point, its trace whole to its end line.
TEST(StartAt, APointReachedAtTheLastTickOrCutOffByEscEndsWithTheEndLine) {
  struct Case {
    std::vector<std::string> options;
    const char* last_line;
  };
  const Case cases[] = {
      {{"--start-at", "2:22.576"}, "7129\tend\t0\n"},
      {{"--start-at", "RunGreetingsDissolve", "--esc-at-tick", "100"}, "\tend\t0\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const quality::ShowRun run = quality::RunHeadless(host_tests::kProgram, c.options, folder.path());
    EXPECT_EQ(run.status, 0) << c.options[1] << run.err;
    EXPECT_TRUE(run.trace.ends_with(c.last_line)) << c.options[1] << run.trace;
  }
}

}  // namespace
