// The board as the program sets it up, shared by the window and headless
// hosts: the terminal console, the trace of the show's published words and
// retraces, and the Esc script of the command line.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "host/console.h"
#include "host/options.h"
#include "output/trace.h"
#include "pc/host_board.h"

namespace host {

// The words the show publishes from its tick, watched for the trace.
struct ShowWords {
  const std::atomic<std::uint16_t>* position = nullptr;
  const std::atomic<std::uint16_t>* quit = nullptr;
};

class ProgramBoard : public pc::HostBoard {
 public:
  ProgramBoard(const Options& options, output::Trace& trace, ShowWords words);

  std::uint8_t ReadKey() override { return console_.ReadKey(); }
  void PrintString(std::string_view text) override { console_.Print(text); }
  void PrintChar(char c) override { console_.Print(std::string_view(&c, 1)); }
  // On a terminal, the return to the text mode starts a fresh line.
  void SetVideoMode(std::uint8_t mode) override;
  [[noreturn]] void Terminate(int status) override;
  void Checkpoint(std::string_view name) override;

  // Before the start point (--start-at) the show runs as it always does,
  // but its trace, pictures and sound go nowhere.
  bool before_start() const { return before_start_; }

 protected:
  void PressKeys(std::uint64_t tick) override;
  void Ticked(std::uint64_t tick) override;
  void ShowFrame(const pc::Retrace& retrace) override;

  Console console_;
  output::Trace& trace_;

 private:
  void ReachStart();

  ShowWords words_;
  std::optional<StartAt> start_at_;
  bool before_start_ = false;
  std::optional<std::uint64_t> esc_at_tick_;
  std::uint16_t last_position_ = 0;
  bool quit_seen_ = false;
};

// How long the scripted Esc stays down, in ticks.
inline constexpr std::uint64_t kEscHoldTicks = 5;

}  // namespace host
