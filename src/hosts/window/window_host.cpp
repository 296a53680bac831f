// The desktop window: the modelled PC's screen in an SDL window, its
// keyboard from SDL's key and text events, its speaker on the sound card.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "hosts/posix/boot_clock.h"
#include "hosts/posix/quiet_stderr.h"
#include "hosts/posix/write_all.h"
#include "hosts/sdl/sdl_library.h"
#include "hosts/speaker/speaker_audio.h"
#include "hosts/host_drivers.h"
#include "platform/text_blink.h"
#include "hosts/window/key_mapping.h"
#include "hosts/window/picture_scaling.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/speech_service.h"
#include "hosts/window/viewport.h"
#include "hosts/window/window_image.h"
#include "hosts/window/x_areas.h"
#include "hosts/window/x_errors.h"
#include "hosts/window/x_presents.h"
#include "platform/announcer.h"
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
// Where the X server cannot share the image's memory (a remote display):
// areas up to this many window pixels go through its connection, with no
// reply to wait for; larger ones cost less as SDL sends them, reply and all.
constexpr int most_pixels_through_socket = 16 * 1024;
// How long after the connection was read dry a key check skips reading
// it again: the game checks for a key twice after each drawing.
constexpr int64_t connection_fresh_ns = 1000000;
// Room left on the desktop for panels and the window's frame when the
// first window size is chosen.
constexpr int desktop_margin = 64;
// Blink phases handed to the X server reach ahead twice as far as the
// screen has stayed the same, within these bounds (64 phases at most), and
// the next are handed over when half of that is left: a handing over wakes
// the program and the server, each costing about what a phase does. The
// server cannot be told to drop them: when the screen changes, those still
// to come are replaced, and when it stops blinking (the game starts) they
// still wake it, so a screen just changed, which may change again soon,
// gets the shorter reach.
constexpr int64_t presents_least_ahead_ms = 1000;
constexpr int64_t presents_most_ahead_ms = 8000;
// A presentation due when it was replaced is done by this much later.
constexpr int64_t presents_resend_after_ms = 100;
// Waits no key ends that are at most this long (a click's tone, the rest
// between two) sleep through the display's events: the key that started
// the click is let go during it, and its release, like anything else the
// display sends, can wait in the connection until the tone has ended.
constexpr int64_t display_quiet_wait_ms = 250;
constexpr int64_t speech_hand_over_ms = 500;

// The blink phases in the order of their pictures for x_presents.
constexpr blink_phase presented_phases[x_present_phases] = {
    {true, true}, {true, false}, {false, true}, {false, false}};
int presented_phase_of(blink_phase phase) { return (phase.characters_lit ? 0 : 2) + (phase.cursor_lit ? 0 : 1); }

