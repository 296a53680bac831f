// The browser front end: the modelled PC's screen on a canvas, its keyboard
// from the page's key events, taps and buttons, its speaker through Web
// Audio. The program runs as it does on a PC, blocking in its waits; each
// wait hands the browser its thread back until a timer or an input event,
// and the program carries on where it stood (Asyncify).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "clock/play_screen_layout.h"
#include "game/entry.h"
#include "hosts/front_door.h"
#include "hosts/web/web_board.h"
#include "hosts/web/web_keys.h"
#include "hosts/web/web_page.h"
#include "hosts/web/web_table.h"
#include "platform/front_ends/cp437_unicode.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/screen_changes.h"
#include "platform/front_ends/screen_log.h"
#include "platform/front_ends/speaker_sound.h"
#include "platform/front_ends/text_blink.h"
#include "reader/announcer.h"

namespace {

// A program that never waits would hold the page: after this long without
// handing the thread back, a poll yields once.
constexpr int64_t longest_hold_ms = 50;

constexpr uint32_t rgba_of(uint32_t rgb) {
    // ImageData's bytes are R, G, B, A: little-endian, that is 0xAABBGGRR.
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

class web_host final : public host {
public:
    void start() {
        started_ms_ = monotonic_ms();
        last_yield_ms_ = started_ms_;
        log_wanted_ = kv_log_wanted() != 0;
        for (int i = 0; i < 16; ++i) rgba_palette_[i] = rgba_of(pc_palette_rgb[i]);
    }

    int64_t monotonic_ms() override { return static_cast<int64_t>(kv_now_ms()); }
    void wait_until(int64_t deadline_ms, bool until_key) override;
    void present(const pc_model& model) override {
        model_ = &model;
        if (!play_closed_) {
            draw_if_stale(monotonic_ms());
            table_screen_shown(model);
        }
        if (announcements_enabled()) show_clocks();
        log_screen_texts(model);
    }
    void announce(const char* text) override {
        log(std::string("say \"") + text + "\"");
        kv_announce(text, static_cast<int>(std::strlen(text)));
    }
    void speaker(bool on, uint16_t frequency_hz) override;
    void write_stdout(const char* text, size_t length) override;
    void mode_changed(video_mode mode, uint8_t background) override;
    void key_taken(uint8_t code) override {
        log("key " + std::to_string(code));
        table_key_taken();
    }
    [[noreturn]] void end_program(int exit_code) override;
    // The page shows the picture, or (the table view) not: a hidden picture
    // is neither made nor drawn, and blinks wake nobody.
    void picture_shown(bool shown);

private:
    void draw_if_stale(int64_t now_ms);
    void draw(blink_phase phase);
    void draw_closed_play();
    int64_t next_blink_ms(int64_t now_ms) const;
    void hand_back(int64_t timeout_ms);
    void offer_tone(uint16_t frequency_hz);
    void send_line();
    void log(const std::string& what);
    void show_clocks();
    void log_screen_texts(const pc_model& model);

    int64_t started_ms_ = 0;
    int64_t last_yield_ms_ = 0;
    bool log_wanted_ = false;
    screen_log screen_log_;
    bool picture_shown_ = true;
    bool ended_ = false;
    // The play screen was the last graphics screen, and graphics closed:
    // the page goes on showing it, final times and all, unless the program
    // goes on to wait in text mode (it ends instead).
    bool play_shown_ = false;
    bool play_closed_ = false;
    std::string line_;
    std::string shown_clocks_;  // what the page's clocks were last given

    const pc_model* model_ = nullptr;
    // The picture as the canvas has it, and what changed since.
    screen_picture picture_{};
    uint32_t rgba_palette_[16] = {};
    uint32_t rgba_[screen_width * screen_height] = {};
    int16_t tone_samples_[speaker_sample_rate_hz] = {};
};

void web_host::log(const std::string& what) {
    if (!log_wanted_) return;
    const std::string text = std::to_string(monotonic_ms() - started_ms_) + " " + what;
    kv_log_line(text.data(), static_cast<int>(text.size()));
}

void web_host::show_clocks() {
    const char* white = announced_clock_time(0);
    const char* black = announced_clock_time(1);
    const int mover = announced_mover();
    const std::string now = std::string(white) + "/" + black + "/" + std::to_string(mover);
    if (now == shown_clocks_) return;
    shown_clocks_ = now;
    kv_clocks(white, black, mover);
}

// As the simulator logs it: only for a log, since working the texts out
// costs more than the drawing.
void web_host::log_screen_texts(const pc_model& model) {
    if (!log_wanted_ || model.mode != video_mode::graphics) return;
    std::string line;
    if (screen_log_.take_line(line)) log(line);
}

void web_host::picture_shown(bool shown) {
    if (shown == picture_shown_) return;
    picture_shown_ = shown;
    if (!shown) return;
    screen_picture_forget(picture_);
    if (ended_ && play_closed_)
        draw_closed_play();
    else if (ended_ && model_ != nullptr)
        draw({true, false});
    else
        draw_if_stale(monotonic_ms());
}

void web_host::draw_if_stale(int64_t now_ms) {
    if (model_ == nullptr || !picture_shown_) return;
    const blink_phase phase = blink_phase_at(now_ms);
    if (screen_picture_stale(picture_, *model_, phase.characters_lit, phase.cursor_lit)) draw(phase);
}

void web_host::draw(blink_phase phase) {
    screen_picture_update(picture_, *model_, phase.characters_lit, phase.cursor_lit);
    // Only the rectangle that changed: a second of play is a few digits, a
    // blink one cell.
    const pixel_area& area = picture_.changed;
    if (!area.empty()) {
        uint32_t* out = rgba_;
        for (int y = area.y; y < area.y + area.height; ++y) {
            const uint8_t* colours = picture_.colours + y * picture_.size.width + area.x;
            for (int x = 0; x < area.width; ++x) *out++ = rgba_palette_[colours[x] & 0x0F];
        }
        kv_draw(reinterpret_cast<const uint8_t*>(rgba_), area.x, area.y, area.width, area.height, picture_.size.width,
                picture_.size.height);
    }
    screen_picture_sent(picture_);
}

// Closing graphics leaves the framebuffer as it was: the play screen's
// picture, drawn whole, entry 0 as its background.
void web_host::draw_closed_play() {
    const pc_model& model = *model_;
    const uint8_t background = model.background_colour & 0x0F;
    for (int i = 0; i < screen_width * screen_height; ++i) {
        const uint8_t colour = model.pixels[i] & 0x0F;
        rgba_[i] = rgba_palette_[colour == 0 ? background : colour];
    }
    kv_draw(reinterpret_cast<const uint8_t*>(rgba_), 0, 0, screen_width, screen_height, screen_width, screen_height);
}

int64_t web_host::next_blink_ms(int64_t now_ms) const {
    if (model_ == nullptr || !picture_shown_ || model_->mode != video_mode::text ||
        !(picture_.text_blinks || picture_.cursor_shown))
        return INT64_MAX;
    return next_blink_change_ms(now_ms);
}

void web_host::hand_back(int64_t timeout_ms) {
    kv_wait(static_cast<double>(timeout_ms < 0 ? 0 : timeout_ms));
    last_yield_ms_ = monotonic_ms();
}

void web_host::wait_until(int64_t deadline_ms, bool until_key) {
    if (play_closed_) {
        play_closed_ = false;
        present(pc());
    }
    table_program_waits(until_key, deadline_ms - monotonic_ms());
    for (;;) {
        // Keys arrive while the page has the thread, straight into the
        // model's queue.
        const pc_model& model = pc();
        if (model.input_ended || (until_key && key_waiting())) return;
        const int64_t now_ms = monotonic_ms();
        draw_if_stale(now_ms);
        if (now_ms >= deadline_ms) {
            if (now_ms - last_yield_ms_ > longest_hold_ms) hand_back(0);
            return;
        }
        int64_t wake_ms = next_blink_ms(now_ms);
        if (wake_ms > deadline_ms) wake_ms = deadline_ms;
        hand_back(wake_ms - now_ms);
    }
}

void web_host::offer_tone(uint16_t frequency_hz) {
    if (kv_audio_running() == 0 || kv_has_tone(frequency_hz) != 0) return;
    // One second of the tone from the top of its wave: its phase steps
    // frequency_hz per sample and wraps at the sample rate, so after a
    // second it is where it began and the page can loop it without a seam.
    speaker_wave wave;
    const speaker_switch on{0, true, frequency_hz};
    render_speaker(wave, &on, 1, tone_samples_, speaker_sample_rate_hz);
    kv_tone_samples(frequency_hz, tone_samples_, speaker_sample_rate_hz, speaker_sample_rate_hz);
}

void web_host::speaker(bool on, uint16_t frequency_hz) {
    const double at_ms = kv_now_ms();
    log(on ? "tone " + std::to_string(frequency_hz) : std::string("quiet"));
    if (on) offer_tone(frequency_hz);
    kv_speaker(on ? 1 : 0, frequency_hz, at_ms);
}

void web_host::send_line() {
    std::string text;
    for (unsigned char c : line_)
        if (c != '\r') append_utf8(text, c < 0x80 ? char32_t{c} : cp437_code_point(c));
    kv_stdout_line(text.data(), static_cast<int>(text.size()));
    line_.clear();
}

void web_host::write_stdout(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n')
            send_line();
        else
            line_ += text[i];
    }
}

void web_host::mode_changed(video_mode mode, uint8_t background) {
    screen_log_.forget();
    play_closed_ = mode == video_mode::text && play_shown_;
    play_shown_ = mode == video_mode::graphics && background == play_background_colour;
    log(mode == video_mode::graphics ? "graphics " + std::to_string(background) : std::string("text"));
}

void web_host::end_program(int exit_code) {
    if (!line_.empty()) send_line();
    log("exit " + std::to_string(exit_code));
    if (pc().speaker_sounding) kv_speaker(0, pc().speaker_frequency_hz, kv_now_ms());
    // The last screen stays on the page: the play screen the game ended
    // on, or else the text screen, every character lit and no cursor.
    ended_ = true;
    if (play_closed_ && picture_shown_)
        draw_closed_play();
    else if (model_ != nullptr && picture_shown_)
        draw({true, false});
    kv_ended(exit_code);
    for (;;) kv_halt();
}

web_host the_host;
char key_name[32];

}  // namespace

