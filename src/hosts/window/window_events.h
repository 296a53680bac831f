// The window's events and waits: keys and text into the key queue, the
// window's own changes noted for its picture, and sleeping until an
// event, a signal or a deadline.
#pragma once

#include <cstdint>

#include "hosts/sdl/sdl_library.h"
#include "hosts/window/display_news.h"

// What the window's events ask of its picture.
struct window_news {
    // Resized, exposed, restored, or switched to or from the full screen:
    // the whole window must be drawn again.
    bool needs_whole_frame = false;
    // The renderer that shows the window's image lost it: the whole
    // picture must be sent again.
    bool picture_lost = false;
};

class event_pump {
public:
    void open(SDL_Window* window, Display* x_display, bool driver_can_wait);
    // Takes the events that have come, asking the display first when
    // ask_display and it may have sent some.
    void take_events(bool ask_display, const display_news& display);
    // Sleeps until an event, a signal or the timeout; true when the display
    // may have sent events that are not yet taken. Without watch_display
    // only a signal ends the sleep early.
    bool block_for_events(int64_t timeout_ms, bool watch_display, display_news& display);
    // What the events asked of the picture since the last call.
    window_news take_news();

    // From now on a key (not a modifier) closes the window, and none
    // reaches the program.
    void expect_closing_key() { waiting_to_close_ = true; }
    bool closing_key_pressed() const { return closing_key_pressed_; }
    // The close button, a signal, or the window lost from outside.
    bool input_closed() const { return input_closed_; }

private:
    bool display_may_have_events(const display_news& display);
    bool sleep_on_connection(int x_fd, int timeout_ms, display_news& display);
    void handle_event(const SDL_Event& event);
    void handle_window_event(const SDL_WindowEvent& event);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void close_input();
    void toggle_fullscreen();

    SDL_Window* window_ = nullptr;
    // The X display, and when its events were last asked for.
    Display* x_display_ = nullptr;
    int64_t last_pump_ms_ = 0;
    bool driver_can_wait_ = false;
    window_news news_;
    uint16_t last_key_modifiers_ = 0;
    bool input_closed_ = false;
    bool closing_key_pressed_ = false;
    bool waiting_to_close_ = false;
};