// The drivers of a desktop session, as opposed to SDL's headless ones.
bool on_desktop_driver() {
    const char* driver = sdl.SDL_GetCurrentVideoDriver();
    return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// The video drivers that keep a window's image in memory the program can
// write (X11's shared memory, the headless drivers' own buffers).
bool has_own_window_image(const char* driver) {
    if (driver == nullptr) return false;
    return std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "offscreen") == 0 ||
           std::strcmp(driver, "dummy") == 0;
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
    void announce(const char* text) override { speech_.say(text); }

private:
    void open_speech();
    void handle_event(const SDL_Event& event);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void toggle_fullscreen();
    void notice_lost_window();
    // Draws a frame when the picture or the window needs one and a frame's
    // time has passed since the last (next_wake_ms says when to come back).
    void draw_if_due(int64_t now_ms);
    void upload_picture(blink_phase phase);
    void draw_frame();
    bool fetch_surface();
    bool blinks_presented() const;
    void plan_presented_blinks(int64_t now_ms);
    bool make_phase_pictures(const SDL_Rect& also, SDL_Rect& area);
    bool hand_over_phase_pictures(const SDL_Rect& also);
    void queue_presented_blinks(int64_t now_ms);
    void stop_presented_blinks();
    void resend_area(SDL_Rect area);
    void clear_image();
    int64_t next_wake_ms(int64_t now_ms) const;
    // Sleeps until an event, a signal or the timeout; true when the display
    // may have sent events that are not yet taken.
    bool block_for_events(int64_t timeout_ms, bool watch_display = true);
    void take_events(bool ask_display);
    bool display_may_have_events();
    void wait_for_closing_key();
    void trace(const char* what);

    SDL_Window* window_ = nullptr;
    speech_service speech_;
    // SDL's image of the window: a frame writes the changed areas into it
    // (or into the shared image that stands in for it), scaled, and sends
    // the server those areas alone. Fetched again after the window changes
    // size.
    SDL_Surface* surface_ = nullptr;
    // Where a frame draws: the surface's pixels, or the shared image of
    // our own that stands in for them (the same size and pixel layout).
    window_image image_;
    bool drew_shared_ = false;
    viewport place_{0, 0, 0, 0};
    picture_size sampled_size_{0, 0};  // the picture size scaling_ is for
    picture_scaling scaling_;
    uint32_t surface_colours_[16] = {};
    bool driver_can_wait_ = false;
    // The X display, and when its events were last asked for.
    Display* x_display_ = nullptr;
    int64_t last_pump_ms_ = 0;
    // When sending a frame through Xlib last read the connection dry (its
    // flush reads what has come): a key check right after needs no read.
    int64_t connection_read_ns_ = INT64_MIN;
    bool stdout_is_terminal_ = false;
    std::FILE* frame_log_ = nullptr;

    const pc_model* model_ = nullptr;
    // The window's image has had a picture, of this size.
    bool uploaded_once_ = false;
    picture_size uploaded_size_{screen_width, screen_height};
    // Areas of the picture to send with the next frame, in picture pixels.
    static constexpr int max_changes = 8;
    SDL_Rect changes_[max_changes] = {};
    int change_count_ = 0;
    // The whole window must be drawn again: resized, exposed, toggled, or
    // a new kind of picture.
    bool window_needs_frame_ = true;
    int64_t last_frame_ms_ = -frame_interval_ms;

    uint16_t last_key_modifiers_ = 0;
    bool input_closed_ = false;  // the close button or a signal
    bool closing_key_pressed_ = false;
    bool waiting_to_close_ = false;

    video_mode mode_ = video_mode::text;
    bool printed_in_text_mode_ = false;

    // The picture as the window has it, and what it still lacks. On the
    // heap: as a member it would make the program file 600 KB larger.
    std::unique_ptr<screen_picture> picture_;

    // The text screen's blinking as the X server shows it by itself
    // (x_presents): the screen's version and the window's place its
    // pictures were made for, and the last phase change handed over.
    // Between changes of the screen the program then wakes every few
    // seconds, not at each of the eight phases a second.
    bool presents_on_ = false;
    uint32_t presents_version_ = 0;
    viewport presents_place_{0, 0, 0, 0};
    int64_t presents_queued_to_ms_ = 0;
    int64_t presents_planned_ms_ = 0;  // when the screen last changed
    int64_t presents_refill_ms_ = 0;   // when to hand over the next
    // The part of the picture the pictures show (picture pixels), and until
    // when it stays wider than the blinking part: see plan_presented_blinks.
    SDL_Rect presents_shown_{0, 0, 0, 0};
    int64_t presents_widened_until_ms_ = INT64_MIN;
    // After the window's picture moved, the blinking is drawn directly a
    // while, until the presentations of the old place are all done.
    int64_t presents_resume_ms_ = INT64_MIN;
    // After the presentations stopped, their area is sent again then.
    SDL_Rect presents_resend_area_{0, 0, 0, 0};
    int64_t presents_resend_ms_ = INT64_MAX;
    // Reading the server's frame count may have read events past Xlib's
    // queue: the next sleep pumps first.
    bool events_may_wait_ = false;
    std::vector<uint8_t> phase_colours_;  // the blinking cells in a phase
    std::vector<uint8_t> phase_pixels_;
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
    if (!load_sdl(why_not)) return false;

    sdl.SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "0", SDL_HINT_OVERRIDE);
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    sdl.SDL_SetHint(SDL_HINT_APP_NAME, window_title);
    sdl.SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, window_title);

    // Every thread SDL starts from here on inherits the block, so the
    // signals reach only the watcher.
    block_end_signals();
    tolerate_messages_to_gone_windows();
    {
        quiet_stderr quiet;
        if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why_not = std::string("cannot open the display (") + sdl.SDL_GetError() + ")";
            sdl.SDL_Quit();
            unblock_end_signals();
            return false;
        }
        // SDL falls back to its headless drivers when the display cannot be
        // opened; a window nobody sees is no front end, unless asked for.
        if (!driver_forced && !on_desktop_driver()) {
            why_not = "cannot open the display";
            if (x_display != nullptr && *x_display != '\0') why_not += std::string(" ") + x_display;
            sdl.SDL_Quit();
            unblock_end_signals();
            return false;
        }
        SDL_Rect usable{0, 0, 0, 0};
        int scale = 1;
        if (sdl.SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = window_scale_for(usable.w - desktop_margin, usable.h - desktop_margin, screen_width,
                                     screen_height);
        window_ = sdl.SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                   screen_height * scale, SDL_WINDOW_RESIZABLE);
        // A picture that changes once a second costs least drawn into the
        // window's shared-memory image, and only where it changed: the X
        // server is sent those areas alone (a renderer would present the
        // whole window each frame), and no GL stack (a software one, under
        // Xvfb or a remote display, wakes many threads for every frame) is
        // loaded. Drivers without an image of their own (Wayland) get one
        // that SDL shows through its renderer.
        if (window_ != nullptr && has_own_window_image(sdl.SDL_GetCurrentVideoDriver()))
            sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (window_ != nullptr) surface_ = sdl.SDL_GetWindowSurface(window_);
    }
    if (surface_ == nullptr) {
        why_not = std::string("cannot open a window (") + sdl.SDL_GetError() + ")";
        sdl.SDL_Quit();
        unblock_end_signals();
        return false;
    }
    watch_x_window(window_);
    SDL_SysWMinfo system_info;
    SDL_VERSION(&system_info.version);
    if (sdl.SDL_GetWindowWMInfo(window_, &system_info) == SDL_TRUE && system_info.subsystem == SDL_SYSWM_X11)
        x_display_ = system_info.info.x11.display;
    picture_ = std::make_unique<screen_picture>();
    sdl.SDL_SetWindowMinimumSize(window_, screen_width / 4, screen_height / 4);
    sdl.SDL_DisableScreenSaver();
    sdl.SDL_StartTextInput();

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
    if (announcements_enabled()) open_speech();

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
    screen_picture& picture = *picture_;
    screen_picture_update(picture, *model_, phase.characters_lit, phase.cursor_lit);
    if (picture.whole) {
        window_needs_frame_ = true;
        change_count_ = 0;
    } else if (!picture.changed.empty()) {
        // Bands of changed rows, each with the columns that changed in it:
        // a second of play changes a few digits and the flashing square,
        // far apart. A band goes on over a few unchanged rows: one area
        // costs the server less than several small ones.
        const int end = picture.changed.y + picture.changed.height;
        int y = picture.changed.y;
        while (y < end) {
            if (picture.rows[y].empty()) {
                ++y;
                continue;
            }
            SDL_Rect band{picture.rows[y].first, y, 0, 0};
            int right = picture.rows[y].last;
            int bottom = y;
            for (int quiet = 0; y < end && quiet < 8; ++y) {
                const screen_span& span = picture.rows[y];
                if (span.empty()) {
                    ++quiet;
                    continue;
                }
                quiet = 0;
                bottom = y;
                band.x = std::min<int>(band.x, span.first);
                right = std::max<int>(right, span.last);
            }
            band.w = right - band.x + 1;
            band.h = bottom - band.y + 1;
            if (change_count_ < max_changes) {
                changes_[change_count_++] = band;
            } else {
                SDL_Rect& merged = changes_[max_changes - 1];
                sdl.SDL_UnionRect(&merged, &band, &merged);
            }
        }
    }
    // The picture's colours are what the window's image is drawn from.
    screen_picture_sent(picture);
    uploaded_size_ = picture.size;
    uploaded_once_ = true;
}

