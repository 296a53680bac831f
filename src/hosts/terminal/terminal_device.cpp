#include "hosts/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/posix/write_all.h"

namespace terminal {

namespace {

// Everything the handlers touch is set up before they are installed and
// changed only with the signals held back.
int device_fd = -1;
termios saved_settings;
termios raw_settings;
constexpr size_t restore_capacity = restore_sequence_capacity;
char restore_bytes[restore_capacity];
size_t restore_length = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
// Set once the terminal is being put back for good: no handler makes it
// raw again after that.
volatile sig_atomic_t ending = 0;
// Once a game is on whose end the program reports, INT, TERM and HUP end
// the game through the program (game_ending_signal, the first of them);
// the handler only notes it and wakes the main loop through the pipe.
volatile sig_atomic_t signals_end_game = 0;
volatile sig_atomic_t game_ending_signal = 0;
int wake_pipe[2] = {-1, -1};

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction crash_previous[sizeof crash_signals / sizeof crash_signals[0]];

sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : ending_signals) sigaddset(&set, signal_number);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    return set;
}

class signals_held {
public:
    signals_held() {
        const sigset_t set = handled_signals();
        pthread_sigmask(SIG_BLOCK, &set, &before_);
    }
    ~signals_held() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

private:
    sigset_t before_;
};

// Async-signal-safe. The handler may have come in the middle of the
// program's own output: CAN ends any escape sequence begun there. Nothing
// here waits for a terminal nobody reads: what cannot be written at once
// is dropped, and the settings come back all the same.
void restore_from_handler() {
    const int saved_errno = errno;
    if (device_fd >= 0) {
        const int flags = fcntl(device_fd, F_GETFL);
        fcntl(device_fd, F_SETFL, flags | O_NONBLOCK);
        const char cancel = 0x18;
        if (write(device_fd, &cancel, 1) == 1) {
            size_t done = 0;
            while (done < restore_length) {
                const ssize_t written = write(device_fd, restore_bytes + done, restore_length - done);
                if (written < 0 && errno == EINTR) continue;
                if (written <= 0) break;
                done += static_cast<size_t>(written);
            }
        }
        fcntl(device_fd, F_SETFL, flags);
        tcsetattr(device_fd, TCSANOW, &saved_settings);
    }
    errno = saved_errno;
}

// Raw again after a stop, unless the program is ending; what was typed
// meanwhile stays to be read.
void raw_again_from_handler() {
    if (device_fd >= 0 && ending == 0) tcsetattr(device_fd, TCSANOW, &raw_settings);
}

// The terminal no longer holds the program up: what it cannot take at
// once is dropped, so a stalled terminal cannot keep the game from ending.
void stop_waiting_for_terminal() {
    if (device_fd >= 0) fcntl(device_fd, F_SETFL, fcntl(device_fd, F_GETFL) | O_NONBLOCK);
}

void end_by_signal(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    // Held back while a handler runs, and then the signal's own ending.
    raise(signal_number);
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    if (signals_end_game != 0 && ending == 0 && signal_number != SIGQUIT) {
        // A closed pane sends a hang-up twice (the terminal's and the
        // shell's): the ones after the first are the same ending, and must
        // not cut the report short. Nothing on the way waits for long, and
        // QUIT still ends the program at once.
        if (game_ending_signal != 0) return;
        game_ending_signal = signal_number;
        stop_waiting_for_terminal();
        const char byte = 1;
        ssize_t written = write(wake_pipe[1], &byte, 1);
        (void)written;  // a full pipe is already readable
        errno = saved_errno;
        return;
    }
    ending = 1;
    restore_from_handler();
    end_by_signal(signal_number);
    errno = saved_errno;
}

void on_crash_signal(int signal_number) {
    ending = 1;
    restore_from_handler();
    for (size_t index = 0; index < sizeof crash_signals / sizeof crash_signals[0]; ++index)
        if (crash_signals[index] == signal_number) sigaction(signal_number, &crash_previous[index], nullptr);
    raise(signal_number);
}

void on_stop_signal(int) {
    if (ending != 0) return;
    restore_from_handler();
    const int saved_errno = errno;
    // A shell may see the job stopped (its other processes stop at once)
    // and continue it before this one has stopped: a continue already
    // waiting means the stop is over before it began.
    sigset_t waiting;
    sigpending(&waiting);
    if (!sigismember(&waiting, SIGCONT)) {
        signal(SIGTSTP, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(SIGTSTP);
    }
    // Running again.
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    raw_again_from_handler();
    resumed = 1;
    errno = saved_errno;
}

void on_continue_signal(int) {
    const int saved_errno = errno;
    raw_again_from_handler();
    resumed = 1;
    errno = saved_errno;
}

void on_resize_signal(int) { resized = 1; }

void install(int signal_number, void (*handler)(int), int flags, struct sigaction* previous = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = handled_signals();
    sigaction(signal_number, &action, previous);
}

}  // namespace

