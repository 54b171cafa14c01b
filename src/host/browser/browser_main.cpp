// The page's program. The options come from the page's address: page.js
// turns ?port=D, ?trace, ?esc-at-tick=N, ?start-at=T and ?fast into
// --port D, --trace -, --esc-at-tick N, --start-at T and --headless, and
// refuses anything else. The trace goes
// to standard output, which is the browser's console.log, a line a call.
#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#ifdef CORVAXIL_MADE_ASSETS
#include "generators/made_assets.h"
#endif
#include "host/browser/browser_host.h"
#include "host/browser/browser_page_js.h"
#include "host/board/options.h"
#include "host/board/play.h"
#include "music/clock.h"
#include "output/trace.h"

namespace {

constexpr int kUsageStatus = 2;

}  // namespace

int main(int argc, char** argv) {
  host::JsPage page;
  const auto parsed = host::ParseOptions(argc, argv);
  if (const auto* error = std::get_if<host::OptionError>(&parsed)) {
    page.Refuse("corvaxil: " + error->message);
    page.End(kUsageStatus, 0, 0);
    return kUsageStatus;
  }
  const host::Options& options = std::get<host::Options>(parsed);
  output::Trace trace;
  if (!options.trace_path.empty()) trace.WriteTo(stdout);
  if (const auto refusal = host::StartAtRefusal(options)) {
    // The trace still ends with its end line: nothing ran, before the first tick.
    page.Refuse("corvaxil: " + *refusal);
    trace.End(0, kUsageStatus);
    std::fflush(stdout);
    page.End(kUsageStatus, 0, 0);
    return kUsageStatus;
  }
#ifdef CORVAXIL_MADE_ASSETS
  assets::MakeAll();  // before the prompt, so that no picture waits for its data
#endif
  const host::ShowWords words{&music::MusicPosition, &music::QuitFlag};
  const auto clock = options.headless ? host::BrowserHost::Clock::kFast : host::BrowserHost::Clock::kListener;
  auto board = std::make_unique<host::BrowserHost>(options, trace, words, page, clock);
  const int status = host::Play(*board, trace);
  board->Finish();
  std::fflush(stdout);
  page.End(status, board->sound_crc(), board->sound_frames());
  return status;
}