// The window's image, fetched again when the window changed size; the
// picture's place and scale follow it.
bool window_host::fetch_surface() {
    SDL_Surface* surface = sdl.SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    const viewport place = fit_picture(surface->w, surface->h, uploaded_size_.width, uploaded_size_.height);
    if (surface != surface_ || place.x != place_.x || place.y != place_.y || place.width != place_.width ||
        place.height != place_.height || sampled_size_.width != uploaded_size_.width ||
        sampled_size_.height != uploaded_size_.height || scaling_.first_column_of.empty()) {
        surface_ = surface;
        place_ = place;
        sampled_size_ = uploaded_size_;
        window_needs_frame_ = true;
        // The 16 colours as this surface stores them, once for it rather
        // than at every frame.
        for (int i = 0; i < 16; ++i) {
            const uint32_t rgb = pc_palette_rgb[i];
            surface_colours_[i] = sdl.SDL_MapRGB(surface_->format, static_cast<Uint8>(rgb >> 16),
                                             static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
        }
        make_picture_scaling(scaling_, uploaded_size_.width, uploaded_size_.height, place);
    }
    return true;
}

// The whole image black, the picture's border included.
void window_host::clear_image() {
    const uint32_t black = sdl.SDL_MapRGB(surface_->format, 0, 0, 0);
    if (image_.pixels == surface_->pixels) {
        sdl.SDL_FillRect(surface_, nullptr, black);
        return;
    }
    fill_window_image(image_, black);
}

void window_host::draw_frame() {
    if (!fetch_surface()) return;
    // Our own shared image where the X server has one for us: every area,
    // the whole window too, then goes out without a reply to wait for.
    const bool usable = x_areas_ready(window_, surface_);
    const bool shared = usable && x_areas_image(image_);
    if (shared != drew_shared_) window_needs_frame_ = true;  // the other image is out of date
    drew_shared_ = shared;
    if (!shared && SDL_MUSTLOCK(surface_) && sdl.SDL_LockSurface(surface_) != 0) return;
    if (!shared)
        image_ = plain_window_image(static_cast<uint8_t*>(surface_->pixels), 0, 0, surface_->w, surface_->h,
                                    surface_->pitch, surface_->format->BytesPerPixel);
    SDL_Rect sent[max_changes];
    int sent_count = 0;
    int sent_pixels = 0;
    if (window_needs_frame_) {
        clear_image();
        if (uploaded_once_ && place_.width > 0 && place_.height > 0)
            draw_scaled(scaling_, surface_colours_, picture_->colours, image_, 0, 0, uploaded_size_.width - 1,
                        uploaded_size_.height - 1);
    } else {
        for (int i = 0; i < change_count_; ++i) {
            const SDL_Rect& area = changes_[i];
            const int right = area.x + area.w - 1;
            const int bottom = area.y + area.h - 1;
            draw_scaled(scaling_, surface_colours_, picture_->colours, image_, area.x, area.y, right, bottom);
            const pixel_area target = scaled_area(scaling_, area.x, area.y, right, bottom);
            if (target.width > 0 && target.height > 0) {
                sent[sent_count++] = {target.x, target.y, target.width, target.height};
                sent_pixels += target.width * target.height;
            }
        }
    }
    if (shared) {
        const SDL_Rect whole{0, 0, surface_->w, surface_->h};
        if (window_needs_frame_ || sent_count > 0) {
            if (window_needs_frame_)
                x_areas_send(&whole, 1);
            else
                x_areas_send(sent, sent_count);
            connection_read_ns_ = boot_clock_ns();
        }
    } else {
        if (SDL_MUSTLOCK(surface_)) sdl.SDL_UnlockSurface(surface_);
        if (window_needs_frame_)
            sdl.SDL_UpdateWindowSurface(window_);
        else if (sent_count > 0 && sent_pixels <= most_pixels_through_socket && usable) {
            x_areas_send(sent, sent_count);
            connection_read_ns_ = boot_clock_ns();
        } else if (sent_count > 0)
            sdl.SDL_UpdateWindowSurfaceRects(window_, sent, sent_count);
    }
    change_count_ = 0;
    window_needs_frame_ = false;
    trace("frame");
}

void window_host::draw_if_due(int64_t now_ms) {
    if (model_ == nullptr) return;
    if (now_ms >= presents_resend_ms_) {
        presents_resend_ms_ = INT64_MAX;
        if (!x_window_lost()) resend_area(presents_resend_area_);
    }
    if (blinks_presented()) {
        if (now_ms < presents_refill_ms_) return;
        // Narrowed to the blinking part again once nothing of the old
        // presentations can come. One of the wider ones due about now and
        // coming after its replacement shows the screen as it still is.
        if (presents_widened_until_ms_ != INT64_MIN && now_ms >= presents_widened_until_ms_) {
            presents_widened_until_ms_ = INT64_MIN;
            if (!hand_over_phase_pictures({0, 0, 0, 0})) {
                stop_presented_blinks();
                return;
            }
        }
        queue_presented_blinks(now_ms);
        return;
    }
    const blink_phase phase = blink_phase_at(now_ms);
    const bool picture_stale = screen_picture_stale(*picture_, *model_, phase.characters_lit, phase.cursor_lit);
    if (!picture_stale && !window_needs_frame_) return;
    if (now_ms < last_frame_ms_ + frame_interval_ms) return;
    if (picture_stale) upload_picture(phase);
    draw_frame();
    last_frame_ms_ = now_ms;
    plan_presented_blinks(now_ms);
}

// The X server shows the phases of the screen as it is: nothing but time
// changes what the window shows.
bool window_host::blinks_presented() const {
    return presents_on_ && !window_needs_frame_ && model_->mode == video_mode::text &&
           model_->screen_version == presents_version_;
}

// After a frame: where the text screen blinks, its phases from now on go
// to the X server as pictures (those already handed over get the new
// ones); elsewhere any still to come are made harmless.
void window_host::plan_presented_blinks(int64_t now_ms) {
    const bool blinking = model_->mode == video_mode::text && (picture_->text_blinks || picture_->cursor_shown);
    if (!blinking || surface_ == nullptr || x_window_lost() || !x_presents_ready(window_, surface_)) {
        stop_presented_blinks();
        return;
    }
    const bool same_place = presents_place_.x == place_.x && presents_place_.y == place_.y &&
                            presents_place_.width == place_.width && presents_place_.height == place_.height;
    if (presents_on_ && !same_place) {
        stop_presented_blinks();
        presents_resume_ms_ = now_ms + 4 * cursor_blink_half_period_ms;
    }
    if (now_ms < presents_resume_ms_) return;
    if (presents_on_ && presents_version_ == model_->screen_version) return;
    // A presentation of the old pictures that is due about now can come
    // after the new ones replaced it, and after the frame: so the new
    // pictures also show, as it is now, what the old ones showed, for a few
    // phases; and that area is sent again at once as the window's image
    // has it (the server's last phase there may not be the image's).
    const bool was_on = presents_on_;
    const SDL_Rect previous = was_on ? x_presents_area() : SDL_Rect{0, 0, 0, 0};
    if (!hand_over_phase_pictures(was_on ? presents_shown_ : SDL_Rect{0, 0, 0, 0})) {
        stop_presented_blinks();
        return;
    }
    presents_widened_until_ms_ = was_on ? now_ms + 3 * cursor_blink_half_period_ms : INT64_MIN;
    if (!presents_on_ || presents_queued_to_ms_ < now_ms) presents_queued_to_ms_ = now_ms;
    presents_planned_ms_ = now_ms;
    presents_on_ = true;
    presents_version_ = model_->screen_version;
    presents_place_ = place_;
    queue_presented_blinks(now_ms);
    resend_area(previous);
}

// New pictures for the phases (those still to come get them): the part of
// the picture that blinks, and the part `also` of it (picture pixels).
bool window_host::hand_over_phase_pictures(const SDL_Rect& also) {
    SDL_Rect area;
    if (!make_phase_pictures(also, area)) return false;
    const size_t phase_bytes = phase_pixels_.size() / x_present_phases;
    const uint8_t* pictures[x_present_phases];
    for (int i = 0; i < x_present_phases; ++i)
        pictures[i] = phase_pixels_.data() + phase_bytes * static_cast<size_t>(i);
    return x_presents_set(area, pictures, area.w * surface_->format->BytesPerPixel);
}

// The pictures of the cells that blink (the cursor's, where it shows, and
// those with the blink bit, where characters blink) and of the part `also`
// (picture pixels), in window pixels (area), one after the other in
// phase_pixels_; false when no cell blinks.
bool window_host::make_phase_pictures(const SDL_Rect& also, SDL_Rect& area) {
    if (uploaded_size_.width != text_picture_width || uploaded_size_.height != text_picture_height) return false;
    int top = text_rows, bottom = -1, left = text_columns, right = -1;
    const auto take = [&](int row, int column) {
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, column);
        right = std::max(right, column);
    };
    if (picture_->cursor_shown && model_->cursor_row >= 0 && model_->cursor_row < text_rows &&
        model_->cursor_column >= 0 && model_->cursor_column < text_columns)
        take(model_->cursor_row, model_->cursor_column);
    if (picture_->text_blinks)
        for (int cell = 0; cell < text_columns * text_rows; ++cell)
            if ((model_->cells[cell].attribute & blink_bit) != 0) take(cell / text_columns, cell % text_columns);
    if (bottom < 0) return false;
    SDL_Rect shown{left * text_cell_width, top * text_cell_height, (right - left + 1) * text_cell_width,
                   (bottom - top + 1) * text_cell_height};
    // Whole cells either way.
    if (also.w > 0 && also.h > 0) sdl.SDL_UnionRect(&shown, &also, &shown);
    presents_shown_ = shown;
    const pixel_area scaled = scaled_area(scaling_, shown.x, shown.y, shown.x + shown.w - 1, shown.y + shown.h - 1);
    area = {scaled.x, scaled.y, scaled.width, scaled.height};
    if (area.w <= 0 || area.h <= 0) return false;
    const int bytes_per_pixel = surface_->format->BytesPerPixel;
    const size_t phase_bytes =
        static_cast<size_t>(area.w) * static_cast<size_t>(area.h) * static_cast<size_t>(bytes_per_pixel);
    phase_pixels_.resize(phase_bytes * x_present_phases);
    phase_colours_.resize(static_cast<size_t>(text_picture_width) * text_picture_height);
    const int first_row = shown.y / text_cell_height, end_row = (shown.y + shown.h) / text_cell_height;
    const int first_column = shown.x / text_cell_width, end_column = (shown.x + shown.w) / text_cell_width;
    for (int i = 0; i < x_present_phases; ++i) {
        const blink_phase& phase = presented_phases[i];
        for (int row = first_row; row < end_row; ++row)
            for (int column = first_column; column < end_column; ++column)
                render_text_cell_indexed(*model_, row, column, phase_colours_.data(), phase.characters_lit,
                                         phase.cursor_lit);
        const window_image pictured =
            plain_window_image(phase_pixels_.data() + phase_bytes * static_cast<size_t>(i), area.x, area.y, area.w,
                               area.h, area.w * bytes_per_pixel, bytes_per_pixel);
        draw_scaled(scaling_, surface_colours_, phase_colours_.data(), pictured, shown.x, shown.y,
                    shown.x + shown.w - 1, shown.y + shown.h - 1);
    }
    return true;
}

