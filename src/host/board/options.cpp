/*
 * Turns the command line into one set of settings or the first error found, as text for the user.
 * A single pass over the arguments looks each one up in two tables, for paths and for tick
 * numbers, then in a chain of named options, and hands values to small parsers that accept a text
 * whole or refuse it. Rules that tie options together are checked after that pass, so the order of
 * options on the command line does not matter. The start time has a parser of its own, which takes
 * a scene name or a time and can be called apart from the rest.
 */
#include "host/board/options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>

#include "app/show.h"
#include "output/recorder.h"

namespace host {

// The ranges quoted here are plain text, checked separately in ParseOptions; change both together,
// as with the 1-10 of --scale.
const char* const kUsage =
    "Usage: corvaxil [options]\n"
    "Plays the show in a window with sound; Esc ends it, Space pauses, Left and Right\n"
    "go 10 s back and on, Page Up and Page Down to the scenes, Home to the start.\n"
    "\n"
    "  --port D             answer the sound card port prompt with digit D (0-6)\n"
    "  --fullscreen         start in full screen (Alt+Enter or F11 toggles it)\n"
    "  --scale N            window size as a multiple of 320x240 (1-10, default 3)\n"
    "  --stats              on exit, report the frames shown and the sound's health\n"
    "  --trace FILE         write the event trace to FILE ('-' for standard error)\n"
    "  --esc-at-tick N      press Esc at timer tick N (from 1), let it go 5 ticks later\n"
    "  --start-at T         start at show time T (seconds, mm:ss) or at a scene (RunMorphObject)\n"
    "\n"
    "Captures, on a virtual clock with no window and no sound device:\n"
    "  --headless           run so, as fast as the machine goes\n"
    "  --record FILE        picture and sound as one video (.mkv lossless, .mp4 H.264)\n"
    "  --capture-size WxH   the recording's picture size (default 1280x960)\n"
    "  --capture-fps N      the recording's frame rate (default the display's 70.086)\n"
    "  --wav FILE           the sound as a 16-bit stereo 44,100 Hz WAV file\n"
    "  --frames DIR         every retrace's picture as DIR/NNNNNN.png\n"
    "  --frames-from T      frames and recording start at timer tick T\n"
    "  --frames-to T        frames and recording end after timer tick T\n"
    "\n"
    "  --help               show this text\n"
    "  --version            show the version\n";

namespace {

// The virtual host gives up on a show after fifteen minutes of show time.
constexpr std::uint64_t kLongestStart = 15 * 60 * 1000;

// The whole text must be the number: "12x" stops short of the end and fails, as do an empty text,
// leading blanks, a plus sign and a value too large for T. With an unsigned T a minus sign fails
// too.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// "WxH" with both sides even (the video codecs want it) and within reason.
bool ParseCaptureSize(std::string_view text, CaptureSize& size) {
  // Splits at the first x, so in "1280x960x2" the height part "960x2" is refused as a number. The
  // width may already be stored when the height fails, so size must not be used after false.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  if (!ParseNumber(text.substr(0, x), size.width) || !ParseNumber(text.substr(x + 1), size.height)) return false;
  auto fits = [](int side) { return side >= 16 && side <= 7680 && side % 2 == 0; };
  return fits(size.width) && fits(size.height);
}

// Options whose value is a path, or a tick number.
struct PathOption {
  std::string_view name;
  std::string Options::*field;
  // Ends the error message "<name> needs ...".
  const char* needs;
};
constexpr PathOption kPathOptions[] = {
    {"--trace", &Options::trace_path, "a file name"},
    {"--frames", &Options::frames_dir, "a folder"},
    {"--wav", &Options::wav_path, "a file name"},
    {"--record", &Options::record_path, "a file name"},
};
struct TickOption {
  std::string_view name;
  std::optional<std::uint64_t> Options::*field;
  // Smaller numbers are refused: --esc-at-tick 0 is an error, --frames-from 0 is not.
  std::uint64_t first;  // the clock's first tick is 1; frames come before it too
};
constexpr TickOption kTickOptions[] = {
    {"--frames-from", &Options::frames_from, 0},
    {"--frames-to", &Options::frames_to, 0},
    {"--esc-at-tick", &Options::esc_at_tick, 1},
};

std::optional<OptionError> CheckCombinations(const Options& o) {
  const bool capturing = !o.frames_dir.empty() || !o.wav_path.empty() || !o.record_path.empty();
  if (capturing && !o.headless) return OptionError{"--frames, --wav and --record work with --headless"};
  // Tests whether a tick was given, not its value, so an explicit 0 counts as given.
  if ((o.frames_from || o.frames_to) && o.frames_dir.empty() && o.record_path.empty())
    return OptionError{"--frames-from and --frames-to need --frames or --record"};
  // Equal ticks pass.
  if (o.frames_from && o.frames_to && *o.frames_to < *o.frames_from)
    return OptionError{"--frames-to comes before --frames-from"};
  if (!o.record_path.empty() && !output::RecordFormatOf(o.record_path))
    return OptionError{"--record writes .mkv or .mp4 files"};
  if (o.stats && o.headless) return OptionError{"--stats reports on the window; it does not go with --headless"};
  return std::nullopt;
}

// Whole seconds with up to three decimals, as milliseconds.
bool ParseSeconds(std::string_view text, std::uint64_t& milliseconds) {
  const std::size_t dot = text.find('.');
  std::uint64_t whole = 0;
  // Without a dot, substr up to npos takes the whole text. Bounding the seconds to 900 here also
  // keeps the multiplication by 1000 from overflowing. A text such as ".5" fails, having no whole
  // part.
  if (!ParseNumber(text.substr(0, dot), whole) || whole > kLongestStart / 1000) return false;
  std::uint64_t part = 0;
  if (dot != std::string_view::npos) {
    const std::string_view decimals = text.substr(dot + 1);
    // A dot with nothing after it is refused, because ParseNumber rejects the empty text.
    if (decimals.size() > 3 || !ParseNumber(decimals, part)) return false;
    // Scales by the count of digits written: "12.5" has part 5, made 500, giving 12500; "12.05"
    // also reads as 5 but is scaled once, to 50, giving 12050.
    for (std::size_t i = decimals.size(); i < 3; ++i) part *= 10;
  }
  milliseconds = whole * 1000 + part;
  return true;
}

}  // namespace

// Scene names are tried first and must match exactly, including case. A time leaves the name as
// StartAt sets it up.
std::optional<StartAt> ParseStartAt(std::string_view text) {
  if (std::find(std::begin(app::kSceneNames), std::end(app::kSceneNames), text) != std::end(app::kSceneNames))
    return StartAt{0, std::string(text)};
  StartAt start;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    if (!ParseSeconds(text, start.milliseconds)) return std::nullopt;
  } else {
    std::uint64_t minutes = 0;
    // Holds milliseconds once ParseSeconds has filled it, hence no factor of 1000 below.
    std::uint64_t seconds = 0;
    const std::string_view rest = text.substr(colon + 1);
    // After the colon come exactly two digits, 00 to 59, with optional decimals: "1:30.25" gives
    // 60000 + 30250 = 90250, while "1:5" and "1:75" fail. Capping minutes at 15 keeps the product
    // below from overflowing.
    if (!ParseNumber(text.substr(0, colon), minutes) || rest.size() < 2 || rest[0] > '5' ||
        (rest.size() > 2 && rest[2] != '.') || !ParseSeconds(rest, seconds) || minutes > kLongestStart / 60000)
      return std::nullopt;
    start.milliseconds = minutes * 60000 + seconds;
  }
  // The parts were bounded one by one, so "15:30" and "900.5" get this far and are refused here.
  if (start.milliseconds > kLongestStart) return std::nullopt;
  return start;
}

