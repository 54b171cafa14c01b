/*
 * Turns the command line into an Options value, or into the message for the first argument it
 * can't accept. ParseOptions walks the arguments once, left to right; an option with a value also
 * takes the argument after it, and numbers go through ParseNumber. If an option is repeated, the
 * last value wins. The one rule between two options is checked after the walk.
 */
#include "host/options.h"

#include <charconv>
#include <string_view>

namespace host {

// The header's extern declaration gives this constant external linkage. The ranges and the default
// scale are written out here as well as in the code, so a change there has to be made here too.
const char* const kUsage =
    "Usage: corvaxil [options]\n"
    "Plays the show in a window with sound; Esc ends it.\n"
    "\n"
    "  --port D          answer the sound card port prompt with digit D (0-6)\n"
    "  --headless        no window and no sound device; runs on a virtual clock\n"
    "  --trace FILE      write the event trace to FILE ('-' for standard error)\n"
    "  --frames DIR      headless: write every retrace's picture as DIR/NNNNNN.png\n"
    "  --esc-at-tick N   press Esc from timer tick N on\n"
    "  --fullscreen      start in full screen\n"
    "  --scale N         window size as a multiple of 320x240 (1-10, default 3)\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

namespace {

// Takes the whole text or nothing: from_chars stops at the first character it can't use, so "12x"
// leaves ptr short of end, and a number too large for T shows in ec.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

std::variant<Options, OptionError> ParseOptions(int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) -> bool {
      if (i + 1 >= argc) return false;
      // Moves i on, so the loop does not read the value as an option; the next argument is taken
      // even if it starts with dashes.
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--port") {
      if (!value(v)) return OptionError{"--port needs a digit"};
      if (v.size() != 1 || v[0] < '0' || v[0] > '6') return OptionError{"--port takes a digit from 0 to 6"};
      options.port_digit = v[0];
    } else if (arg == "--trace") {
      if (!value(v) || v.empty()) return OptionError{"--trace needs a file name"};
      options.trace_path = v;
    } else if (arg == "--frames") {
      if (!value(v) || v.empty()) return OptionError{"--frames needs a folder"};
      options.frames_dir = v;
    } else if (arg == "--esc-at-tick") {
      std::uint64_t tick = 0;
      if (!value(v) || !ParseNumber(v, tick)) return OptionError{"--esc-at-tick needs a tick number"};
      options.esc_at_tick = tick;
    } else if (arg == "--scale") {
      int scale = 0;
      if (!value(v) || !ParseNumber(v, scale) || scale < 1 || scale > 10)
        return OptionError{"--scale takes a whole number from 1 to 10"};
      options.scale = scale;
    } else {
      return OptionError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  // Checked after the loop so that --frames may come before --headless.
  if (!options.frames_dir.empty() && !options.headless)
    return OptionError{"--frames works with --headless"};
  return options;
}

}  // namespace host