bool open_terminal_device(int& fd, std::string& why_not) {
    fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why_not = std::string("no terminal (/dev/tty: ") + std::strerror(errno) + ")";
        return false;
    }
    if (!isatty(fd) || tcgetattr(fd, &saved_settings) != 0) {
        why_not = std::string("no terminal (/dev/tty: ") + std::strerror(errno) + ")";
        close(fd);
        fd = -1;
        return false;
    }
    device_fd = fd;
    raw_settings = saved_settings;
    raw_settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw_settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw_settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw_settings.c_cflag |= CS8;
    raw_settings.c_cc[VMIN] = 1;
    raw_settings.c_cc[VTIME] = 0;
    return true;
}

void enter_raw_mode() {
    if (device_fd >= 0) tcsetattr(device_fd, TCSAFLUSH, &raw_settings);
}

void set_restore_sequence(const std::string& sequence) {
    signals_held held;
    restore_length = sequence.size() < restore_capacity ? sequence.size() : restore_capacity;
    std::memcpy(restore_bytes, sequence.data(), restore_length);
}

void restore_terminal() {
    // From here no stop or continue makes the terminal raw again; a signal
    // that ends the program while the last output waits still restores it.
    ending = 1;
    if (device_fd < 0) return;
    if (game_ending_signal != 0) {
        // As the handler would have: without waiting for the terminal.
        signals_held held;
        restore_from_handler();
        return;
    }
    char bytes[restore_capacity];
    size_t length = 0;
    {
        signals_held held;
        length = restore_length;
        std::memcpy(bytes, restore_bytes, length);
    }
    write_all(device_fd, bytes, length);
    tcsetattr(device_fd, TCSADRAIN, &saved_settings);
}

void install_signal_handlers() {
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    for (int signal_number : ending_signals) install(signal_number, on_ending_signal, SA_NODEFER);
    for (size_t index = 0; index < sizeof crash_signals / sizeof crash_signals[0]; ++index)
        install(crash_signals[index], on_crash_signal, SA_RESETHAND | SA_NODEFER, &crash_previous[index]);
    install(SIGTSTP, on_stop_signal, 0);
    install(SIGCONT, on_continue_signal, SA_RESTART);
    install(SIGWINCH, on_resize_signal, SA_RESTART);
    // Output into a closed pipe just goes nowhere, as on a PC.
    signal(SIGPIPE, SIG_IGN);
}

bool take_resumed() {
    const bool value = resumed != 0;
    resumed = 0;
    return value;
}

bool take_resized() {
    const bool value = resized != 0;
    resized = 0;
    return value;
}

void signals_end_the_game() {
    // Without the pipe the main loop could sleep through the signal.
    if (wake_pipe[1] >= 0) signals_end_game = 1;
}

int game_ending_signal_number() { return game_ending_signal; }

int signal_wake_fd() { return wake_pipe[0]; }

void drain_signal_wakes() {
    char bytes[16];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void end_by_game_ending_signal() {
    if (game_ending_signal == 0) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, game_ending_signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    end_by_signal(game_ending_signal);
}

// The signals stay open while this waits for the terminal: a stalled link
// must not hold back a SIGTERM. Once a signal is ending the game the
// terminal is no longer waited for (it is then non-blocking).
void write_terminal(const std::string& bytes) {
    if (bytes.empty() || device_fd < 0) return;
    const char* rest = bytes.data();
    size_t length = bytes.size();
    while (length > 0) {
        const ssize_t written = write(device_fd, rest, length);
        if (written > 0) {
            rest += written;
            length -= static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN && game_ending_signal == 0) {
            pollfd writable{device_fd, POLLOUT, 0};
            poll(&writable, 1, -1);
        } else {
            return;
        }
    }
}

void terminal_dimensions(int& columns, int& rows, int& width_pixels, int& height_pixels) {
    winsize size{};
    columns = 80;
    rows = 24;
    width_pixels = height_pixels = 0;
    if (device_fd >= 0 && ioctl(device_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
        width_pixels = size.ws_xpixel;
        height_pixels = size.ws_ypixel;
    }
}

}  // namespace terminal
