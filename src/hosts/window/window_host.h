// The desktop window: the modelled PC's screen in an SDL window, its
// keyboard from SDL's key and text events, its speaker on the sound card,
// its announcements through the speech service. The host starts and ends
// the window and runs its waits; its parts do the work and call nothing
// of it back: the event pump (window_events), the frames (window_frames),
// the blink phases the X server shows by itself (window_blinks), which
// draw as the frames do, and the speech service.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/posix/boot_clock.h"
#include "hosts/speaker/speaker_audio.h"
#include "hosts/window/display_news.h"
#include "hosts/window/speech_service.h"
#include "hosts/window/window_blinks.h"
#include "hosts/window/window_events.h"
#include "hosts/window/window_frames.h"
#include "platform/front_ends/host.h"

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
    void announce_as(const char* text, announcement_kind kind) override { speech_.say(text, kind); }
    int ending_signal() override;

private:
    void open_speech();
    void take_events(bool ask_display);
    // Draws a frame when the picture or the window needs one and a frame's
    // time has passed since the last (next_wake_ms says when to come back).
    void draw_if_due(int64_t now_ms);
    int64_t next_wake_ms(int64_t now_ms) const;
    void wait_for_closing_key();

    SDL_Window* window_ = nullptr;
    event_pump events_;
    frame_presenter frames_;
    blink_scheduler blinks_;
    speech_service speech_;
    display_news display_;
    const pc_model* model_ = nullptr;
    bool stdout_is_terminal_ = false;
    video_mode mode_ = video_mode::text;
    bool printed_in_text_mode_ = false;
};
