/*
 * Tells whether the calling thread already owns the bus, from a per-thread flag for the timer side
 * and a member flag for the show.
 */
#include "host/realtime/bus_lock.h"

#include "pc/board.h"

namespace host {
namespace {
thread_local bool in_timer_side = false;
}

BusLock::TimerSide::TimerSide(BusLock& bus) : lock_(bus.mutex_) { in_timer_side = true; }
// The flag clears first; lock_ unlocks after this body.
BusLock::TimerSide::~TimerSide() { in_timer_side = false; }

bool BusLock::IsVgaPort(std::uint16_t port) {
  return port == pc::port::kDacWriteIndex || port == pc::port::kDacData || port == pc::port::kInputStatus;
}

bool BusLock::Owned() const { return in_timer_side || held_by_show_; }

bool BusLock::HoldForShow() {
  if (Owned()) return false;
  mutex_.lock();
  held_by_show_ = true;
  return true;
}

bool BusLock::HeldByShow() const { return !in_timer_side && held_by_show_; }

void BusLock::ReleaseForShow() {
  // Cleared before unlocking, so the flag changes only under the mutex.
  held_by_show_ = false;
  mutex_.unlock();
}

}  // namespace host
