// The program's entry: reads the command line, builds the chosen host,
// attaches it as the show's board and runs the show to its end.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/board/console.h"
#include "host/board/options.h"
#include "host/board/play.h"
#include "host/board/stop.h"
#include "host/board/system.h"
#include "host/headless/captures.h"
#include "host/headless/virtual_host.h"
#include "host/realtime/realtime_host.h"
#include "host/sdl/sdl_platform.h"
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
  host::system::PrepareStandardStreams();
  const std::vector<std::string> arguments = host::system::Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  const auto parsed = host::ParseOptions(static_cast<int>(pointers.size()), pointers.data());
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
  if (const auto refusal = host::StartAtRefusal(options)) return Refuse(kUsageStatus, *refusal);
  host::InstallStopSignals();
  output::Trace trace;
  if (!options.trace_path.empty() && !trace.Open(options.trace_path)) {
    return Refuse(kUsageStatus, "cannot write the trace to '" + options.trace_path + "': " + trace.problem());
  }
  const host::ShowWords words{&music::MusicPosition, &music::QuitFlag};

  // Every output is finished before the trace's end line, which then gives
  // the program's status; only a run that succeeded puts its files in place.
  std::optional<host::Captures> captures;
  const auto finish = [&](const host::Ending& ending) {
    int status = ending.status;
    trace.End(ending.tick, status);
    if (!trace.Finish()) {
      std::fprintf(stderr, "corvaxil: the trace could not be written: %s\n", trace.problem().c_str());
      status = WithFault(status);
    }
    if (status == 0 && !((!captures || captures->Commit()) && trace.Commit())) status = kFaultStatus;
    // What was not put in place is removed here: the window host may end
    // the process right after, without the destructors.
    captures.reset();
    trace.Close();
    return status;
  };
  host::Ending ending;
  if (options.headless) {
    captures.emplace(options);
    if (const auto& refusal = captures->refusal()) return Refuse(refusal->status, refusal->message);
    host::VirtualHost board(options, trace, words);
    captures->Attach(board);
    ending = host::PlayShow(board);
    if (ending.status == 0 && !captures->Finish()) ending.status = WithFault(ending.status);
  } else {
    auto platform = host::SdlPlatform::Open(options);
    if (!platform) return kFaultStatus;
    auto board = std::make_unique<host::RealtimeHost>(options, trace, words, *platform);
    // Without a display the real-time host ends the program itself, through finish.
    board->PlayToEnd(ending, [&](int status) {
      ending.status = status;
      return finish(ending);
    });
    board.reset();
    platform.reset();
  }
  return finish(ending);
}
