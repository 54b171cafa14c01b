// A breach for the boundary check to find: the window library and the OS.
#include <cstdint>
#include <SDL2/SDL.h>
#include <unistd.h>

std::uint32_t Now() { return SDL_GetTicks() + static_cast<std::uint32_t>(getpid()); }
