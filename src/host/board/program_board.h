// src/host/board: what every host shares: this board, the options, the console, stop requests, the run.
//
// The board as the program sets it up, shared by every host (the window,
// the headless run and the page): the console, the trace of the show's
// published words and retraces, the Esc script of the command line, and
// the start point.
//
// Start points and seeks: before its start point the show runs as it
// always does, on the same machine, but its trace, pictures and sound go
// nowhere; from there on it is exactly the unbroken show. A seek forward
// just moves the start point ahead; a seek back puts the machine to its
// power-up and throws RestartRequested, on which Play runs the show again
// from its start, with the port answer remembered and nothing printed
// again until the show sets its first video mode.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/board/console.h"
#include "host/board/options.h"
#include "output/trace.h"
#include "pc/host_board.h"

namespace host {

// The words the show publishes from its tick, watched for the trace.
struct ShowWords {
  const std::atomic<std::uint16_t>* position = nullptr;
  const std::atomic<std::uint16_t>* quit = nullptr;
};

// A point of the show: the first tick at or after a show time or a tick
// number, the first start of a scene by its name, or the n-th start of any
// scene or phase (counted from 1).
struct StartPoint {
  enum class Kind { kTime, kTick, kScene, kEntry };
  Kind kind = Kind::kTick;
  std::uint64_t value = 0;  // milliseconds, a tick or an entry number
  std::string scene;
};

// The seek keys: 10 s back and on, the start of the scene or phase before
// (or of the present one when it began more than two seconds ago) and of
// the next one, and the start of the show.
enum class SeekKey { kBack, kOn, kPreviousScene, kNextScene, kShowStart };

// Thrown from a wait to start the show again; only Play catches it.
struct RestartRequested {};

class ProgramBoard : public pc::HostBoard {
 public:
  ProgramBoard(const Options& options, output::Trace& trace, ShowWords words);

  std::uint8_t ReadKey() override;
  void PrintString(std::string_view text) override;
  void PrintChar(char c) override { PrintString(std::string_view(&c, 1)); }
  // On a terminal, the return to the text mode starts a fresh line.
  void SetVideoMode(std::uint8_t mode) override;
  [[noreturn]] void Terminate(int status) override;
  void Checkpoint(std::string_view name) override;

  // Before the start point the show runs, but nothing of it is written or shown.
  bool before_start() const { return before_start_.load(); }
  // A seek is asked for and the show has not taken it yet.
  bool seek_pending() const { return seek_pending_.load(); }

  // Asks for the show to be at `to`; any thread. The show's thread takes
  // it at its next wait (TakeSeek).
  void Seek(StartPoint to);
  // Asks for the point a seek key means. Seeks in a row count from the
  // last one asked for, not from where the show has got to on its way
  // there; so keys come from one thread only.
  void SeekBy(SeekKey key);

  // What the show has reached: its tick, the scene or phase it is in and
  // how many starts of scenes it has passed; any thread.
  struct Whereabouts {
    std::uint64_t tick = 0;
    std::uint64_t milliseconds = 0;  // the tick as show time
    std::string_view scene;          // empty before the first
    std::uint64_t entry = 0;         // 1 for the first start of a scene
    std::uint64_t entry_tick = 0;    // the tick of that start
  };
  Whereabouts whereabouts() const;
  // The show time of a tick, and the ticks of a show time, once the show
  // has set its clock.
  std::uint64_t ShowMilliseconds(std::uint64_t tick) const;
  std::uint64_t TicksIn(std::uint64_t milliseconds) const;

 protected:
  void PressKeys(std::uint64_t tick) override;
  void Ticked(std::uint64_t tick) override;
  void ShowFrame(const pc::Retrace& retrace) override;

  // Whether the machine got where it is on the virtual clock, so that a
  // seek ahead may run on from here and still be exact.
  virtual bool OnVirtualClock() const { return true; }
  // On the show's thread: moves the start point to the seek asked for, and
  // when that lies behind (or the machine is off the virtual clock), resets
  // the machine and throws RestartRequested.
  void TakeSeek();

  // The console's two ends: the terminal's, or a page's.
  virtual std::uint8_t ReadConsoleKey() { return console_.ReadKey(); }
  virtual void PrintToConsole(std::string_view text) { console_.Print(text); }

  Console console_;
  output::Trace& trace_;

 private:
  // What the names say, with seek_mutex_ held.
  Whereabouts WhereaboutsHeld() const;
  StartPoint SceneStart(const Whereabouts& where, int step) const;
  bool ReachedHeld(const StartPoint& point) const;
  bool AheadHeld(const StartPoint& to) const;

  void SetStart(StartPoint to);
  // Whether the show is at the point or past it.
  bool Reached(const StartPoint& point) const;
  // Ends the time before the start point once the show has reached it.
  void CheckStart();

  ShowWords words_;
  std::optional<std::uint64_t> esc_at_tick_;
  std::uint16_t last_position_ = 0;
  bool quit_seen_ = false;

  StartPoint start_;
  std::atomic<bool> before_start_{false};
  std::optional<std::uint8_t> port_answer_;  // the last key the prompt read
  bool replaying_ = false;  // a run after a restart, until its first mode set

  mutable std::mutex seek_mutex_;  // the seek asked for and what was reached
  std::optional<StartPoint> seek_;
  std::atomic<bool> seek_pending_{false};
  std::optional<StartPoint> last_seek_;  // the key handler's
  struct Entry {
    std::uint64_t tick;
    std::string_view scene;
  };
  std::vector<Entry> entries_;   // every start of a scene seen, in show order
  std::size_t entry_count_ = 0;  // this run's
  std::atomic<std::uint32_t> tick_divisor_{0};
};

// How long the scripted Esc stays down, in ticks.
inline constexpr std::uint64_t kEscHoldTicks = 5;

// The start point --start-at asks for.
StartPoint StartPointOf(const StartAt& start_at);

// The show's length: its last tick (7129) as show time. A start point
// later than that is never reached, and the show does not start for it.
inline constexpr std::uint64_t kShowMilliseconds = 142'576;
std::optional<std::string> StartAtRefusal(const Options& options);

// Show time as m:ss.d.
std::string ShowTime(std::uint64_t milliseconds);

}  // namespace host