// Hands the server the phase changes from the last handed over on, twice
// as far ahead as the screen has stayed the same.
void window_host::queue_presented_blinks(int64_t now_ms) {
    const int64_t ahead_ms =
        std::clamp(2 * (now_ms - presents_planned_ms_), presents_least_ahead_ms, presents_most_ahead_ms);
    // Late (a suspend, a busy machine): the phase of now first.
    if (presents_queued_to_ms_ < now_ms) {
        x_presents_queue(presented_phase_of(blink_phase_at(now_ms)), now_ms);
        presents_queued_to_ms_ = now_ms;
    }
    for (int64_t at_ms = next_blink_change_ms(presents_queued_to_ms_); at_ms <= now_ms + ahead_ms;
         at_ms = next_blink_change_ms(at_ms)) {
        x_presents_queue(presented_phase_of(blink_phase_at(at_ms)), at_ms);
        presents_queued_to_ms_ = at_ms;
    }
    presents_refill_ms_ = now_ms + (presents_queued_to_ms_ - now_ms) / 2;
    if (x_presents_flush()) events_may_wait_ = true;
}

// The window is drawn directly from now on: presentations still to come
// get a picture that shows nowhere (out of the window), since a picture of
// the screen now would be stale once it changes again, as it soon does. One
// of the old pictures due about now may come after its replacement: the
// area is sent again at once and once more a few frames later, from the
// window's image, which is always the screen as it is.
void window_host::stop_presented_blinks() {
    if (!presents_on_) return;
    presents_on_ = false;
    if (surface_ == nullptr || x_window_lost()) return;
    SDL_Rect area = x_presents_area();
    static constexpr uint8_t nothing[4] = {};
    const uint8_t* pictures[x_present_phases];
    for (const uint8_t*& picture : pictures) picture = nothing;
    x_presents_set({-1, -1, 1, 1}, pictures, 4);
    if (x_presents_flush()) events_may_wait_ = true;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    if (sdl.SDL_IntersectRect(&area, &whole, &area) != SDL_TRUE) return;
    resend_area(area);
    presents_resend_area_ = area;
    presents_resend_ms_ = monotonic_ms() + presents_resend_after_ms;
}

