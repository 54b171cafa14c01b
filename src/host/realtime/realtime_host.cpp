#include "host/realtime/realtime_host.h"

#include <cstdio>
#include <cstdlib>

#include "host/board/stop.h"
#include "pc/timing.h"

namespace host {

RealtimeHost::RealtimeHost(const Options& options, output::Trace& trace, ShowWords words, Platform& platform)
    : ProgramBoard(options, trace, words),
      options_(options),
      platform_(platform),
      pacer_(platform.clock()),
      clock_(machine_, timeline_, bus_, pacer_, platform) {
  if (!clock_.OpenSound()) {
    std::fprintf(stderr, "corvaxil: no sound device (%s); the show plays silent\n", platform_.problem().c_str());
    clock_.StartTimer();
  }
}

RealtimeHost::~RealtimeHost() { clock_.Stop(); }

void RealtimeHost::Out8(std::uint16_t port, std::uint8_t value) {
  bus_.Port(port, [&] { machine_.Out8(port, value); });
}

void RealtimeHost::Out16(std::uint16_t port, std::uint16_t value) {
  bus_.Port(port, [&] { machine_.Out16(port, value); });
}

std::uint8_t RealtimeHost::In8(std::uint16_t port) {
  return bus_.Port(port, [&] { return machine_.In8(port); });
}

void RealtimeHost::DisableInterrupts() {
  if (bus_.HoldForShow()) machine_.set_interrupts_enabled(false);
}

void RealtimeHost::EnableInterrupts() {
  if (!bus_.HeldByShow()) return;
  timeline_.EnableInterrupts();
  bus_.ReleaseForShow();
}

// Under the bus lock, so that its line and the ticks' lines keep their order.
void RealtimeHost::Checkpoint(std::string_view name) {
  bus_.Exclusive([&] { ProgramBoard::Checkpoint(name); });
}

// On the window's thread, the only one that calls the platform's window:
// the show takes its exit path as for any stop, then the program ends here.
void RealtimeHost::EndWithoutDisplay() {
  RequestStop();
  pacer_.NotifyTick();
  if (show_.joinable()) show_.join();
  clock_.Stop();  // the sound device closes; no window in that
  const int status = finish_(status_ == 0 ? 1 : status_);
  std::fflush(nullptr);
  std::_Exit(status);
}

void RealtimeHost::OnModeSet(std::uint8_t mode) {
  graphics_ = mode == 0x13;
  platform_.Wake();
}

void RealtimeHost::ShowFrame(const pc::Retrace& retrace) {
  ProgramBoard::ShowFrame(retrace);
  if (before_start()) return;  // a seek on its way: the picture holds
  retraces_.fetch_add(1);
  if (slot_.Post(retrace.frame, retrace.dac)) platform_.Wake();
}

// Keys reach the port one a tick, so that a press and its release that
// come between two ticks are both seen; while a seek is asked for or on its
// way they wait, for the place sought.
void RealtimeHost::PressKeys(std::uint64_t tick) {
  ProgramBoard::PressKeys(tick);
  if (before_start() || seek_pending()) return;
  std::lock_guard lock(keys_mutex_);
  if (keys_.empty()) return;
  machine_.PressScanCode(keys_.front());
  keys_.pop_front();
}

bool RealtimeHost::Holding() const { return paused_ || seek_pending() || before_start() || !clock_.running(); }

// The show's thread while paused or seeking: it waits for the timer side to
// let the machine go, then waits out the pause or steps the machine to the
// point sought on the virtual clock, then hands the machine back.
void RealtimeHost::HoldOrStep() {
  constexpr std::uint64_t kLook = pc::kPitHz / 10;  // how often a wait looks again
  if (!clock_.released()) {
    clock_.Release();
    pacer_.WaitForTickOrTime(pacer_.Now() + kLook);
    return;
  }
  if (seek_pending()) {
    landed_while_paused_ = true;
    TakeSeek();
  }
  if (before_start()) {
    BusLock::TimerSide hold(bus_);
    timeline_.StepTo(timeline_.NextEvent());
    return;
  }
  if (paused_) {
    // A seek while paused shows its new place at once.
    if (landed_while_paused_ && slot_.Post(machine_.vga.frame(), machine_.vga.dac())) platform_.Wake();
    landed_while_paused_ = false;
    pacer_.WaitForTickOrTime(pacer_.Now() + kLook);
    return;
  }
  landed_while_paused_ = false;
  pacer_.Anchor(machine_.timer_time());
  machine_.set_video_time(machine_.timer_time());
  clock_.TakeBack();
  platform_.Wake();
}

void RealtimeHost::Halt() {
  CheckStop();
  if (Holding()) {
    HoldOrStep();
    return;
  }
  const std::uint64_t now = machine_.video_time();
  const std::uint64_t wall = pacer_.Now();
  if (wall > now + kResyncClocks) {
    // Far behind (a stall or a suspend): skip the missed retraces.
    machine_.set_video_time(wall);
    return;
  }
  const std::uint64_t edge = machine_.vga.NextEdgeAfter(now);
  pacer_.WaitForTickOrTime(edge);
  if (pacer_.Now() < edge) return;  // woken by a tick
  bus_.Exclusive([&] { timeline_.ReachEdge(edge); });
}

}  // namespace host
