// The window's start and end: SDL and its window opened, standard output,
// and the ending, which may wait for a key to close.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "hosts/front_ends.h"
#include "hosts/posix/quiet_stderr.h"
#include "hosts/posix/write_all.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/window_host.h"
#include "hosts/window/x_errors.h"
#include "reader/announcer.h"

namespace {

constexpr const char* window_title = "Kalvendrome";
constexpr const char* closing_title = "Kalvendrome - press a key to close";

// Room left on the desktop for panels and the window's frame when the
// first window size is chosen.
constexpr int desktop_margin = 64;
// How long the last announcement may take to reach the speech service,
// and the connection to close.
constexpr int64_t speech_hand_over_ms = 500;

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

}  // namespace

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
            scale = window_scale_for(usable.w - desktop_margin, usable.h - desktop_margin, screen_width, screen_height);
        window_ = sdl.SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       screen_width * scale, screen_height * scale, SDL_WINDOW_RESIZABLE);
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
// The line comes from the speech service's thread, whenever it gives up:
// it goes to standard error as it was at the start, which a library
// parking standard error meanwhile (the sound card's, as it opens) does
// not move.
void window_host::open_speech() {
    static const int report_fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    speech_.open(window_title, [](const char* why) {
        std::string line = std::string("kalvendrome: cannot speak the announcements: ") + why;
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += '\n';
        write_all(report_fd >= 0 ? report_fd : STDERR_FILENO, line.data(), line.size());
    });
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
