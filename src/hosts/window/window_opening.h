// Opening the window: SDL loaded, its video started on the desktop's
// display (or on a headless driver asked for by SDL_VIDEODRIVER), and the
// window made at the largest whole scale the desktop has room for.
#pragma once

#include <string>

#include "hosts/sdl/sdl_library.h"

struct opened_window {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // SDL's image of the window
    Display* x_display = nullptr;    // on X11
    // The driver can sleep in its event loop until something happens (the
    // desktop drivers); the headless ones are pumped between sleeps.
    bool driver_can_wait = false;
};

// Blocks the signals that end the program first, so that every thread
// SDL starts inherits the block. False with the reason where there is no
// window; SDL is closed and the block lifted again then.
bool open_window(const char* title, opened_window& opened, std::string& why_not);
