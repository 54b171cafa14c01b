// Any bytes as the command line, split into arguments at zero bytes: the
// parser either refuses with one line of message or gives options that
// keep every rule it enforces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "host/board/options.h"
#include "output/recorder.h"

namespace {

void Require(bool rule) {
  if (!rule) std::abort();
}

void CheckRules(const host::Options& o) {
  if (o.port_digit) Require(*o.port_digit >= '0' && *o.port_digit <= '6');
  Require(o.scale >= 1 && o.scale <= 10);
  Require(o.capture_fps == 0 || (o.capture_fps >= 1 && o.capture_fps <= 240));
  for (int side : {o.capture_size.width, o.capture_size.height}) Require(side >= 16 && side <= 7680 && side % 2 == 0);
  const bool capturing = !o.frames_dir.empty() || !o.wav_path.empty() || !o.record_path.empty();
  Require(!capturing || o.headless);
  Require(!(o.frames_from || o.frames_to) || !o.frames_dir.empty() || !o.record_path.empty());
  Require(!(o.frames_from && o.frames_to) || *o.frames_from <= *o.frames_to);
  Require(o.record_path.empty() || output::RecordFormatOf(o.record_path).has_value());
  Require(!(o.stats && o.headless));
  const host::CaptureSize standard;
  const bool capture_changed = o.capture_fps != 0 || o.capture_size.width != standard.width ||
                               o.capture_size.height != standard.height;
  Require(!capture_changed || !o.record_path.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"corvaxil"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const auto& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);

  const auto parsed = host::ParseOptions(static_cast<int>(words.size()), argv.data());
  if (const auto* error = std::get_if<host::OptionError>(&parsed)) {
    Require(!error->message.empty());
    // An argument's own bytes may end up in the message; the parser adds no line break.
    std::size_t breaks = 0;
    for (char c : error->message) breaks += c == '\n';
    std::size_t given = 0;
    for (const auto& w : words) {
      for (char c : w) given += c == '\n';
    }
    Require(breaks <= given);
  } else {
    CheckRules(std::get<host::Options>(parsed));
  }
  return 0;
}
