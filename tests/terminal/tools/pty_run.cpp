// Runs a program on a terminal of our own making, for faults a terminal
// emulator will not stage: a size in pixels it reports, or nobody reading
// what the program writes. After --term-after seconds it sends SIGTERM and
// prints how the program ended and how long that took:
//   ended exit|signal N after MS ms, peak KB kB
// or "hung" when it has not ended 5 s after the signal.
// Usage: pty_run [--size COLUMNSxROWS] [--pixels WIDTHxHEIGHT] [--stall]
//                [--term-after SECONDS] -- PROGRAM [ARGUMENTS...]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

bool pair_of(const char* text, unsigned short& first, unsigned short& second) {
    unsigned a = 0, b = 0;
    if (std::sscanf(text, "%ux%u", &a, &b) != 2) return false;
    first = static_cast<unsigned short>(a);
    second = static_cast<unsigned short>(b);
    return true;
}

struct run_options {
    winsize size{24, 80, 0, 0};
    bool stall = false;
    double term_after_s = 2.0;
    int program = 0;  // argv's index of the program to run
};

// The options before the program; false (with a line) when they are wrong.
bool read_options(int argc, char** argv, run_options& options) {
    int index = 1;
    for (; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--") {
            ++index;
            break;
        }
        bool good = true;
        if (option == "--stall")
            options.stall = true;
        else if (option == "--size" && index + 1 < argc)
            good = pair_of(argv[++index], options.size.ws_col, options.size.ws_row);
        else if (option == "--pixels" && index + 1 < argc)
            good = pair_of(argv[++index], options.size.ws_xpixel, options.size.ws_ypixel);
        else if (option == "--term-after" && index + 1 < argc)
            options.term_after_s = std::atof(argv[++index]);
        else
            good = false;
        if (!good) {
            std::fprintf(stderr, "pty_run: bad option %s\n", option.c_str());
            return false;
        }
    }
    if (index >= argc) {
        std::fprintf(stderr, "pty_run: no program\n");
        return false;
    }
    options.program = index;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    run_options options;
    if (!read_options(argc, argv, options)) return 64;
    winsize size = options.size;
    const bool stall = options.stall;
    const double term_after_s = options.term_after_s;
    const int index = options.program;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("pty_run: forkpty");
        return 71;
    }
    if (child == 0) {
        setenv("KALVENDROME_HOST", "terminal", 1);
        setenv("KALVENDROME_MUTE", "1", 1);
        execvp(argv[index], argv + index);
        _exit(127);
    }
    const int64_t start_ms = now_ms();
    const int64_t term_ms = start_ms + static_cast<int64_t>(term_after_s * 1000);
    int64_t signalled_ms = -1;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        const int64_t now = now_ms();
        if (signalled_ms < 0 && now >= term_ms) {
            kill(child, SIGTERM);
            signalled_ms = now;
        }
        if (signalled_ms >= 0 && now - signalled_ms > 5000) {
            std::printf("hung\n");
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 0;
        }
        if (stall) {
            usleep(20 * 1000);
            continue;
        }
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 20) > 0) {
            char bytes[65536];
            if (read(master, bytes, sizeof bytes) < 0) usleep(20 * 1000);
        }
    }
    const int64_t ended_ms = now_ms();
    const bool by_signal = WIFSIGNALED(status);
    std::printf("ended %s %d after %lld ms, peak %ld kB\n", by_signal ? "signal" : "exit",
                by_signal ? WTERMSIG(status) : WEXITSTATUS(status),
                static_cast<long long>(ended_ms - (signalled_ms >= 0 ? signalled_ms : start_ms)), usage.ru_maxrss);
    return 0;
}
