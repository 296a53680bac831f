// The desktop window: the modelled PC's screen in an SDL window, its
// keyboard from SDL's key and text events, its speaker on the sound card.
#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/posix/boot_clock.h"
#include "hosts/posix/quiet_stderr.h"
#include "hosts/posix/write_all.h"
#include "hosts/speaker/speaker_audio.h"
#include "hosts/host_drivers.h"
#include "hosts/window/blink.h"
#include "hosts/window/key_mapping.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/viewport.h"
#include "hosts/window/x_errors.h"
#include "platform/host.h"
#include "platform/screen_changes.h"
#include "platform/screen_render.h"

namespace {

constexpr const char* window_title = "Kalvendrome";
constexpr const char* closing_title = "Kalvendrome - press a key to close";
// Pictures at most this often: a flood of changes is drawn at the
// display's pace, yet a key's echo waits at most half of a 60 Hz frame
// behind a blink that was just drawn.
constexpr int64_t frame_interval_ms = 8;
// Room left on the desktop for panels and the window's frame when the
// first window size is chosen.
constexpr int desktop_margin = 64;

// The drivers of a desktop session, as opposed to SDL's headless ones.
bool on_desktop_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

class window_host final : public host {
public:
    bool start(std::string& why_not);

    int64_t monotonic_ms() override { return boot_clock_ms(); }
    void wait_until(int64_t deadline_ms, bool until_key) override;
    void present(const pc_model& model) override;
    void speaker(bool on, uint16_t frequency_hz) override { speaker_audio_set(on, frequency_hz); }
    void write_stdout(const char* text, size_t length) override;
    bool stdout_on_screen() override { return true; }
    void mode_changed(video_mode mode, uint8_t background) override;
    [[noreturn]] void end_program(int exit_code) override;

private:
    void handle_event(const SDL_Event& event);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void toggle_fullscreen();
    void notice_lost_window();
    // Draws a frame when the picture or the window needs one and a frame's
    // time has passed since the last (next_wake_ms says when to come back).
    void draw_if_due(int64_t now_ms);
    void upload_picture(blink_phase phase);
    void draw_frame();
    int64_t next_wake_ms(int64_t now_ms) const;
    void block_for_events(int64_t timeout_ms);
    void wait_for_closing_key();
    void trace(const char* what);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool driver_can_wait_ = false;
    bool stdout_is_terminal_ = false;
    std::FILE* frame_log_ = nullptr;

    const pc_model* model_ = nullptr;
    // The texture has had a picture, of this size.
    bool uploaded_once_ = false;
    picture_size uploaded_size_{screen_width, screen_height};
    // Rows of the texture uploaded since the last frame, first > last for
    // none.
    int dirty_first_row_ = 0;
    int dirty_last_row_ = -1;
    // The whole window must be drawn again: resized, exposed, toggled, or
    // a new kind of picture.
    bool window_needs_frame_ = true;
    // The renderer keeps the last frame, so a frame may redraw only the
    // changed rows.
    bool renderer_keeps_frame_ = false;
    int64_t last_frame_ms_ = -frame_interval_ms;

    uint16_t last_key_modifiers_ = 0;
    bool input_closed_ = false;  // the close button or a signal
    bool closing_key_pressed_ = false;
    bool waiting_to_close_ = false;

    video_mode mode_ = video_mode::text;
    bool printed_in_text_mode_ = false;

