// The greetings dissolve: the whole screen walks, pixel by pixel, into the
// greetings page and then into three pages of greeted names.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/text_pages.h"

namespace scenes {

inline constexpr std::uint16_t kGreetingsEnd = 9279;

extern const std::array<TextPage, 4> GreetingsPages;

void RunGreetingsDissolve();
// One pass of the dissolve: the whole screen steps toward the target, then
// the target is redrawn for the position. False on Esc or once the
// greetings end.
bool GreetingsPass();

}  // namespace scenes
