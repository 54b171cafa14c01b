// What every SDL platform does the same way: SDL set up quietly, the test
// for a real display, the show's keys from SDL's events and the sound
// device in the show's format.
#pragma once

#include <SDL.h>

#include <optional>

#include "host/realtime/platform.h"

namespace host::sdl {

// Leaves signals to the program and drops SDL's own log lines (a driver's
// notices): faults that matter are reported from SDL_GetError.
void PrepareSdl();

// SDL falls back to a window-less video driver when there is no display;
// that counts as a display only when the user asked for it by name.
bool HasDisplay();

// The show's keys; a key held down repeats nothing.
std::optional<InputEvent> TranslateEvent(const SDL_Event& event);

// Opens and starts the sound device at 44,100 Hz, 16-bit stereo, calling
// callback with userdata; 0 if there is none. frames is its buffer.
SDL_AudioDeviceID OpenSoundDevice(SDL_AudioCallback callback, void* userdata, int& frames);

}  // namespace host::sdl
