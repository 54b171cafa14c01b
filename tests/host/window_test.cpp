// The window host end to end, in a private X server with SDL's x11 video
// and disk audio drivers: what the window shows is what the headless host
// renders for the same retrace, and every way of ending the show (Esc, a
// signal, closing the window) takes the show's exit path.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "app/show.h"
#include "assets/texts.h"
#include "host/headless/virtual_host.h"
#include "picture/picture_layout.h"
#include "music/clock.h"
#include "picture/dac_levels.h"
#include "output/trace.h"
#include "pc/board.h"
#include "support/png_reader.h"
#include "support/process.h"

namespace {

using host_tests::Child;
using host_tests::Finished;
using host_tests::ScratchFolder;
using Rgb = std::vector<std::uint8_t>;

constexpr int kWindowWidth = 640;  // --scale 2
constexpr int kWindowHeight = 480;
constexpr std::size_t kReferenceFrames = 280;  // four seconds of retraces
// F12 lands later than the grabs, the more so on a busy machine: the
// screenshot is looked up among a minute of retraces, by a hash of its picture.
constexpr std::size_t kScreenshotFrames = 4200;
const std::string kTitle = "CoRVaXiL";
const std::string kSender = std::string(CORVAXIL_BINARY_DIR) + "/tests/host/x_window_send";

struct Reference {
  std::vector<Rgb> frames;
  std::vector<std::uint32_t> crcs;
  std::set<std::size_t> picture_hashes;  // of the first kScreenshotFrames
};

std::size_t PictureHash(const Rgb& rgb) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(rgb.data()), rgb.size()));
}

// The first retraces of the show on the virtual clock, in this process.
Reference RenderHeadless() {
  struct Enough {};
  host::Options options;
  options.headless = true;
  options.port_digit = '1';
  output::Trace trace;
  host::VirtualHost board(options, trace, {&music::MusicPosition, &music::QuitFlag});
  Reference reference;
  board.set_frame_sink([&](const pc::Retrace& r) {
    Rgb rgb = picture::ScreenToRgb(r.frame, r.dac);
    reference.picture_hashes.insert(PictureHash(rgb));
    if (reference.frames.size() < kReferenceFrames) {
      reference.frames.push_back(std::move(rgb));
      reference.crcs.push_back(output::ScreenCrc(r.frame, r.dac));
    }
    if (r.index + 1 == kScreenshotFrames) throw Enough{};
  });
  pc::Attach(&board);
  app::ResetShowState();
  try {
    app::RunShow();
  } catch (const Enough&) {
  } catch (const pc::Terminated&) {
  }
  pc::Attach(nullptr);
  return reference;
}

// A window grab brought back to 320x200: the centre of each pixel's block.
Rgb Unscale(const std::uint8_t* grab) {
  Rgb rgb(pc::kFrameBytes * 3);
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    const int gy = static_cast<int>((y + 0.5) * kWindowHeight / pc::kScreenHeight);
    for (int x = 0; x < pc::kScreenWidth; ++x) {
      const int gx = x * kWindowWidth / pc::kScreenWidth;
      std::memcpy(&rgb[static_cast<std::size_t>(y * pc::kScreenWidth + x) * 3],
                  grab + static_cast<std::size_t>(gy * kWindowWidth + gx) * 3, 3);
    }
  }
  return rgb;
}

// Equal but for the rounding of linear filtering.
bool SamePicture(const Rgb& a, const Rgb& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::abs(a[i] - b[i]) > 3) return false;
  }
  return true;
}

// An F12 screenshot (1600x1200, each pixel a 5x6 block) back at 320x200:
// each block's first pixel.
Rgb ReadScreenshot(const std::string& path) {
  const host_tests::RgbPicture shot = host_tests::ReadPngAsRgb(host_tests::ReadFile(path));
  EXPECT_EQ(shot.width, 1600);
  EXPECT_EQ(shot.height, 1200);
  if (shot.width != 1600 || shot.height != 1200) return {};
  Rgb rgb;
  for (int y = 0; y < 1200; y += 6) {
    for (int x = 0; x < 1600; x += 5) {
      const auto* pixel = &shot.rgb[static_cast<std::size_t>(y * 1600 + x) * 3];
      rgb.insert(rgb.end(), pixel, pixel + 3);
    }
  }
  return rgb;
}

