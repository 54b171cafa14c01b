#include "pc/board.h"

#include <stdexcept>

namespace pc {
namespace {
Board* attached = nullptr;
}

void Attach(Board* board) { attached = board; }

Board& CurrentBoard() {
  // A fault of the program: nothing catches it, so it ends the program with its words.
  if (attached == nullptr) throw std::logic_error("the show ran with no board attached");
  return *attached;
}

}  // namespace pc
