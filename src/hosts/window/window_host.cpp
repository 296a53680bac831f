// The window's start, waits and end: the parts opened, each wait taking
// events and drawing until its deadline, and the ending, which may wait
// for a key to close.
#include "hosts/window/window_host.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/front_ends.h"
#include "hosts/posix/write_all.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/window_opening.h"
#include "hosts/window/window_trace.h"
#include "hosts/window/x_errors.h"
#include "platform/front_ends/record_check.h"
#include "platform/front_ends/text_blink.h"
#include "reader/announcer.h"

namespace {

constexpr const char* window_title = "Kalvendrome";
constexpr const char* closing_title = "Kalvendrome - press a key to close";
// Said after the report, which stays until a key.
constexpr const char* closing_words = "Press a key to close.";

// How long the last announcement may take to reach the speech service,
// and the connection to close.
constexpr int64_t speech_hand_over_ms = 500;

// Waits no key ends that are at most this long (a click's tone, the rest
// between two) sleep through the display's events: the key that started
// the click is let go during it, and its release, like anything else the
// display sends, can wait in the connection until the tone has ended.
constexpr int64_t display_quiet_wait_ms = 250;

// Standard error as it was when the speech service started, which a
// library parking standard error later (the sound card's, as it opens)
// does not move.
int speech_report_fd = -1;

// The one line saying why nothing will be spoken: it comes from the
// speech service's thread, whenever that gives up.
void report_no_speech(const char* why) {
    std::string line = std::string("kalvendrome: cannot speak the announcements: ") + why;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    write_all(speech_report_fd >= 0 ? speech_report_fd : STDERR_FILENO, line.data(), line.size());
}

}  // namespace

bool window_host::start(std::string& why_not) {
    opened_window opened;
    if (!open_window(window_title, opened, why_not)) return false;
    window_ = opened.window;
    frames_.open(opened.window, opened.surface);
    events_.open(opened.window, opened.x_display, opened.driver_can_wait);
    start_signal_watch();
    // A report written to a closed pipe must not end the program.
    signal(SIGPIPE, SIG_IGN);
    stdout_is_terminal_ = isatty(STDOUT_FILENO) != 0;
    open_window_trace(std::getenv("KALVENDROME_FRAME_LOG"));

    speaker_audio_open();
    if (announcements_enabled()) open_speech();

    // A first black frame, so the window is never left undrawn.
    frames_.draw_frame(display_);
    return true;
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

void window_host::take_events(bool ask_display) {
    events_.take_events(ask_display, display_);
    const window_news news = events_.take_news();
    if (news.picture_lost) frames_.forget_picture();
    if (news.needs_whole_frame) frames_.need_whole_frame();
}

void window_host::wait_until(int64_t deadline_ms, bool until_key) {
    bool ask_display = true;
    for (;;) {
        take_events(ask_display);
        // Once input has ended every wait ends too, so a closed window
        // ends the program within a moment, not after the title's second.
        if (pc().input_ended || (until_key && key_waiting())) return;
        const int64_t now_ms = monotonic_ms();
        draw_if_due(now_ms);
        if (now_ms >= deadline_ms) return;
        const int64_t wake_ms = std::min(next_wake_ms(now_ms), deadline_ms);
        ask_display = events_.block_for_events(wake_ms - now_ms,
                                               until_key || deadline_ms - now_ms > display_quiet_wait_ms, display_);
    }
}

void window_host::present(const pc_model& model) {
    model_ = &model;
    draw_if_due(monotonic_ms());
}

void window_host::draw_if_due(int64_t now_ms) {
    if (model_ == nullptr) return;
    blinks_.resend_if_due(now_ms, frames_, display_);
    if (blinks_.presented(*model_, frames_)) {
        blinks_.refill_if_due(now_ms, *model_, frames_, display_);
        return;
    }
    const blink_phase phase = blink_phase_at(now_ms);
    if (!frames_.wants_frame(*model_, phase) || now_ms < frames_.next_frame_ms()) return;
    frames_.draw(*model_, phase, now_ms, display_);
    blinks_.plan(now_ms, *model_, frames_, display_);
}

int64_t window_host::next_wake_ms(int64_t now_ms) const {
    if (model_ == nullptr) return INT64_MAX;
    int64_t wake_ms = blinks_.resend_ms();
    if (blinks_.presented(*model_, frames_)) return std::min(wake_ms, blinks_.refill_ms());
    if (frames_.wants_frame(*model_, blink_phase_at(now_ms))) wake_ms = std::min(wake_ms, frames_.next_frame_ms());
    if (frames_.shows_blinking(*model_)) wake_ms = std::min(wake_ms, next_blink_change_ms(now_ms));
    return wake_ms;
}

void window_host::wait_for_closing_key() {
    events_.expect_closing_key();
    sdl.SDL_SetWindowTitle(window_, closing_title);
    speech_.say(closing_words, announcement_kind::whole);
    bool ask_display = true;
    while (!events_.closing_key_pressed() && !events_.input_closed()) {
        take_events(ask_display);
        if (events_.closing_key_pressed() || events_.input_closed()) break;
        const int64_t now_ms = monotonic_ms();
        draw_if_due(now_ms);
        int64_t wake_ms = next_wake_ms(now_ms);
        // Nothing to draw: sleep until an event, in long slices.
        if (wake_ms == INT64_MAX) wake_ms = now_ms + 3600 * 1000;
        ask_display = events_.block_for_events(wake_ms - now_ms, true, display_);
    }
}

// Without the service the window runs on, silent, having said so once.
void window_host::open_speech() {
    speech_report_fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    speech_.open(window_title, report_no_speech);
}

// Every ending signal closes the window's input, as closing it does.
int window_host::ending_signal() { return signal_taken(); }

void window_host::end_program(int exit_code) {
    // The report stays readable in the window until the players have seen
    // it; any other ending closes at once.
    if (mode_ == video_mode::text && printed_in_text_mode_ && !events_.input_closed() && !pc().input_ended)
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
    close_window_trace();
    if (const char* notice = record_file_notice()) std::fprintf(stderr, "kalvendrome: %s\n", notice);
    // Not every stream: that takes each one's lock, the speech library's
    // connection's too, which its thread holds while the service is silent.
    std::fflush(stdout);
    std::fflush(stderr);
    // A signal ended the game as Esc would; the status is still the
    // signal's, as everywhere a signal ends the program.
    end_by_signal_taken();
    // _exit: the program's work is done and flushed; nothing of SDL's or
    // the X libraries' teardown may change the exit code.
    _exit(exit_code);
}

host* start_window_host(std::string& why_not) {
    // The one window of the process, for as long as the program runs.
    static window_host the_window_host;
    if (!the_window_host.start(why_not)) return nullptr;
    return &the_window_host;
}