// Sends an area of the window's image as it is, over whatever a
// presentation left there.
void window_host::resend_area(SDL_Rect area) {
    if (surface_ == nullptr) return;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    if (sdl.SDL_IntersectRect(&area, &whole, &area) != SDL_TRUE) return;
    if (drew_shared_ || x_areas_ready(window_, surface_))
        x_areas_send(&area, 1);
    else
        sdl.SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    connection_read_ns_ = boot_clock_ns();
}

int64_t window_host::next_wake_ms(int64_t now_ms) const {
    int64_t wake_ms = INT64_MAX;
    if (model_ == nullptr) return wake_ms;
    if (presents_resend_ms_ < wake_ms) wake_ms = presents_resend_ms_;
    if (blinks_presented()) return std::min(wake_ms, presents_refill_ms_);
    const blink_phase phase = blink_phase_at(now_ms);
    const bool picture_stale = screen_picture_stale(*picture_, *model_, phase.characters_lit, phase.cursor_lit);
    if (picture_stale || window_needs_frame_) wake_ms = std::min(wake_ms, last_frame_ms_ + frame_interval_ms);
    if (model_->mode == video_mode::text && (picture_->text_blinks || picture_->cursor_shown)) {
        int64_t blink_ms = next_blink_change_ms(now_ms);
        if (blink_ms < wake_ms) wake_ms = blink_ms;
    }
    return wake_ms;
}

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
        case SDL_WINDOWEVENT_MAXIMIZED:
            window_needs_frame_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The renderer that shows the window's image lost it: send the
        // whole picture again.
        screen_picture_forget(*picture_);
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
        char32_t characters[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        size_t count = characters_for_text(event.text.text, last_key_modifiers_, characters, std::size(characters));
        for (size_t i = 0; i < count; ++i) push_typed_character(characters[i]);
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

void window_host::wait_for_closing_key() {
    waiting_to_close_ = true;
    sdl.SDL_SetWindowTitle(window_, closing_title);
    bool ask_display = true;
    while (!closing_key_pressed_ && !input_closed_) {
        take_events(ask_display);
        if (closing_key_pressed_ || input_closed_) break;
        const int64_t now_ms = monotonic_ms();
        draw_if_due(now_ms);
        int64_t wake_ms = next_wake_ms(now_ms);
        // Nothing to draw: sleep until an event, in long slices.
        if (wake_ms == INT64_MAX) wake_ms = now_ms + 3600 * 1000;
        ask_display = block_for_events(wake_ms - now_ms);
    }
}

// Without the service the window runs on, silent, having said so once.
void window_host::open_speech() {
    std::string why_not;
    bool opened = false;
    {
        // The client library's own complaints are not ours to show.
        quiet_stderr quiet;
        opened = speech_.open(window_title, why_not);
    }
    if (opened) return;
    for (char& c : why_not)
        if (c == '\n' || c == '\r') c = ' ';
    while (!why_not.empty() && why_not.back() == ' ') why_not.pop_back();
    std::fprintf(stderr, "kalvendrome: cannot speak the announcements: %s\n", why_not.c_str());
}

void window_host::end_program(int exit_code) {
    // The report stays readable in the window until the players have seen
    // it; any other ending closes at once.
    if (mode_ == video_mode::text && printed_in_text_mode_ && !input_closed_ && !pc().input_ended)
        wait_for_closing_key();
    // The last announcement (a flag fall, the report) still reaches the
    // speech service.
    speech_.finish(speech_hand_over_ms);
    speaker_audio_close();
    stop_signal_events();
    // Through a lost connection SDL's shutdown would only meet new errors.
    if (!x_connection_lost()) {
        sdl.SDL_DestroyWindow(window_);
        sdl.SDL_Quit();
    }
    if (frame_log_ != nullptr) std::fclose(frame_log_);
    std::fflush(nullptr);
    // A signal ended the game as Esc would; the status is still the
    // signal's, as everywhere a signal ends the program.
    end_by_signal_taken();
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
