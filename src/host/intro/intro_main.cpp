// The 64K intro's entry: the show in a window with sound, as `corvaxil`
// plays it without options, with its data made at start. It takes no
// options. To be checked, CORVAXIL_TRACE=FILE ('-' for standard error)
// runs the show on the virtual clock instead, with no window or sound, and
// writes its trace: byte for byte what `corvaxil --headless --trace FILE`
// writes for the same answer at the prompt. (A window's trace follows the
// wall clock, so no two runs of it are alike.)
//
// Unpacked by its shell head into a temporary file, it is handed that
// file's name in CORVAXIL_UNPACKED and removes it before anything else, so
// nothing is left behind however it ends. Only the program's own file goes:
// a name that points anywhere else is left alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "generators/made_assets.h"
#include "host/board/play.h"
#include "host/intro/intro_platform.h"
#include "host/board/stop.h"
#include "host/board/system.h"
#include "host/headless/virtual_host.h"
#include "host/realtime/realtime_host.h"
#include "music/clock.h"
#include "output/trace.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFaultStatus = 1;

bool IsThisProgram(const char* path) {
  struct stat named {};
  struct stat running {};
  return stat(path, &named) == 0 && stat("/proc/self/exe", &running) == 0 && named.st_dev == running.st_dev &&
         named.st_ino == running.st_ino;
}

void RemoveUnpackedFile() {
  if (const char* unpacked = std::getenv("CORVAXIL_UNPACKED")) {
    if (IsThisProgram(unpacked)) unlink(unpacked);
    unsetenv("CORVAXIL_UNPACKED");
  }
}

}  // namespace

int main(int argc, char**) {
  RemoveUnpackedFile();
  host::system::PrepareStandardStreams();
  if (argc > 1) {
    std::fputs("corvaxil-64k: takes no options (CORVAXIL_TRACE=FILE writes the trace)\n", stderr);
    return kUsageStatus;
  }
  host::InstallStopSignals();
  host::Options options;
  if (const char* path = std::getenv("CORVAXIL_TRACE")) options.trace_path = path;
  output::Trace trace;
  if (!options.trace_path.empty() && !trace.Open(options.trace_path)) {
    std::fprintf(stderr, "corvaxil-64k: cannot write the trace to '%s': %s\n", options.trace_path.c_str(),
                 trace.problem().c_str());
    return kUsageStatus;
  }
  assets::MakeAll();
  const host::ShowWords words{&music::MusicPosition, &music::QuitFlag};

  host::Ending ending;
  const auto finish = [&](int status) {
    trace.End(ending.tick, status);
    if (!trace.Finish() || (status == 0 && !trace.Commit())) {
      std::fprintf(stderr, "corvaxil-64k: the trace could not be written: %s\n", trace.problem().c_str());
      if (status == 0) status = kFaultStatus;
    }
    trace.Close();
    return status;
  };
  if (!options.trace_path.empty()) {
    host::VirtualHost board(options, trace, words);
    ending = host::PlayShow(board);
    return finish(ending.status);
  }
  auto platform = host::IntroPlatform::Open();
  if (!platform) return kFaultStatus;
  auto board = std::make_unique<host::RealtimeHost>(options, trace, words, *platform);
  // Without a display the real-time host ends the program itself, through finish.
  board->PlayToEnd(ending, finish);
  board.reset();
  platform.reset();
  return finish(ending.status);
}
