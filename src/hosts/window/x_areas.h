// Changed areas of the window's image sent to the X server through Xlib
// itself: SDL's own update waits for the server's reply after every frame,
// which costs the program and the server more than a digit's area does.
#pragma once

#include <SDL.h>

// Readies sending areas of the window's image (the surface SDL keeps for
// it) to its X window. False where the video driver is not X11 or the
// server would read the image's memory differently: SDL's update is used
// there. Cheap when nothing changed since the last call.
bool x_areas_ready(SDL_Window* window, SDL_Surface* surface);

// Sends the areas (in window pixels) and passes them on without waiting
// for the server: the pixels are copied out before this returns.
void x_areas_send(const SDL_Rect* areas, int count);
