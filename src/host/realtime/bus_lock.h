// The real-time host's bus lock. The machine's timer side (the card, the PIT,
// the vectors) is shared by the show's thread and the timer side's thread
// (the sound device's callback, or the no-sound timer). The timer side
// holds the lock while it renders and ticks; the show takes it for each
// port access and holds it while it keeps interrupts off, which is how a
// tick waits for interrupts to come back on. Accesses from inside a tick,
// and the VGA's ports, which only the show's thread touches, go by without.
#pragma once

#include <cstdint>
#include <mutex>

namespace host {

class BusLock {
 public:
  // The timer side's hold, for the span of one render or one round of ticks.
  class TimerSide {
   public:
    explicit TimerSide(BusLock& bus);
    ~TimerSide();
    TimerSide(const TimerSide&) = delete;
    TimerSide& operator=(const TimerSide&) = delete;

   private:
    std::lock_guard<std::mutex> lock_;
  };

  // One access from the show's thread: access() under the lock unless this
  // thread holds the bus already, or the port needs none.
  template <typename Access>
  auto Port(std::uint16_t port, Access&& access) {
    if (IsVgaPort(port) || Owned()) return access();
    std::lock_guard lock(mutex_);
    return access();
  }

  // Work of the show's thread that must not fall between a tick's steps:
  // the trace's lines of a retrace and of a scene's start.
  template <typename Work>
  void Exclusive(Work&& work) {
    if (Owned()) {
      work();
      return;
    }
    std::lock_guard lock(mutex_);
    work();
  }

  // Interrupts off from the show's thread: true if it took the bus now
  // (inside a tick, or with the bus held already, nothing happens).
  bool HoldForShow();
  // The show's thread holds the bus for interrupts off.
  bool HeldByShow() const;
  void ReleaseForShow();

 private:
  static bool IsVgaPort(std::uint16_t port);
  bool Owned() const;

  std::mutex mutex_;
  bool held_by_show_ = false;
};

}  // namespace host
