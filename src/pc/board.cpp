/*
 * Keeps the one attached board, which it doesn't own; asking for it while none is attached aborts
 * the program.
 */
#include "pc/board.h"

#include <cstdio>
#include <cstdlib>

namespace pc {
namespace {
Board* attached = nullptr;
}

void Attach(Board* board) { attached = board; }

Board& CurrentBoard() {
  if (attached == nullptr) {
    std::fputs("corvaxil: the show ran with no board attached\n", stderr);
    std::abort();
  }
  return *attached;
}

}  // namespace pc
