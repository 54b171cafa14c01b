// The command line. The show itself takes no options; these steer the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace host {

struct Options {
  std::optional<char> port_digit;
  bool headless = false;
  std::string trace_path;  // "-" for standard error
  std::string frames_dir;
  std::optional<std::uint64_t> esc_at_tick;
  bool fullscreen = false;
  int scale = 3;
  bool help = false;
  bool version = false;
};

struct OptionError {
  std::string message;
};

std::variant<Options, OptionError> ParseOptions(int argc, const char* const* argv);

extern const char* const kUsage;

}  // namespace host
