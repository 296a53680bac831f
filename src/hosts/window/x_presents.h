// Blink phases the X server shows by itself: pictures of one area of the
// window, one for each phase, handed to the server's Present extension
// with the frame (of the display's count) each is to appear at. Waiting in
// the text screen the program then wakes every few seconds to queue the
// next ones, rather than at each of the cursor's eight phases a second.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

constexpr int x_present_phases = 4;

// Presenting into one window; the window's host owns one.
class x_presents {
public:
    x_presents();
    ~x_presents();
    x_presents(const x_presents&) = delete;
    x_presents& operator=(const x_presents&) = delete;

    // Readies presenting into the window: false where the video driver is
    // not X11, or the server or the libraries lack Present. Cheap after the
    // first call.
    bool ready(SDL_Window* window, SDL_Surface* surface);

    // New pictures for the phases: pictures[i] holds phase i's pixels of
    // the area (window pixels), rows pitch bytes apart, laid out as the
    // window's image. Presentations still to come show the new pictures of
    // their phases instead of the old. True when the pictures were taken.
    bool set(const SDL_Rect& area, const uint8_t* const pictures[x_present_phases], int pitch);

    // The area the pictures cover (empty before any).
    SDL_Rect area() const;

    // Phase `phase` is to show from the boot clock's at_ms on: at the first
    // frame of the display at or after it.
    void queue(int phase, int64_t at_ms);

    // Sends what was queued. True when the frame count was read from the
    // server on the way (a round trip, once in a while): events it brought
    // may wait unseen in the connection's queue, so the caller pumps them.
    bool flush();

private:
    struct presenter;  // with the X libraries' types, in x_presents.cpp
    std::unique_ptr<presenter> presenter_;
};
