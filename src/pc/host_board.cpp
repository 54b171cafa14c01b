/*
 * Ties the show's mode sets, halts and timer ticks to the host's hooks, keys before each handler.
 */
#include "pc/host_board.h"

namespace pc {

void HostBoard::SetVideoMode(std::uint8_t mode) {
  machine_.SetVideoMode(mode);
  OnModeSet(mode);
}

void HostBoard::Halt() { timeline_.StepTo(Pace(timeline_.NextEvent())); }

void HostBoard::RunTick() {
  PressKeys(machine_.ticks() + 1);
  if (machine_.DeliverIrq0()) Ticked(machine_.ticks());
}

}  // namespace pc
