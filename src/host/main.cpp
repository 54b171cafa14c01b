// The program's entry: reads the command line, builds the chosen host,
// attaches it as the show's board and runs the show to its end.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include "app/show.h"
#include "host/options.h"
#include "host/png_writer.h"
#include "host/sdl_host.h"
#include "host/stop.h"
#include "host/trace.h"
#include "host/virtual_host.h"
#include "music/clock.h"
#include "pc/board.h"

namespace {

constexpr int kUsageStatus = 2;

int Refuse(const std::string& message) {
  std::fprintf(stderr, "corvaxil: %s\n", message.c_str());
  return kUsageStatus;
}

bool IsWritableFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0;
}

// Runs the show on the attached board; every way out ends in ShutDown's
// Terminate, whose status is returned.
int Play(host::HostBoard& board, host::Trace& trace) {
  pc::Attach(&board);
  app::ResetShowState();
  int status = 0;
  try {
    try {
      app::RunShow();
    } catch (const host::StopRequested&) {
      app::ShutDown();
    }
  } catch (const pc::Terminated& end) {
    status = end.status;
  }
  trace.End(board.machine().ticks(), status);
  pc::Attach(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = host::ParseOptions(argc, argv);
  if (const auto* error = std::get_if<host::OptionError>(&parsed)) {
    return Refuse(error->message + " (see --help)");
  }
  const host::Options& options = std::get<host::Options>(parsed);
  if (options.help) {
    std::fputs(host::kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("corvaxil %s\n", CORVAXIL_VERSION);
    return 0;
  }
  if (!options.frames_dir.empty() && !IsWritableFolder(options.frames_dir)) {
    return Refuse("cannot write frames into '" + options.frames_dir + "'");
  }
  host::Trace trace;
  if (!options.trace_path.empty() && !trace.Open(options.trace_path)) {
    return Refuse("cannot write the trace to '" + options.trace_path + "'");
  }
  host::InstallStopSignals();
  const host::ShowWords words{&music::MusicPosition, &music::QuitFlag};

  int status = 0;
  if (options.headless) {
    host::VirtualHost board(options, trace, words);
    bool frames_ok = true;
    if (!options.frames_dir.empty()) {
      board.set_frame_sink([&](std::uint64_t n, const pc::FrameBuffer& frame, const pc::DacPalette& dac) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(n));
        const auto rgb = host::ScreenToRgb(frame, dac);
        frames_ok = host::WritePng(options.frames_dir + name, rgb.data(), pc::kScreenWidth,
                                   pc::kScreenHeight) && frames_ok;
      });
    }
    status = Play(board, trace);
    if (!frames_ok) {
      std::fputs("corvaxil: some frames could not be written\n", stderr);
      status = status == 0 ? 1 : status;
    }
  } else {
    auto board = host::SdlHost::Open(options, trace, words);
    if (!board) return 1;
    status = Play(*board, trace);
  }
  std::fflush(stdout);
  if (!trace.Close()) {
    std::fputs("corvaxil: the trace could not be written\n", stderr);
    return status == 0 ? 1 : status;
  }
  return status;
}