std::variant<Options, OptionError> ParseOptions(int argc, const char* const* argv) {
  Options options;
  // The capture fields have defaults, so their values cannot tell whether the option was given;
  // these flags can.
  bool size_given = false;
  bool fps_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option. It
    // is taken even if it starts with a dash, which "--trace -" relies on.
    auto value = [&](std::string_view& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    const auto* path = std::find_if(std::begin(kPathOptions), std::end(kPathOptions),
                                    [&](const PathOption& o) { return o.name == arg; });
    const auto* tick = std::find_if(std::begin(kTickOptions), std::end(kTickOptions),
                                    [&](const TickOption& o) { return o.name == arg; });
    if (path != std::end(kPathOptions)) {
      if (!value(v) || v.empty()) return OptionError{std::string(arg) + " needs " + path->needs};
      // A repeated option overwrites its earlier value, so the last one wins.
      options.*(path->field) = v;
    } else if (tick != std::end(kTickOptions)) {
      std::uint64_t n = 0;
      if (!value(v) || !ParseNumber(v, n)) return OptionError{std::string(arg) + " needs a tick number"};
      if (n < tick->first)
        return OptionError{std::string(arg) + " takes a tick number from " + std::to_string(tick->first)};
      options.*(tick->field) = n;
    } else if (arg == "--help") {
      // Parsing goes on after --help, so a bad argument later still returns an error.
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--port") {
      if (!value(v)) return OptionError{"--port needs a digit"};
      if (v.size() != 1 || !IsPortDigit(v[0])) return OptionError{"--port takes a digit from 0 to 6"};
      options.port_digit = v[0];
    } else if (arg == "--start-at") {
      // The assignment is part of the test: an empty result from ParseStartAt counts as failure.
      if (!value(v) || !(options.start_at = ParseStartAt(v)))
        return OptionError{"--start-at takes seconds, mm:ss (up to 15:00) or a scene name such as RunMorphObject"};
    } else if (arg == "--capture-size") {
      if (!value(v) || !ParseCaptureSize(v, options.capture_size))
        return OptionError{"--capture-size takes WxH, even sides from 16 to 7680"};
      size_given = true;
    } else if (arg == "--capture-fps") {
      if (!value(v) || !ParseNumber(v, options.capture_fps) || options.capture_fps < 1 || options.capture_fps > 240)
        return OptionError{"--capture-fps takes a whole number from 1 to 240"};
      fps_given = true;
    } else if (arg == "--scale") {
      int scale = 0;
      if (!value(v) || !ParseNumber(v, scale) || scale < 1 || scale > 10)
        return OptionError{"--scale takes a whole number from 1 to 10"};
      options.scale = scale;
    } else {
      return OptionError{"unknown option '" + std::string(arg) + "'"};
    }
  }
  if ((size_given || fps_given) && options.record_path.empty())
    return OptionError{"--capture-size and --capture-fps need --record"};
  if (auto error = CheckCombinations(options)) return *error;
  return options;
}

}  // namespace host
