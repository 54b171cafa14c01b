// The seam between the emulated PC and a host: the board the show sees
// (pc/board.h) built over a Machine and its Timeline, and what a host adds.
//
// Pipeline: the show writes ports and the frame buffer and calls Halt when
// it waits. Halt asks the host how far show time may move (Pace) and steps
// the timeline there: the card's sound is rendered up to the next event and
// handed to PlaySound, a graphics retrace hands the finished screen to
// ShowFrame, and IRQ 0 runs the show's tick between PressKeys and Ticked.
//
// A host provides:
//   pacing      Pace: returns the latest clock time may reach now, after
//               waiting for its own clock (or suspending to a page's event
//               loop) if it must; the headless host lets time run free
//   frame sink  ShowFrame: the screen and palette at each graphics retrace
//   sound out   PlaySound: 44,100 Hz interleaved stereo, in time order
//   keys        PressKeys: scan codes onto the keyboard port
//               (Machine::PressScanCode) before tick n runs
//   console     ReadKey, PrintString, PrintChar: the port prompt and the
//               DOS text
//   Terminate   flushes what was printed and throws Terminated{status},
//               which only the program's entry or a test catches
// Ticked, OnModeSet and Checkpoint let a host trace the show or open its
// window. A host whose clocks are real (the window host: a sound device
// and the wall clock on two threads) replaces Halt, guards the ports, and
// drives the timeline's two sides apart.
#pragma once

#include <cstdint>
#include <span>

#include "pc/board.h"
#include "pc/machine.h"
#include "pc/timeline.h"

namespace pc {

class HostBoard : public Board, protected Timeline::Events {
 public:
  HostBoard() : timeline_(machine_, *this) {}

  void Out8(std::uint16_t port, std::uint8_t value) override { machine_.Out8(port, value); }
  void Out16(std::uint16_t port, std::uint16_t value) override { machine_.Out16(port, value); }
  std::uint8_t In8(std::uint16_t port) override { return machine_.In8(port); }
  FrameBuffer& Video() override { return machine_.vga.frame(); }
  void SetVideoMode(std::uint8_t mode) override;
  InterruptHandler GetVector(std::uint8_t n) override { return machine_.vector(n); }
  void SetVector(std::uint8_t n, InterruptHandler h) override { machine_.set_vector(n, h); }
  void DisableInterrupts() override { machine_.set_interrupts_enabled(false); }
  void EnableInterrupts() override { timeline_.EnableInterrupts(); }
  // One clock for both sides: the host's pace, then one step.
  void Halt() override;

  Machine& machine() { return machine_; }
  Timeline& timeline() { return timeline_; }

  // The machine and its timeline as at power-up, for the show to start again.
  void ResetMachine() {
    machine_.Reset();
    timeline_.Reset();
  }

 protected:
  virtual std::uint64_t Pace(std::uint64_t next_event) { return next_event; }
  virtual void PressKeys(std::uint64_t /*tick*/) {}
  virtual void Ticked(std::uint64_t /*tick*/) {}
  virtual void OnModeSet(std::uint8_t /*mode*/) {}
  void PlaySound(std::span<const std::int16_t> /*stereo*/) override {}
  void ShowFrame(const Retrace& /*retrace*/) override {}

  Machine machine_;
  Timeline timeline_;

 private:
  void RunTick() final;
};

}  // namespace pc