    // The picture as the texture has it, and what it still lacks.
    screen_picture picture_;
};

bool window_host::start(std::string& why_not) {
    const char* forced_driver = std::getenv("SDL_VIDEODRIVER");
    const bool driver_forced = forced_driver != nullptr && *forced_driver != '\0';
    const char* x_display = std::getenv("DISPLAY");
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    const bool has_display =
        (x_display != nullptr && *x_display != '\0') || (wayland_display != nullptr && *wayland_display != '\0');
    if (!driver_forced && !has_display) {
        why_not = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }

    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "0", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, window_title);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, window_title);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // A picture that changes once a second costs least drawn by SDL's own
    // renderer into the window's shared-memory image: only the changed
    // rows are drawn, and no GL stack (a software one, under Xvfb or a
    // remote display, wakes many threads for every frame) is loaded. The
    // environment can still choose another renderer.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // Every thread SDL starts from here on inherits the block, so the
    // signals reach only the watcher.
    block_end_signals();
    tolerate_messages_to_gone_windows();
    {
        quiet_stderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why_not = std::string("cannot open the display (") + SDL_GetError() + ")";
            SDL_Quit();
            unblock_end_signals();
            return false;
        }
        // SDL falls back to its headless drivers when the display cannot be
        // opened; a window nobody sees is no front end, unless asked for.
        if (!driver_forced && !on_desktop_driver()) {
            why_not = "cannot open the display";
            if (x_display != nullptr && *x_display != '\0') why_not += std::string(" ") + x_display;
            SDL_Quit();
            unblock_end_signals();
            return false;
        }
        SDL_Rect usable{0, 0, 0, 0};
        int scale = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = window_scale_for(usable.w - desktop_margin, usable.h - desktop_margin, screen_width,
                                     screen_height);
        window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                   screen_height * scale, SDL_WINDOW_RESIZABLE);
        if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ != nullptr)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         screen_width, screen_height);
    }
    if (texture_ == nullptr) {
        why_not = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_Quit();
        unblock_end_signals();
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    watch_x_window(window_);
    SDL_RendererInfo renderer_info{};
    // Only the software renderer's frame is the window's own image, kept
    // from one frame to the next.
    renderer_keeps_frame_ = SDL_GetRendererInfo(renderer_, &renderer_info) == 0 && renderer_info.name != nullptr &&
                            std::strcmp(renderer_info.name, "software") == 0;
    SDL_SetWindowMinimumSize(window_, screen_width / 4, screen_height / 4);
    SDL_DisableScreenSaver();
    SDL_StartTextInput();

    // Only the desktop drivers can sleep in the event loop until something
    // happens; the headless ones are pumped by us between sleeps.
    driver_can_wait_ = on_desktop_driver();
    start_signal_watch();
    // A report written to a closed pipe must not end the program.
    signal(SIGPIPE, SIG_IGN);
    stdout_is_terminal_ = isatty(STDOUT_FILENO) != 0;

    const char* frame_log_path = std::getenv("KALVENDROME_FRAME_LOG");
    if (frame_log_path != nullptr && *frame_log_path != '\0') frame_log_ = std::fopen(frame_log_path, "w");

    speaker_audio_open();

    // A first black frame, so the window is never left undrawn.
    draw_frame();
    last_frame_ms_ = -frame_interval_ms;
    return true;
}

void window_host::trace(const char* what) {
    if (frame_log_ == nullptr) return;
    std::fprintf(frame_log_, "%s %.3f\n", what, static_cast<double>(boot_clock_ns()) / 1e6);
    std::fflush(frame_log_);
}

void window_host::write_stdout(const char* text, size_t length) {
    if (mode_ == video_mode::text) printed_in_text_mode_ = true;
    // On a terminal the text screen in the window is where output shows,
    // as on a PC; redirected, it is also kept in the file or pipe.
    if (!stdout_is_terminal_) write_all(STDOUT_FILENO, text, length);
}

void window_host::mode_changed(video_mode mode, uint8_t /*background*/) {
    mode_ = mode;
    printed_in_text_mode_ = false;
}

void window_host::present(const pc_model& model) {
    model_ = &model;
    draw_if_due(monotonic_ms());
}

void window_host::upload_picture(blink_phase phase) {
    screen_picture& picture = picture_;
    screen_picture_update(picture, *model_, phase.characters_lit, phase.cursor_lit);
    const bool whole = picture.whole;
    const screen_area area = picture.changed;
    if (!area.empty()) {
        // Only what differs from what the texture holds: a second of play
        // changes a few digits. Colour 0 already shows the background.
        const SDL_Rect rectangle{area.x, area.y, area.width, area.height};
        void* pixels = nullptr;
        int pitch = 0;
        // A texture that will not lock keeps the changes waiting: they are
        // sent with the next frame.
        if (SDL_LockTexture(texture_, &rectangle, &pixels, &pitch) != 0) return;
        for (int y = 0; y < area.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
            const uint8_t* source = picture.colours + (area.y + y) * picture.size.width + area.x;
            for (int x = 0; x < area.width; ++x) row[x] = 0xFF000000u | pc_palette_rgb[source[x] & 0x0F];
        }
        SDL_UnlockTexture(texture_);
        screen_picture_sent(picture);
        const int first = area.y;
        const int last = area.y + area.height - 1;
        if (dirty_first_row_ > dirty_last_row_) {
            dirty_first_row_ = first;
            dirty_last_row_ = last;
        } else {
            dirty_first_row_ = std::min(dirty_first_row_, first);
            dirty_last_row_ = std::max(dirty_last_row_, last);
        }
    }
    if (whole) window_needs_frame_ = true;
    uploaded_size_ = picture.size;
    uploaded_once_ = true;
}