extern "C" {

// Where the page writes KeyboardEvent.code before web_key_down.
EMSCRIPTEN_KEEPALIVE char* web_key_name_buffer() { return key_name; }

// A key press: 0 leaves it to the browser, 1 took it, 2 asks the page for
// fullscreen.
EMSCRIPTEN_KEEPALIVE int web_key_down(uint32_t modifiers, uint32_t typed) {
    key_name[sizeof key_name - 1] = '\0';
    const web_key_action action = web_action_for_key(key_name, typed, modifiers);
    switch (action.what) {
    case web_key_action::kind::browser: return 0;
    case web_key_action::kind::toggle_fullscreen: return 2;
    case web_key_action::kind::key: return push_pc_key(action.key, action.modifiers) ? 1 : 0;
    case web_key_action::kind::character: return push_typed_character(action.character) ? 1 : 0;
    }
    return 0;
}

// A tap on White's half (0), Black's (1) or between them (-1): Space while
// graphics are shown, Enter in text mode, when it counts (web_table.h).
// Gives whether it reached the program.
EMSCRIPTEN_KEEPALIVE int web_tap(int half) {
    if (!table_tap_counts(half)) return 0;
    push_pc_key(pc().mode == video_mode::graphics ? pc_key::space : pc_key::enter, 0);
    return 1;
}

// Whether the page shows the picture (1) or the table view (0).
EMSCRIPTEN_KEEPALIVE void web_picture_shown(int shown) { the_host.picture_shown(shown != 0); }

// One of the page's key buttons, when it counts (web_table.h). Gives
// whether it reached the program.
EMSCRIPTEN_KEEPALIVE int web_push_key(int code) {
    const uint8_t key = static_cast<uint8_t>(code);
    if (!table_key_button_counts(key)) return 0;
    push_key(key);
    return 1;
}

}  // extern "C"

int main(int argc, char** argv) {
    // A bad args= ends the run before the title, as the native front ends
    // do: the page shows the front door's line, and the console has it. A
    // page has no file to write to: the record is refused like a bad value.
    program_command_line command = read_program_command_line(argc, argv, hall_reach::websockets);
    check_record(command, record_place::no_files);
    if (command.mode == command_line_mode::refused) {
        std::fprintf(stderr, "kalvendrome: %s\n", command.message);
        kv_refused(command.message, static_cast<int>(std::strlen(command.message)));
        kv_ended(command.exit_code);
        for (;;) kv_halt();
    }
    reset_platform();
    announce_as_asked(command.options);
    the_host.start();
    install_host(&the_host);
    begin_web_board(command.hall, command.options);
    program_main(command.options);
}
