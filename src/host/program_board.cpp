/*
 * Ties the board's events to the console, the trace and the scripted Esc. The trace may start
 * muted; a checkpoint or a tick lifts the mute when the start point is reached, and events go to
 * the trace either way.
 */
#include "host/program_board.h"

#include "pc/timing.h"

namespace host {
namespace {
constexpr std::uint8_t kTextMode = 3;
}  // namespace

// A start of 0 ms with no scene mutes nothing.
ProgramBoard::ProgramBoard(const Options& options, output::Trace& trace, ShowWords words)
    : console_(options.port_digit),
      trace_(trace),
      words_(words),
      start_at_(options.start_at),
      before_start_(start_at_ && (start_at_->milliseconds != 0 || !start_at_->scene.empty())),
      esc_at_tick_(options.esc_at_tick) {
  trace_.set_muted(before_start_);
}

void ProgramBoard::ReachStart() {
  before_start_ = false;
  trace_.set_muted(false);
}

void ProgramBoard::Checkpoint(std::string_view name) {
  // Unmuting comes before Enter, so the start scene's own line is traced.
  if (before_start_ && name == start_at_->scene) ReachStart();
  trace_.Enter(machine_.ticks(), name);
}

void ProgramBoard::SetVideoMode(std::uint8_t mode) {
  HostBoard::SetVideoMode(mode);
  if (mode == kTextMode) console_.StartLine();
}

void ProgramBoard::Terminate(int status) { throw pc::Terminated{status}; }

void ProgramBoard::PressKeys(std::uint64_t tick) {
  if (!esc_at_tick_) return;
  // With esc_at_tick_ at 100, the press falls on tick 100 and the release on tick 105.
  if (tick == *esc_at_tick_) machine_.PressScanCode(pc::kEscMake);
  if (tick == *esc_at_tick_ + kEscHoldTicks) machine_.PressScanCode(pc::kEscBreak);
}

void ProgramBoard::Ticked(std::uint64_t tick) {
  // The first tick at or after the start time, counted from the clock's installation.
  if (before_start_ && start_at_->scene.empty() &&
      tick * machine_.pit.divisor(0) * 1000 >= start_at_->milliseconds * pc::kPitHz)
    ReachStart();
  // last_position_ starts at 0, so an initial 0 is not traced as a change.
  if (words_.position != nullptr) {
    const std::uint16_t position = words_.position->load();
    if (position != last_position_) trace_.Position(tick, position);
    last_position_ = position;
  }
  // quit_seen_ keeps a word that stays nonzero to a single Quit.
  if (words_.quit != nullptr && !quit_seen_ && words_.quit->load() != 0) {
    quit_seen_ = true;
    trace_.Quit(tick);
  }
}

void ProgramBoard::ShowFrame(const pc::Retrace& retrace) {
  trace_.Frame(retrace.tick, retrace.index, retrace.frame, retrace.dac);
}

}  // namespace host
