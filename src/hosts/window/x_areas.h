// Changed areas of the window's image sent to the X server through Xlib
// itself: SDL's own update waits for the server's reply after every frame,
// which costs the program and the server more than a digit's area does.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "hosts/window/window_image.h"

// Sending areas of one window's image; the window's host owns one.
class x_areas {
public:
    x_areas();
    ~x_areas();
    x_areas(const x_areas&) = delete;
    x_areas& operator=(const x_areas&) = delete;

    // Readies sending areas of the window's image to its X window. Where
    // the server shares memory with the program, the image is one of our
    // own in shared memory, the surface's size and pixel layout, in tiles:
    // the window is drawn there (image), and an area of any size goes out
    // as a request of a few bytes for each tile it touches. Elsewhere the
    // image is the surface SDL keeps for the window, and its areas go
    // through the connection. Either way nothing waits for the server.
    // False where the video driver is not X11 or the server would read the
    // image's memory differently: SDL's update is used there. Cheap when
    // nothing changed since the last call.
    bool ready(SDL_Window* window, SDL_Surface* surface);

    // After ready: the shared image to draw into; false when the surface
    // is the image.
    bool image(window_image& image);

    // Sends the areas (in window pixels) and passes them on without
    // waiting for the server. Through the connection the pixels are copied
    // out before this returns; from shared memory the server reads them
    // when it comes to the request, and a frame drawn meanwhile is sent
    // again after it.
    void send(const SDL_Rect* areas, int count);

private:
    struct connection;  // with Xlib's types, in x_areas.cpp
    std::unique_ptr<connection> connection_;
};
