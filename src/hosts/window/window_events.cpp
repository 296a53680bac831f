#include "hosts/window/window_events.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "hosts/posix/boot_clock.h"
#include "hosts/window/key_mapping.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/window_trace.h"
#include "hosts/window/x_errors.h"
#include "platform/front_ends/host.h"

namespace {

// How long after the connection was read dry a key check skips reading
// it again: the game checks for a key twice after each drawing.
constexpr int64_t connection_fresh_ns = 1000000;

// Emptied, so the next sleep is one again; the SDL_QUIT the watcher sent
// first carries the news.
void drain_signal_pipe(int signal_fd) {
    char drained[64];
    while (read(signal_fd, drained, sizeof drained) > 0) {
    }
}

// A sleep that only a signal ends early.
void sleep_for_signal(int timeout_ms) {
    const int signal_fd = signal_wake_fd();
    pollfd wake{signal_fd, POLLIN, 0};
    if (poll(&wake, signal_fd >= 0 ? 1 : 0, timeout_ms) > 0) drain_signal_pipe(signal_fd);
}

}  // namespace

void event_pump::open(SDL_Window* window, Display* x_display, bool driver_can_wait) {
    window_ = window;
    x_display_ = x_display;
    driver_can_wait_ = driver_can_wait;
}

window_news event_pump::take_news() {
    const window_news news = news_;
    news_ = window_news{};
    return news;
}

// Whether asking the display for events can find any: on X, only when
// its connection has something to read or Xlib holds read events, for a
// pump costs several reads; and at least every few seconds, as SDL keeps
// the screen saver off from its pump.
bool event_pump::display_may_have_events(const display_news& display) {
    const int x_fd = x_connection_fd();
    if (x_fd < 0 || x_display_ == nullptr) return true;
    if (QLength(x_display_) > 0 || boot_clock_ms() - last_pump_ms_ >= 10000) return true;
    if (boot_clock_ns() - display.read_dry_ns < connection_fresh_ns) return false;
    pollfd readable{x_fd, POLLIN, 0};
    return poll(&readable, 1, 0) > 0;
}

void event_pump::take_events(bool ask_display, const display_news& display) {
    if (ask_display && display_may_have_events(display)) {
        sdl.SDL_PumpEvents();
        last_pump_ms_ = boot_clock_ms();
    }
    SDL_Event event;
    while (sdl.SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle_event(event);
    // A window gone from outside (the X server ended, or another client
    // closed the connection or destroyed the window) ends the input, as
    // the close button does.
    if (!input_closed_ && x_window_lost()) close_input();
}

bool event_pump::block_for_events(int64_t timeout_ms, bool watch_display, display_news& display) {
    const int timeout = static_cast<int>(std::clamp<int64_t>(timeout_ms, 0, INT32_MAX));
    const int x_fd = x_connection_fd();
    if (x_fd >= 0 && watch_display) return sleep_on_connection(x_fd, timeout, display);
    if (x_fd < 0 && driver_can_wait_) {
        SDL_Event event;
        if (sdl.SDL_WaitEventTimeout(&event, timeout) == 1) handle_event(event);
        return false;
    }
    // Headless drivers have no events of their own to wait for, and a
    // sleep that need not watch the display asks it after: either way
    // only a signal ends the sleep early.
    sleep_for_signal(timeout);
    return true;
}

// One sleep in poll() on the display's connection: SDL's own wait asks
// the display for events several times around each sleep, which costs
// more than the blink it waits for, and wakes itself through a second
// connection, which a dead server would make a fatal error. Events that a
// reply's wait has already read sit in Xlib's queue, where poll() cannot
// see them: they are taken first.
bool event_pump::sleep_on_connection(int x_fd, int timeout_ms, display_news& display) {
    if (x_display_ == nullptr || QLength(x_display_) > 0 || display.events_may_wait) sdl.SDL_PumpEvents();
    display.events_may_wait = false;
    if (sdl.SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x_window_lost()) return false;
    const int signal_fd = signal_wake_fd();
    pollfd waits[2] = {{x_fd, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    const int ready = poll(waits, signal_fd >= 0 ? 2 : 1, timeout_ms);
    if (ready > 0 && (waits[1].revents & POLLIN) != 0) drain_signal_pipe(signal_fd);
    return ready > 0;
}

void event_pump::handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: close_input(); break;
    case SDL_WINDOWEVENT: handle_window_event(event.window); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        news_.picture_lost = true;
        news_.needs_whole_frame = true;
        break;
    case SDL_SYSWMEVENT: note_x_event(event); break;
    case SDL_KEYDOWN: handle_key_down(event.key); break;
    case SDL_KEYUP:
        // Text can come without a key press of its own (a composed or
        // remapped character): it must not inherit a released Alt.
        last_key_modifiers_ = event.key.keysym.mod;
        break;
    case SDL_TEXTINPUT: {
        if (waiting_to_close_ || input_closed_) break;
        char32_t characters[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        size_t count = characters_for_text(event.text.text, last_key_modifiers_, characters, std::size(characters));
        for (size_t i = 0; i < count; ++i) push_typed_character(characters[i]);
        break;
    }
    default: break;
    }
}

void event_pump::handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: close_input(); break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: news_.needs_whole_frame = true; break;
    default: break;
    }
}

void event_pump::handle_key_down(const SDL_KeyboardEvent& key) {
    trace_window("key");
    last_key_modifiers_ = key.keysym.mod;
    const key_action action = action_for_key_down(key.keysym.scancode, key.keysym.sym, key.keysym.mod, key.repeat != 0);
    if (action.what == key_action::kind::toggle_fullscreen) {
        toggle_fullscreen();
        return;
    }
    if (waiting_to_close_) {
        if (!is_modifier_key(key.keysym.scancode)) closing_key_pressed_ = true;
        return;
    }
    if (input_closed_) return;
    if (action.what == key_action::kind::key) push_pc_key(action.key, action.modifiers);
}

// The program reads Esc from now on and ends through its own paths.
void event_pump::close_input() {
    input_closed_ = true;
    end_input();
}

void event_pump::toggle_fullscreen() {
    const bool fullscreen = (sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    sdl.SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    news_.needs_whole_frame = true;
}
