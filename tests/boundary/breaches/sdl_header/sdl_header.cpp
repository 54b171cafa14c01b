/*
 * Returns SDL's millisecond count, a 32-bit value that wraps after about 49 days.
 */
#include <cstdint>
#include <SDL.h>

std::uint32_t Now() { return SDL_GetTicks(); }
