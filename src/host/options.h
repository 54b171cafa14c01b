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

extern const char* const kUsage;

}  // namespace host
