// The command line. The show itself takes no options; these steer the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace host {

struct CaptureSize {
  int width = 1280;
  int height = 960;
};

// Where the show's outputs begin: the first timer tick at or after a show
// time, or the first start of a scene or phase.
struct StartAt {
  std::uint64_t milliseconds = 0;
  std::string scene;  // when not empty, in place of the time
};

struct Options {
  std::optional<char> port_digit;
  bool headless = false;
  std::string trace_path;  // "-" for standard error
  std::string frames_dir;
  std::optional<std::uint64_t> frames_from;  // ticks, inclusive
  std::optional<std::uint64_t> frames_to;
  std::string wav_path;
  std::string record_path;
  CaptureSize capture_size;
  int capture_fps = 0;  // 0: the display's own rate
  std::optional<std::uint64_t> esc_at_tick;
  std::optional<StartAt> start_at;
  bool fullscreen = false;
  int scale = 3;
  bool stats = false;
  bool help = false;
  bool version = false;
};

struct OptionError {
  std::string message;
};

std::variant<Options, OptionError> ParseOptions(int argc, const char* const* argv);

// The digits that answer the port prompt, as --port takes them.
constexpr bool IsPortDigit(char c) { return c >= '0' && c <= '6'; }

// Seconds ("75", "75.5"), minutes and seconds ("1:15", "1:15.250") up to
// fifteen minutes, or one of the show's scene names.
std::optional<StartAt> ParseStartAt(std::string_view text);

extern const char* const kUsage;

}  // namespace host
