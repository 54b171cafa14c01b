#include "host/host_board.h"

namespace host {

HostBoard::HostBoard(const Options& options, output::Trace& trace, ShowWords words)
    : console_(options.port_digit), trace_(trace), words_(words), esc_at_tick_(options.esc_at_tick) {}

void HostBoard::SetVideoMode(std::uint8_t mode) {
  machine_.SetVideoMode(mode);
  OnModeSet(mode);
}

void HostBoard::Terminate(int status) {
  console_.Flush();
  throw pc::Terminated{status};
}

std::optional<std::uint8_t> HostBoard::ScanCodeBefore(std::uint64_t next) {
  if (!esc_at_tick_) return std::nullopt;
  if (next == *esc_at_tick_) return pc::kEscMake;
  if (next == *esc_at_tick_ + kEscHoldTicks) return pc::kEscBreak;
  return std::nullopt;
}

void HostBoard::RunIrq0() {
  if (const auto code = ScanCodeBefore(machine_.ticks() + 1)) machine_.PressScanCode(*code);
  if (!machine_.DeliverIrq0()) return;
  const std::uint64_t tick = machine_.ticks();
  if (words_.position != nullptr) {
    const std::uint16_t position = words_.position->load();
    if (position != last_position_) trace_.Position(tick, position);
    last_position_ = position;
  }
  if (words_.quit != nullptr && !quit_seen_ && words_.quit->load() != 0) {
    quit_seen_ = true;
    trace_.Quit(tick);
  }
}

}  // namespace host
