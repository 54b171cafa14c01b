// The program's entry: reads the command line, builds the chosen host,
// attaches it as the show's board and runs the show to its end.
#include <cstdio>
#include <string>
#include <variant>

#include "host/captures.h"
#include "host/options.h"
#include "host/play.h"
#include "host/sdl_host.h"
#include "host/stop.h"
#include "host/virtual_host.h"
#include "music/clock.h"
#include "output/trace.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFaultStatus = 1;

int Refuse(int status, const std::string& message) {
  std::fprintf(stderr, "corvaxil: %s\n", message.c_str());
  return status;
}

// A fault after the show keeps the show's own status if that was one already.
int WithFault(int status) { return status == 0 ? kFaultStatus : status; }

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = host::ParseOptions(argc, argv);
  if (const auto* error = std::get_if<host::OptionError>(&parsed)) {
    return Refuse(kUsageStatus, error->message + " (see --help)");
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
  output::Trace trace;
  if (!options.trace_path.empty() && !trace.Open(options.trace_path)) {
    return Refuse(kUsageStatus, "cannot write the trace to '" + options.trace_path + "'");
  }
  host::InstallStopSignals();
  const host::ShowWords words{&music::MusicPosition, &music::QuitFlag};

  int status = 0;
  if (options.headless) {
    host::Captures captures(options);
    if (const auto& refusal = captures.refusal()) return Refuse(refusal->status, refusal->message);
    host::VirtualHost board(options, trace, words);
    captures.Attach(board);
    status = host::Play(board, trace);
    // Nothing was written; the files half made are dropped.
    if (board.before_start()) {
      return Refuse(kUsageStatus, "the show ended at tick " + std::to_string(board.machine().ticks()) +
                                      ", before the --start-at point");
    }
    if (!captures.Finish()) status = WithFault(status);
  } else {
    auto board = host::SdlHost::Open(options, trace, words);
    if (!board) return kFaultStatus;
    status = board->Run([&] { return host::Play(*board, trace); });
    board.reset();
  }
  std::fflush(stdout);
  if (!trace.Close()) {
    std::fputs("corvaxil: the trace could not be written\n", stderr);
    return WithFault(status);
  }
  return status;
}