void window_host::draw_frame() {
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const viewport place = fit_picture(output_width, output_height, uploaded_size_.width, uploaded_size_.height);
    const int scale = uploaded_size_.width > 0 ? place.width / uploaded_size_.width : 0;
    const bool rows_only = renderer_keeps_frame_ && !window_needs_frame_ && uploaded_once_ && scale >= 1 &&
                           place.width == uploaded_size_.width * scale;
    if (rows_only) {
        if (dirty_first_row_ > dirty_last_row_) return;
        const int rows = dirty_last_row_ - dirty_first_row_ + 1;
        const SDL_Rect source{0, dirty_first_row_, uploaded_size_.width, rows};
        const SDL_Rect target{place.x, place.y + dirty_first_row_ * scale, place.width, rows * scale};
        SDL_RenderCopy(renderer_, texture_, &source, &target);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (uploaded_once_) {
            const SDL_Rect source{0, 0, uploaded_size_.width, uploaded_size_.height};
            const SDL_Rect target{place.x, place.y, place.width, place.height};
            SDL_RenderCopy(renderer_, texture_, &source, &target);
        }
    }
    SDL_RenderPresent(renderer_);
    dirty_first_row_ = 0;
    dirty_last_row_ = -1;
    window_needs_frame_ = false;
    trace("frame");
}

void window_host::draw_if_due(int64_t now_ms) {
    if (model_ == nullptr) return;
    const blink_phase phase = blink_phase_at(now_ms);
    const bool picture_stale = screen_picture_stale(picture_, *model_, phase.characters_lit, phase.cursor_lit);
    if (!picture_stale && !window_needs_frame_) return;
    if (now_ms < last_frame_ms_ + frame_interval_ms) return;
    if (picture_stale) upload_picture(phase);
    draw_frame();
    last_frame_ms_ = now_ms;
}

int64_t window_host::next_wake_ms(int64_t now_ms) const {
    int64_t wake_ms = INT64_MAX;
    if (model_ == nullptr) return wake_ms;
    const blink_phase phase = blink_phase_at(now_ms);
    const bool picture_stale = screen_picture_stale(picture_, *model_, phase.characters_lit, phase.cursor_lit);
    if (picture_stale || window_needs_frame_) wake_ms = last_frame_ms_ + frame_interval_ms;
    if (model_->mode == video_mode::text && (picture_.text_blinks || picture_.cursor_shown)) {
        int64_t blink_ms = next_blink_change_ms(now_ms);
        if (blink_ms < wake_ms) wake_ms = blink_ms;
    }
    return wake_ms;
}

void window_host::block_for_events(int64_t timeout_ms) {
    if (timeout_ms < 0) timeout_ms = 0;
    if (timeout_ms > INT32_MAX) timeout_ms = INT32_MAX;
    const int x_fd = x_connection_fd();
    if (x_fd >= 0) {
        // What Xlib has already read waits in its queue, not in the socket.
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x_window_lost()) return;
        pollfd wake[2] = {{x_fd, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
        if (poll(wake, wake[1].fd >= 0 ? 2 : 1, static_cast<int>(timeout_ms)) > 0 && wake[1].revents != 0) {
            char drained[64];
            while (read(wake[1].fd, drained, sizeof drained) > 0) {
            }
        }
        SDL_PumpEvents();
        return;
    }
    if (driver_can_wait_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout_ms)) == 1) handle_event(event);
        return;
    }
    // Headless drivers have no events of their own to wait for; only a
    // signal can end the sleep early.
    pollfd wake{signal_wake_fd(), POLLIN, 0};
    if (poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(timeout_ms)) > 0) {
        // Emptied, so the next sleep is one again; the SDL_QUIT the
        // watcher also sent carries the news.
        char drained[64];
        while (read(wake.fd, drained, sizeof drained) > 0) {
        }
    }
    SDL_PumpEvents();
}

