// The window's events and waits: keys and text into the key queue, the
// window's own changes, and sleeping until an event, a signal or a
// deadline.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <iterator>

#include "hosts/window/key_mapping.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/window_host.h"
#include "hosts/window/x_errors.h"

namespace {

// How long after the connection was read dry a key check skips reading
// it again: the game checks for a key twice after each drawing.
constexpr int64_t connection_fresh_ns = 1000000;

// Waits no key ends that are at most this long (a click's tone, the rest
// between two) sleep through the display's events: the key that started
// the click is let go during it, and its release, like anything else the
// display sends, can wait in the connection until the tone has ended.
constexpr int64_t display_quiet_wait_ms = 250;

}  // namespace

// Whether asking the display for events can find any: on X, only when
// its connection has something to read or Xlib holds read events, for a
// pump costs several reads; and at least every few seconds, as SDL keeps
// the screen saver off from its pump.
bool window_host::display_may_have_events() {
    const int x_fd = x_connection_fd();
    if (x_fd < 0 || x_display_ == nullptr) return true;
    if (QLength(x_display_) > 0 || monotonic_ms() - last_pump_ms_ >= 10000) return true;
    if (boot_clock_ns() - connection_read_ns_ < connection_fresh_ns) return false;
    pollfd readable{x_fd, POLLIN, 0};
    return poll(&readable, 1, 0) > 0;
}

void window_host::take_events(bool ask_display) {
    if (ask_display && display_may_have_events()) {
        sdl.SDL_PumpEvents();
        last_pump_ms_ = monotonic_ms();
    }
    SDL_Event event;
    while (sdl.SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle_event(event);
    notice_lost_window();
}

bool window_host::block_for_events(int64_t timeout_ms, bool watch_display) {
    if (timeout_ms < 0) timeout_ms = 0;
    if (timeout_ms > INT32_MAX) timeout_ms = INT32_MAX;
    const int signal_fd = signal_wake_fd();
    const auto drain_signal_pipe = [signal_fd] {
        // Emptied, so the next sleep is one again; the SDL_QUIT the
        // watcher sent first carries the news.
        char drained[64];
        while (read(signal_fd, drained, sizeof drained) > 0) {
        }
    };
    const int x_fd = x_connection_fd();
    if (x_fd >= 0 && !watch_display) {
        // Only a signal ends the sleep; the display is asked after it.
        pollfd wake{signal_fd, POLLIN, 0};
        if (poll(&wake, signal_fd >= 0 ? 1 : 0, static_cast<int>(timeout_ms)) > 0) drain_signal_pipe();
        return true;
    }
    if (x_fd >= 0) {
        // One sleep in poll() on the display's connection: SDL's own wait
        // asks the display for events several times around each sleep,
        // which costs more than the blink it waits for, and wakes itself
        // through a second connection, which a dead server would make a
        // fatal error. Events that a reply's wait has already read sit in
        // Xlib's queue, where poll() cannot see them: they are taken first.
        if (x_display_ == nullptr || QLength(x_display_) > 0 || events_may_wait_) sdl.SDL_PumpEvents();
        events_may_wait_ = false;
        if (sdl.SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x_window_lost()) return false;
        pollfd waits[2] = {{x_fd, POLLIN, 0}, {signal_fd, POLLIN, 0}};
        const int ready = poll(waits, signal_fd >= 0 ? 2 : 1, static_cast<int>(timeout_ms));
        if (ready > 0 && (waits[1].revents & POLLIN) != 0) drain_signal_pipe();
        return ready > 0;
    }
    if (driver_can_wait_) {
        SDL_Event event;
        if (sdl.SDL_WaitEventTimeout(&event, static_cast<int>(timeout_ms)) == 1) handle_event(event);
        return false;
    }
    // Headless drivers have no events of their own to wait for; only a
    // signal can end the sleep early.
    pollfd wake{signal_fd, POLLIN, 0};
    if (poll(&wake, signal_fd >= 0 ? 1 : 0, static_cast<int>(timeout_ms)) > 0) drain_signal_pipe();
    return true;
}

void window_host::wait_until(int64_t deadline_ms, bool until_key) {
    bool ask_display = true;
    for (;;) {
        take_events(ask_display);
        const pc_model& model = pc();
        // Once input has ended every wait ends too, so a closed window
        // ends the program within a moment, not after the title's second.
        if (model.input_ended || (until_key && key_waiting())) return;
        const int64_t now_ms = monotonic_ms();
        draw_if_due(now_ms);
        if (now_ms >= deadline_ms) return;
        int64_t wake_ms = next_wake_ms(now_ms);
        if (wake_ms > deadline_ms) wake_ms = deadline_ms;
        ask_display = block_for_events(wake_ms - now_ms, until_key || deadline_ms - now_ms > display_quiet_wait_ms);
    }
}

void window_host::handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        input_closed_ = true;
        end_input();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            input_closed_ = true;
            end_input();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: window_needs_frame_ = true; break;
        default: break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The renderer that shows the window's image lost it: send the
        // whole picture again.
        screen_picture_forget(*picture_);
        window_needs_frame_ = true;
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

void window_host::handle_key_down(const SDL_KeyboardEvent& key) {
    trace("key");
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

// A window gone from outside (the X server ended, or another client closed
// the connection or destroyed the window) ends the input, as the close
// button does.
void window_host::notice_lost_window() {
    if (input_closed_ || !x_window_lost()) return;
    input_closed_ = true;
    end_input();
}

void window_host::toggle_fullscreen() {
    const bool fullscreen = (sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    sdl.SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_needs_frame_ = true;
}
