/*
 * Carries out the board calls that need more than forwarding. RunIrq0 is the centre: it presses
 * scripted keys, delivers the interrupt, then compares the show's words with those last seen and
 * traces the changes.
 */
#include "host/host_board.h"

namespace host {
namespace {
constexpr std::uint8_t kTextMode = 3;
}  // namespace

HostBoard::HostBoard(const Options& options, output::Trace& trace, ShowWords words)
    : console_(options.port_digit), trace_(trace), words_(words), esc_at_tick_(options.esc_at_tick) {}

void HostBoard::SetVideoMode(std::uint8_t mode) {
  machine_.SetVideoMode(mode);
  if (mode == kTextMode) console_.StartLine();
  OnModeSet(mode);
}

void HostBoard::Terminate(int status) { throw pc::Terminated{status}; }

void HostBoard::RunIrq0() {
  const std::uint64_t next = machine_.ticks() + 1;
  if (esc_at_tick_) {
    // Pressed ahead of delivery, so that tick's handler can see it: with Esc at tick 100, the
    // press precedes tick 100 and the release tick 105.
    if (next == *esc_at_tick_) machine_.PressScanCode(pc::kEscMake);
    if (next == *esc_at_tick_ + kEscHoldTicks) machine_.PressScanCode(pc::kEscBreak);
  }
  if (!machine_.DeliverIrq0()) return;
  const std::uint64_t tick = machine_.ticks();
  if (words_.position != nullptr) {
    const std::uint16_t position = words_.position->load();
    if (position != last_position_) trace_.Position(tick, position);
    last_position_ = position;
  }
  // quit_seen_ keeps this to one trace event, however long the word stays set.
  if (words_.quit != nullptr && !quit_seen_ && words_.quit->load() != 0) {
    quit_seen_ = true;
    trace_.Quit(tick);
  }
}

}  // namespace host