void window_host::wait_until(int64_t deadline_ms, bool until_key) {
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) handle_event(event);
        notice_lost_window();
        const pc_model& model = pc();
        // Once input has ended every wait ends too, so a closed window
        // ends the program within a moment, not after the title's second.
        if (model.input_ended || (until_key && key_waiting())) return;
        const int64_t now_ms = monotonic_ms();
        draw_if_due(now_ms);
        if (now_ms >= deadline_ms) return;
        int64_t wake_ms = next_wake_ms(now_ms);
        if (wake_ms > deadline_ms) wake_ms = deadline_ms;
        block_for_events(wake_ms - now_ms);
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
        case SDL_WINDOWEVENT_MAXIMIZED:
            window_needs_frame_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents are gone: upload it again.
        screen_picture_forget(picture_);
        window_needs_frame_ = true;
        break;
    case SDL_SYSWMEVENT:
        note_x_event(event);
        break;
    case SDL_KEYDOWN:
        handle_key_down(event.key);
        break;
    case SDL_KEYUP:
        // Text can come without a key press of its own (a composed or
        // remapped character): it must not inherit a released Alt.
        last_key_modifiers_ = event.key.keysym.mod;
        break;
    case SDL_TEXTINPUT: {
        if (waiting_to_close_ || input_closed_) break;
        uint8_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        size_t count = codes_for_text(event.text.text, last_key_modifiers_, codes, sizeof codes);
        for (size_t i = 0; i < count; ++i) push_key(codes[i]);
        break;
    }
    default:
        break;
    }
}

void window_host::handle_key_down(const SDL_KeyboardEvent& key) {
    trace("key");
    last_key_modifiers_ = key.keysym.mod;
    const key_action action =
        action_for_key_down(key.keysym.scancode, key.keysym.sym, key.keysym.mod, key.repeat != 0);
    if (action.what == key_action::kind::toggle_fullscreen) {
        toggle_fullscreen();
        return;
    }
    if (waiting_to_close_) {
        if (!is_modifier_key(key.keysym.scancode)) closing_key_pressed_ = true;
        return;
    }
    if (input_closed_) return;
    if (action.what == key_action::kind::code) push_key(action.value);
    if (action.what == key_action::kind::extended) push_extended_key(action.value);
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
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_needs_frame_ = true;
}

void window_host::wait_for_closing_key() {
    waiting_to_close_ = true;
    SDL_SetWindowTitle(window_, closing_title);
    while (!closing_key_pressed_ && !input_closed_) {
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) handle_event(event);
        notice_lost_window();
        if (closing_key_pressed_ || input_closed_) break;
        const int64_t now_ms = monotonic_ms();
        draw_if_due(now_ms);
        int64_t wake_ms = next_wake_ms(now_ms);
        // Nothing to draw: sleep until an event, in long slices.
        if (wake_ms == INT64_MAX) wake_ms = now_ms + 3600 * 1000;
        block_for_events(wake_ms - now_ms);
    }
}

void window_host::end_program(int exit_code) {
    // The report stays readable in the window until the players have seen
    // it; any other ending closes at once.
    if (mode_ == video_mode::text && printed_in_text_mode_ && !input_closed_ && !pc().input_ended)
        wait_for_closing_key();
    speaker_audio_close();
    stop_signal_events();
    // Through a lost connection SDL's shutdown would only meet new errors.
    if (!x_connection_lost()) {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    if (frame_log_ != nullptr) std::fclose(frame_log_);
    std::fflush(nullptr);
    // _exit: the program's work is done and flushed; nothing of SDL's or
    // the X libraries' teardown may change the exit code.
    _exit(exit_code);
}

window_host the_window_host;

}  // namespace

host* start_window_host(std::string& why_not) {
    if (!the_window_host.start(why_not)) return nullptr;
    return &the_window_host;
}
