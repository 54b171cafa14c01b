/*
 * Gives the show a board whose output can begin at a chosen point, and moves that point while the
 * show runs. The tick and checkpoint hooks record progress and compare it with the start point,
 * unmuting the trace once it is reached. Seek and SeekBy store a target under seek_mutex_;
 * TakeSeek, on the show's thread, carries it out, either by moving the start point ahead or by
 * resetting the machine and throwing RestartRequested. The entries seen, the port answer and the
 * last seek key's target outlive such a restart.
 */
#include "host/board/program_board.h"

#include <algorithm>
#include <cstdio>

#include "pc/timing.h"

namespace host {
namespace {

constexpr std::uint8_t kTextMode = 3;

// A start point that is the start of the show itself.
bool IsShowStart(const StartPoint& p) {
  return (p.kind == StartPoint::Kind::kTime || p.kind == StartPoint::Kind::kTick) && p.value == 0;
}

}  // namespace

StartPoint StartPointOf(const StartAt& start_at) {
  if (!start_at.scene.empty()) return {StartPoint::Kind::kScene, 0, start_at.scene};
  return {StartPoint::Kind::kTime, start_at.milliseconds, {}};
}

ProgramBoard::ProgramBoard(const Options& options, output::Trace& trace, ShowWords words)
    : console_(options.port_digit), trace_(trace), words_(words), esc_at_tick_(options.esc_at_tick) {
  if (options.start_at) SetStart(StartPointOf(*options.start_at));
}

void ProgramBoard::SetStart(StartPoint to) {
  // Judged first, because the next line moves `to` away.
  const bool before = !IsShowStart(to);
  start_ = std::move(to);
  before_start_ = before;
  trace_.set_muted(before);
}

void ProgramBoard::CheckStart() {
  if (!before_start_ || !Reached(start_)) return;
  before_start_ = false;
  trace_.set_muted(false);
}

// The last key read is the one the prompt took; a run after a restart gets it again.
std::uint8_t ProgramBoard::ReadKey() {
  if (!replaying_ || !port_answer_) port_answer_ = ReadConsoleKey();
  return *port_answer_;
}

void ProgramBoard::PrintString(std::string_view text) {
  if (!replaying_) PrintToConsole(text);
}

void ProgramBoard::SetVideoMode(std::uint8_t mode) {
  replaying_ = false;  // what follows was not printed before
  pc::HostBoard::SetVideoMode(mode);
  if (mode == kTextMode) console_.StartLine();
}

void ProgramBoard::Terminate(int status) { throw pc::Terminated{status}; }

void ProgramBoard::Checkpoint(std::string_view name) {
  {
    std::lock_guard lock(seek_mutex_);
    ++entry_count_;
    // entries_ outlives a restart while entry_count_ does not, so a rerun adds nothing until it
    // gets further than the runs before it: with five entries known, its first five checkpoints
    // only count up.
    if (entry_count_ > entries_.size()) entries_.push_back({machine_.ticks(), name});
  }
  // Outside the block above, because Reached takes seek_mutex_ itself and the mutex is not
  // recursive; ahead of Enter, so that the entry which is the start point is still traced.
  CheckStart();
  trace_.Enter(machine_.ticks(), name);
}

void ProgramBoard::PressKeys(std::uint64_t tick) {
  if (!esc_at_tick_) return;
  if (tick == *esc_at_tick_) machine_.PressScanCode(pc::kEscMake);
  if (tick == *esc_at_tick_ + kEscHoldTicks) machine_.PressScanCode(pc::kEscBreak);
}

void ProgramBoard::Ticked(std::uint64_t tick) {
  // Copied ahead of CheckStart, which needs it to turn ticks into show time; being atomic, it also
  // serves callers on other threads.
  tick_divisor_ = machine_.pit.divisor(0);
  CheckStart();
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

void ProgramBoard::ShowFrame(const pc::Retrace& retrace) {
  trace_.Frame(retrace.tick, retrace.index, retrace.frame, retrace.dac);
}

void ProgramBoard::Seek(StartPoint to) {
  std::lock_guard lock(seek_mutex_);
  seek_ = std::move(to);
  seek_pending_ = true;
}

void ProgramBoard::SeekBy(SeekKey key) {
  constexpr std::uint64_t kStepMilliseconds = 10'000;
  std::lock_guard lock(seek_mutex_);
  const Whereabouts where = WhereaboutsHeld();
  const bool on_its_way = before_start() || seek_pending();
  // While a tick seek is still being carried out, the next key counts from its target: with a step
  // of 500 ticks, two quick presses of kOn at tick 3000 ask for 3500 and then 4000.
  const bool by_tick = on_its_way && last_seek_ && last_seek_->kind == StartPoint::Kind::kTick;
  const std::uint64_t from = by_tick ? last_seek_->value : where.tick;
  const std::uint64_t step = TicksIn(kStepMilliseconds);
  StartPoint to;
  switch (key) {
    // Clamped so that the unsigned tick cannot wrap: 300 less a step of 500 gives 0.
    case SeekKey::kBack: to = {StartPoint::Kind::kTick, from - std::min(from, step), {}}; break;
    case SeekKey::kOn: to = {StartPoint::Kind::kTick, from + step, {}}; break;
    case SeekKey::kPreviousScene: to = SceneStart(where, -1); break;
    case SeekKey::kNextScene: to = SceneStart(where, +1); break;
    case SeekKey::kShowStart: to = {StartPoint::Kind::kTick, 0, {}}; break;
  }
  last_seek_ = to;
  seek_ = std::move(to);
  seek_pending_ = true;
}

StartPoint ProgramBoard::SceneStart(const Whereabouts& where, int step) const {
  constexpr std::uint64_t kRecentMilliseconds = 2'000;
  const bool on_its_way = before_start() || seek_pending();
  std::uint64_t entry = where.entry;
  if (on_its_way && last_seek_ && last_seek_->kind == StartPoint::Kind::kEntry) entry = last_seek_->value;
  if (step > 0) return {StartPoint::Kind::kEntry, entry + 1, {}};
  // A scene just begun, or a seek still on its way, steps back one entry; otherwise the present
  // one starts over. Three seconds into entry 4 the target is 4, one second into it 3, and one
  // second into entry 1 it is tick 0.
  const bool recent = on_its_way || where.tick < where.entry_tick + TicksIn(kRecentMilliseconds);
  if (recent && entry > 0) --entry;
  if (entry == 0) return {StartPoint::Kind::kTick, 0, {}};
  return {StartPoint::Kind::kEntry, entry, {}};
}

ProgramBoard::Whereabouts ProgramBoard::whereabouts() const {
  std::lock_guard lock(seek_mutex_);
  return WhereaboutsHeld();
}

ProgramBoard::Whereabouts ProgramBoard::WhereaboutsHeld() const {
  Whereabouts where;
  where.tick = machine_.ticks();
  where.milliseconds = ShowMilliseconds(where.tick);
  where.entry = entry_count_;
  if (entry_count_ > 0) {
    where.scene = entries_[entry_count_ - 1].scene;
    where.entry_tick = entries_[entry_count_ - 1].tick;
  }
  return where;
}

std::uint64_t ProgramBoard::ShowMilliseconds(std::uint64_t tick) const {
  return tick * tick_divisor_.load() * 1000 / pc::kPitHz;
}

std::uint64_t ProgramBoard::TicksIn(std::uint64_t milliseconds) const {
  const std::uint64_t divisor = tick_divisor_.load();
  // Rounds to the nearest tick by adding half the denominator; a divisor of 0, before the clock is
  // set, would divide by zero.
  return divisor == 0 ? 0 : (milliseconds * pc::kPitHz + 500 * divisor) / (1000 * divisor);
}

bool ProgramBoard::Reached(const StartPoint& point) const {
  std::lock_guard lock(seek_mutex_);
  return ReachedHeld(point);
}

bool ProgramBoard::ReachedHeld(const StartPoint& point) const {
  switch (point.kind) {
    case StartPoint::Kind::kTick: return machine_.ticks() >= point.value;
    case StartPoint::Kind::kTime: return ShowMilliseconds(machine_.ticks()) >= point.value;
    case StartPoint::Kind::kEntry: return entry_count_ >= point.value;
    case StartPoint::Kind::kScene: {
      // Entries past entry_count_ were seen by an earlier run, so they don't count as reached in
      // this one.
      for (std::size_t i = 0; i < entry_count_; ++i) {
        if (entries_[i].scene == point.scene) return true;
      }
      return false;
    }
  }
  return true;
}

// Whether running on from here reaches the point as a run from the start
// would; a show time only once the show has set its clock.
bool ProgramBoard::AheadHeld(const StartPoint& to) const {
  if (to.kind == StartPoint::Kind::kTime && tick_divisor_.load() == 0) return false;
  return !ReachedHeld(to);
}

// The start point moves before the seek stops being pending, both under the
// lock that the seek keys take, so a key never counts from the old place.
void ProgramBoard::TakeSeek() {
  std::unique_lock lock(seek_mutex_);
  if (!seek_) return;
  StartPoint to = std::move(*seek_);
  seek_.reset();
  // Once the show has seen Esc it is on its way out, and a seek would make it forget.
  if (words_.quit != nullptr && words_.quit->load() != 0) {
    seek_pending_ = false;
    return;
  }
  const bool ahead = OnVirtualClock() && AheadHeld(to);
  SetStart(std::move(to));
  seek_pending_ = false;
  if (ahead) return;
  // Zeroed while the lock is held, since whereabouts may read it from another thread.
  entry_count_ = 0;
  lock.unlock();
  ResetMachine();
  // A rerun reports position and quit afresh, and prints nothing to the console until
  // SetVideoMode.
  last_position_ = 0;
  quit_seen_ = false;
  replaying_ = true;
  throw RestartRequested{};
}

std::string ShowTime(std::uint64_t milliseconds) {
  char time[32];
  // Digits are cut, not rounded: 142576 ms prints as 2:22.5.
  std::snprintf(time, sizeof time, "%llu:%02llu.%01llu", static_cast<unsigned long long>(milliseconds / 60000),
                static_cast<unsigned long long>(milliseconds / 1000 % 60),
                static_cast<unsigned long long>(milliseconds / 100 % 10));
  return time;
}

std::optional<std::string> StartAtRefusal(const Options& options) {
  if (!options.start_at || !options.start_at->scene.empty() || options.start_at->milliseconds <= kShowMilliseconds)
    return std::nullopt;
  return "--start-at " + ShowTime(options.start_at->milliseconds) + " is past the show's end at " +
         ShowTime(kShowMilliseconds);
}

}  // namespace host