std::map<std::uint64_t, std::uint32_t> TraceCrcs(const std::string& trace) {
  std::map<std::uint64_t, std::uint32_t> crcs;
  for (const auto& frame : host_tests::TraceLines(trace, "frame")) {
    std::size_t crc_at = 0;  // the value is the retrace's number, a tab and the CRC
    const std::uint64_t retrace = std::stoull(frame.value, &crc_at);
    crcs[retrace] = static_cast<std::uint32_t>(std::stoul(frame.value.substr(crc_at), nullptr, 16));
  }
  return crcs;
}

// A trace's lines.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::vector<std::string> WindowEnv(const host_tests::VirtualDisplay& display, const ScratchFolder& folder) {
  return {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
          "SDL_DISKAUDIOFILE=" + (folder / "audio.raw")};
}

class WindowHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ok()) GTEST_SKIP() << "Xvfb is not installed";
  }
  host_tests::VirtualDisplay display_{kWindowWidth, kWindowHeight};
  ScratchFolder folder_;
};

TEST_F(WindowHost, ShowsTheHeadlessFramesAndEscEndsTheShow) {
  ASSERT_TRUE(host_tests::IsOnPath("ffmpeg"));
  const Reference reference = RenderHeadless();
  ASSERT_EQ(reference.frames.size(), kReferenceFrames);

  // Grab the screen from before the window opens until well into the show.
  Finished grabbed;
  std::thread grabber([&] {
    grabbed = host_tests::RunToEnd("/usr/bin/env",
                                   {"ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-framerate", "30", "-video_size",
                                    std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight), "-i",
                                    display_.name(), "-t", "3", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Child show(host_tests::kProgram, {"--port", "1", "--scale", "2", "--stats", "--trace", folder_ / "trace.txt"},
             {.env = WindowEnv(display_, folder_), .terminal = false, .folder = folder_.path()});
  grabber.join();
  // F12 saves the picture on show into the working folder.
  EXPECT_EQ(host_tests::RunToEnd(kSender, {display_.name(), kTitle, "key", "F12"}).status, 0);
  std::string screenshot;
  EXPECT_TRUE(host_tests::WaitUntil(
      [&] {
        for (const auto& name : folder_.Names()) {
          if (name.starts_with("corvaxil-") && name.ends_with(".png")) screenshot = name;
        }
        return !screenshot.empty();
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(host_tests::RunToEnd(kSender, {display_.name(), kTitle, "key", "Escape"}).status, 0);
  const Finished run = show.Wait();

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with(assets::kPortPrompt)) << run.out;
  EXPECT_TRUE(run.out.ends_with(assets::kEndText)) << run.out;
  // Nothing on standard error but what --stats asked for.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("frames shown"), std::string::npos) << run.err;

  const auto shown = TraceCrcs(host_tests::ReadFile(folder_ / "trace.txt"));
  const std::size_t grab_bytes = static_cast<std::size_t>(kWindowWidth * kWindowHeight * 3);
  ASSERT_GT(grabbed.out.size(), 30 * grab_bytes);
  int pictures = 0;
  int same_retrace = 0;
  for (std::size_t at = 0; at + grab_bytes <= grabbed.out.size(); at += grab_bytes) {
    const Rgb picture = Unscale(reinterpret_cast<const std::uint8_t*>(grabbed.out.data() + at));
    if (std::all_of(picture.begin(), picture.end(), [](std::uint8_t v) { return v == 0; })) continue;
    ++pictures;
    bool found = false;
    for (std::size_t n = 0; n < reference.frames.size(); ++n) {
      if (!SamePicture(picture, reference.frames[n])) continue;
      found = true;
      if (shown.count(n) != 0 && shown.at(n) == reference.crcs[n]) ++same_retrace;
    }
    EXPECT_TRUE(found) << "grab " << at / grab_bytes << " is no frame the show renders";
  }
  EXPECT_GT(pictures, 0) << "the window never showed a picture";
  EXPECT_GT(same_retrace, 0) << "no grab matched the headless frame of its retrace";

  if (!screenshot.empty()) {
    const Rgb shot = ReadScreenshot(folder_ / screenshot);
    EXPECT_EQ(reference.picture_hashes.count(PictureHash(shot)), 1u) << "the screenshot is no frame the show renders";
  }

  const std::string audio = host_tests::ReadFile(folder_ / "audio.raw");
  const auto* samples = reinterpret_cast<const std::int16_t*>(audio.data());
  const std::size_t loud = static_cast<std::size_t>(
      std::count_if(samples, samples + audio.size() / 2, [](std::int16_t s) { return std::abs(s) > 64; }));
  EXPECT_GT(loud, audio.size() / 200) << "the sound device got silence";
}

// How long a step may wait for the program while it runs: far beyond what
// any load makes of it, only there to end a program that hangs. A program
// that ends first ends the wait at once.
constexpr auto kPatience = std::chrono::minutes(2);

// Waits for ready() while the program runs; says which wait failed, and how.
::testing::AssertionResult Awaits(const Child& show, const std::string& what, const std::function<bool()>& ready) {
  host_tests::WaitUntil([&] { return ready() || !show.Running(); }, kPatience);
  if (ready()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited for " << what << ", but "
                                       << (show.Running() ? "the program still runs without it" : "the program ended");
}

// A show stopped mid-way, or at the port prompt, ends as the show ends:
// status 0, the end text, the trace's end, and the terminal as it was. (A
// stop at each moment of the show is tested on the virtual host.)
TEST_F(WindowHost, StoppingMidShowTakesTheShowsExitPathAndRestoresTheTerminal) {
  enum class Stop { kSigterm, kSigint, kCloseWindow, kSigtermAtPrompt };
  const char* const names[] = {"SIGTERM mid-show", "SIGINT mid-show", "closing the window", "SIGTERM at the prompt"};
  for (const Stop stop : {Stop::kSigterm, Stop::kSigint, Stop::kCloseWindow, Stop::kSigtermAtPrompt}) {
    const std::string which = names[static_cast<int>(stop)];
    const std::string trace = folder_ / "trace.txt";
    std::remove(trace.c_str());
    Child show(host_tests::kProgram, {"--scale", "1", "--trace", trace},
               {.env = WindowEnv(display_, folder_), .terminal = true, .folder = ""});
    // At the prompt (its first line: the terminal turns its line ends into "\r\r\n").
    const std::string prompt_line(assets::kPortPrompt.substr(0, assets::kPortPrompt.find('\r')));
    ASSERT_TRUE(show.WaitForOutput(prompt_line, kPatience)) << which << ": the port prompt never came";
    if (stop == Stop::kSigtermAtPrompt) {
      show.Signal(SIGTERM);
    } else {
      show.Type("1");
      // Mid-show: the window has shown a good many frames (the trace is
      // written as it goes, so it is read through the temporary file).
      ASSERT_TRUE(Awaits(show, "the trace's 61st frame", [&] {
        return host_tests::WaitForTraceLines(trace, "frame", 61, std::chrono::milliseconds(0));
      })) << which;
      if (stop == Stop::kCloseWindow) {
        EXPECT_EQ(host_tests::RunToEnd(kSender, {display_.name(), kTitle, "close"}).status, 0) << which;
      } else {
        show.Signal(stop == Stop::kSigint ? SIGINT : SIGTERM);
      }
    }
    termios after{};
    const int terminal = show.terminal();
    const Finished run = show.Wait();
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_EQ(run.status, 0) << which << run.err;
    EXPECT_TRUE(run.err.empty()) << which << run.err;
    EXPECT_NE(run.out.find("CoRVaXiL\r\r\n"), std::string::npos) << which << run.out;
    EXPECT_TRUE(run.out.ends_with("       PoNDaKE 97")) << which << run.out;
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << which;
    const std::string written = host_tests::ReadFile(trace);
    const auto ends = host_tests::TraceLines(written, "end");
    ASSERT_EQ(ends.size(), 1u) << which;
    EXPECT_EQ(ends[0].value, "0") << which;
    EXPECT_TRUE(host_tests::TraceLines(written, "quit").empty()) << which << ": a stop is no Esc";
  }
}

// The X server dying mid-show ends the program through the same exit path,
// as a fault: status 1 and one line, the end text, the terminal as it was,
// and no trace left behind, neither its temporary nor a file in place.
TEST_F(WindowHost, AnXServerThatDiesEndsTheShowThroughItsExitPath) {
  const std::string trace = folder_ / "trace.txt";
  Child show(host_tests::kProgram, {"--port", "1", "--scale", "1", "--trace", trace},
             {.env = WindowEnv(display_, folder_), .terminal = true, .folder = ""});
  ASSERT_TRUE(host_tests::WaitForTraceLines(trace, "frame", 61, std::chrono::seconds(20)));
  display_.Kill();
  termios after{};
  const int terminal = show.terminal();
  const Finished run = show.Wait();
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "corvaxil: the display was lost\n");
  EXPECT_EQ(run.out.substr(run.out.size() - 17), "       PoNDaKE 97") << run.out;
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  for (const std::string& name : folder_.Names()) EXPECT_EQ(name.rfind("trace.txt", 0), std::string::npos) << name;
}

// OpenGL on the processor (asked for by name here; SDL's default picks it
// on a machine with a GPU device but a software OpenGL) is never loaded:
// the surface presenter draws, and no OpenGL library is mapped.
TEST_F(WindowHost, TheSurfacePresenterLeavesOpenGlUnloaded) {
  const std::string trace = folder_ / "trace.txt";
  std::vector<std::string> env = WindowEnv(display_, folder_);
  env.push_back("SDL_RENDER_DRIVER=opengl");
  Child show(host_tests::kProgram, {"--port", "1", "--scale", "1", "--stats", "--trace", trace},
             {.env = env, .terminal = false, .folder = ""});
  ASSERT_TRUE(Awaits(show, "the trace's 61st frame", [&] {
    return host_tests::WaitForTraceLines(trace, "frame", 61, std::chrono::milliseconds(0));
  }));
  const std::string maps = host_tests::ReadFile("/proc/" + std::to_string(show.pid()) + "/maps");
  for (const char* library : {"libGL", "libLLVM", "_dri.so"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
  }
  show.Signal(SIGTERM);
  const Finished run = show.Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("surface presenter"), std::string::npos) << run.err;
}

// The window as x_window_send grabs it: where it is, its size, its pixels.
struct Grab {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  Rgb pixels;
};

std::optional<Grab> GrabWindow(const std::string& display) {
  const Finished run = host_tests::RunToEnd(kSender, {display, kTitle, "grab"});
  const std::size_t line_end = run.out.find('\n');
  if (run.status != 0 || line_end == std::string::npos) return std::nullopt;
  Grab grab;
  std::istringstream(run.out.substr(0, line_end)) >> grab.x >> grab.y >> grab.width >> grab.height;
  grab.pixels.assign(run.out.begin() + static_cast<std::ptrdiff_t>(line_end + 1), run.out.end());
  if (grab.pixels.size() != static_cast<std::size_t>(grab.width * grab.height * 3)) return std::nullopt;
  return grab;
}

// Whether the window shows the whole picture laid out for the size it
// really has: every window pixel that the layout gives one source pixel
// alone is that pixel of the source.
bool ShowsThePicture(const Grab& grab, const Rgb& source) {
  const picture::PictureLayout layout = picture::LayOutPicture(grab.width, grab.height);
  const picture::Rect& r = layout.picture;
  const auto columns = picture::AxisTaps(pc::kScreenWidth, layout.prescale_width, r.width);
  const auto rows = picture::AxisTaps(pc::kScreenHeight, layout.prescale_height, r.height);
  for (int y = 0; y < r.height; ++y) {
    const picture::Tap& row = rows[static_cast<std::size_t>(y)];
    if (row.weight != 0) continue;
    for (int x = 0; x < r.width; ++x) {
      const picture::Tap& column = columns[static_cast<std::size_t>(x)];
      if (column.weight != 0) continue;
      const std::uint8_t* shown = &grab.pixels[static_cast<std::size_t>(((r.y + y) * grab.width + r.x + x) * 3)];
      const std::uint8_t* wanted = &source[static_cast<std::size_t>((row.first * pc::kScreenWidth + column.first) * 3)];
      if (!std::equal(shown, shown + 3, wanted)) return false;
    }
  }
  return true;
}

// Full screen with no window manager (an X server alone, as here): F11
// lays the window over the screen and puts it back, --fullscreen starts it
// so, and each time the picture fills the window it really has.
TEST_F(WindowHost, FullScreenWithoutAWindowManagerFitsThePictureToTheWindow) {
  ASSERT_TRUE(host_tests::IsOnPath("ffmpeg"));
  for (const bool from_start : {false, true}) {
    const std::string which = from_start ? "--fullscreen" : "windowed at start";
    ScratchFolder folder;  // the screenshot is saved in the working folder
    std::vector<std::string> args = {"--port", "1", "--scale", "1", "--trace", folder / "trace.txt"};
    if (from_start) args.push_back("--fullscreen");
    Child show(host_tests::kProgram, args, {.env = WindowEnv(display_, folder), .terminal = false, .folder = folder.path()});
    auto send = [&](const char* what, const char* key) {
      return host_tests::RunToEnd(kSender, {display_.name(), kTitle, what, key}).status;
    };
    ASSERT_TRUE(Awaits(show, "the trace's 61st frame", [&] {
      return host_tests::WaitForTraceLines(folder / "trace.txt", "frame", 61, std::chrono::milliseconds(0));
    })) << which;
    // Paused, the picture holds; the screenshot is that picture.
    EXPECT_EQ(send("tap", "space"), 0);
    ASSERT_TRUE(Awaits(show, "the title to say paused", [&] {
      return host_tests::RunToEnd(kSender, {display_.name(), kTitle, "name"}).out.find("paused") != std::string::npos;
    })) << which;
    EXPECT_EQ(send("tap", "F12"), 0);
    std::string screenshot;
    ASSERT_TRUE(Awaits(show, "the screenshot", [&] {
      for (const auto& name : folder.Names()) {
        if (name.starts_with("corvaxil-") && name.ends_with(".png")) screenshot = name;
      }
      return !screenshot.empty();
    })) << which;
    const Rgb source = ReadScreenshot(folder / screenshot);
    ASSERT_EQ(source.size(), pc::kFrameBytes * 3);

    bool full = from_start;
    for (int toggles = 0; toggles <= 2; ++toggles) {
      if (toggles > 0) {
        EXPECT_EQ(send("tap", "F11"), 0);
        full = !full;
      }
      const std::string state = which + (full ? ", in full screen" : ", in a window") + " after " +
                                std::to_string(toggles) + " F11";
      std::optional<Grab> grab;
      EXPECT_TRUE(Awaits(show, state + ": the window " + (full ? "over the whole screen" : "of 320x240") +
                                   " showing the whole picture",
                         [&] {
                           grab = GrabWindow(display_.name());
                           const bool placed = full ? grab && grab->x == 0 && grab->y == 0 && grab->width == kWindowWidth &&
                                                          grab->height == kWindowHeight
                                                    : grab && grab->width == 320 && grab->height == 240;
                           return placed && ShowsThePicture(*grab, source);
                         }))
          << (grab ? std::to_string(grab->width) + "x" + std::to_string(grab->height) + " at " +
                         std::to_string(grab->x) + "," + std::to_string(grab->y)
                   : std::string("no grab"));
    }
    EXPECT_EQ(send("tap", "Escape"), 0);
    const Finished run = show.Wait();
    EXPECT_EQ(run.status, 0) << which << run.err;
  }
}

// The host's own keys: Right seeks ten seconds on, Space pauses (the
// title says so, the show stands still) and resumes, and an Esc whose
// press and release come at once, as a tool sends it, still ends the show.
TEST_F(WindowHost, SeeksPausesAndLosesNoTappedEsc) {
  const std::string trace = folder_ / "trace.txt";
  Child show(host_tests::kProgram, {"--port", "1", "--scale", "1", "--trace", trace},
             {.env = WindowEnv(display_, folder_), .terminal = false, .folder = folder_.path()});
  auto lines = [&] {
    for (const auto& name : folder_.Names()) {
      if (name.rfind("trace.txt.part", 0) == 0) return LinesOf(host_tests::ReadFile(folder_ / name));
    }
    return std::vector<std::string>{};
  };
  auto last_tick = [&] {
    const auto all = lines();
    return all.empty() ? 0ull : std::stoull(all.back().substr(0, all.back().find('\t')));
  };
  auto send = [&](const char* what, const char* key) {
    return host_tests::RunToEnd(kSender, {display_.name(), kTitle, what, key}).status;
  };
  ASSERT_TRUE(host_tests::WaitUntil([&] { return last_tick() > 50; }, std::chrono::seconds(10)));
  const std::uint64_t before = last_tick();
  EXPECT_EQ(send("tap", "Right"), 0);
  EXPECT_TRUE(host_tests::WaitUntil([&] { return last_tick() >= before + 500; }, std::chrono::seconds(10)))
      << "the seek did not arrive: tick " << last_tick();

  EXPECT_EQ(send("tap", "space"), 0);
  std::string title;
  EXPECT_TRUE(host_tests::WaitUntil(
      [&] {
        title = host_tests::RunToEnd(kSender, {display_.name(), kTitle, "name"}).out;
        return title.find("paused") != std::string::npos;
      },
      std::chrono::seconds(10)))
      << title;
  const std::size_t paused_lines = lines().size();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(lines().size(), paused_lines) << "the show went on while paused";
  EXPECT_EQ(send("tap", "space"), 0);
  EXPECT_TRUE(host_tests::WaitUntil([&] { return lines().size() > paused_lines; }, std::chrono::seconds(10)));

  EXPECT_EQ(send("tap", "Escape"), 0);
  const Finished run = show.Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.ends_with(assets::kEndText));
  EXPECT_FALSE(host_tests::TraceLines(host_tests::ReadFile(trace), "quit").empty());
}

}  // namespace
