// The desktop window: the modelled PC's screen in an SDL window, its
// keyboard from SDL's key and text events, its speaker on the sound card.
// One host, its work in files by job: starting and ending (window_host),
// events and waits (window_events), frames (window_frames), and the blink
// phases the X server shows by itself (window_blinks).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/posix/boot_clock.h"
#include "hosts/sdl/sdl_library.h"
#include "hosts/speaker/speaker_audio.h"
#include "hosts/window/picture_scaling.h"
#include "hosts/window/speech_service.h"
#include "hosts/window/viewport.h"
#include "hosts/window/window_image.h"
#include "hosts/window/x_areas.h"
#include "hosts/window/x_presents.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/screen_changes.h"
#include "platform/front_ends/screen_render.h"
#include "platform/front_ends/text_blink.h"

// Pictures at most this often: a flood of changes is drawn at the
// display's pace, yet a key's echo waits at most half of a 60 Hz frame
// behind a blink that was just drawn.
constexpr int64_t frame_interval_ms = 8;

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

    // The X server's own paths: areas sent from the window's image, and
    // the blink phases it presents.
    x_areas x_areas_;
    x_presents x_presents_;
};
