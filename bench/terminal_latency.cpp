// The delay from a key to the new picture in the terminal front end, and
// the bytes a turn change sends: kalvendrome runs on a pseudo-terminal of
// 160x48 (TERM=tmux-256color, block symbols in 256 colours); the harness
// types through the title and the dialog, then ends turns with Space, each
// at 300 ms past a whole second so that the clock's own tick is not
// counted, and times the output that follows.
//
// Usage: terminal_latency PROGRAM [ROUNDS]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int64_t now_us() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct terminal_side {
    int fd;
    std::string seen;  // everything the program wrote

    // Reads what comes until quiet_ms pass without output after some came,
    // or limit_ms in all; answers cursor position queries. Gives the bytes
    // read and the times of the first and the last.
    size_t drain(int quiet_ms, int limit_ms, int64_t& first_us, int64_t& last_us) {
        const int64_t start = now_us();
        first_us = last_us = 0;
        size_t total = 0;
        for (;;) {
            const int64_t waited_ms = (now_us() - start) / 1000;
            if (waited_ms >= limit_ms) break;
            pollfd watched{fd, POLLIN, 0};
            const int64_t left_ms = limit_ms - waited_ms;
            const int timeout = static_cast<int>(first_us == 0 ? left_ms : std::min<int64_t>(quiet_ms, left_ms));
            if (poll(&watched, 1, timeout) <= 0) break;
            char buffer[65536];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) break;
            const int64_t at = now_us();
            if (first_us == 0) first_us = at;
            last_us = at;
            total += static_cast<size_t>(got);
            seen.append(buffer, static_cast<size_t>(got));
            const size_t from = seen.size() - static_cast<size_t>(got);
            if (seen.find("\x1b[6n", from >= 3 ? from - 3 : 0) != std::string::npos) type("\x1b[1;1R");
        }
        return total;
    }
    size_t drain(int quiet_ms, int limit_ms) {
        int64_t first = 0, last = 0;
        return drain(quiet_ms, limit_ms, first, last);
    }
    void type(const char* keys) const {
        if (write(fd, keys, std::strlen(keys)) < 0) std::perror("write");
    }
    bool wait_for(const char* text, int limit_ms) {
        const int64_t give_up = now_us() + int64_t{limit_ms} * 1000;
        while (seen.find(text) == std::string::npos && now_us() < give_up) drain(20, 20);
        return seen.find(text) != std::string::npos;
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ROUNDS]\n", argv[0]);
        return 64;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
    winsize size{};
    size.ws_col = 160;
    size.ws_row = 48;
    int fd = -1;
    const pid_t child = forkpty(&fd, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        setenv("TERM", "tmux-256color", 1);
        setenv("KALVENDROME_HOST", "terminal", 1);
        setenv("KALVENDROME_MUTE", "1", 1);
        unsetenv("DISPLAY");
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        std::perror("exec");
        _exit(127);
    }
    terminal_side terminal{fd, {}};
    terminal.drain(300, 3000);
    terminal.type("\r");
    if (!terminal.wait_for("WHITE hours:", 3000)) {
        std::fprintf(stderr, "terminal_latency: no dialog\n");
        return 1;
    }
    terminal.type("\r\r\r\rnn");
    if (!terminal.wait_for("PRESS A KEY TO BEGIN", 3000)) {
        std::fprintf(stderr, "terminal_latency: no start prompt\n");
        return 1;
    }
    terminal.type(" ");
    terminal.drain(300, 3000);

    std::vector<double> first_ms, complete_ms, bytes;
    for (int round = 0; round < rounds; ++round) {
        // Wait for 300 ms past the next whole second, reading meanwhile.
        const int64_t next = (now_us() / 1000000 + 1) * 1000000 + 300000;
        while (now_us() < next) terminal.drain(static_cast<int>((next - now_us()) / 1000) + 1, 1000);
        const int64_t pressed = now_us();
        terminal.type(" ");
        int64_t first = 0, last = 0;
        const size_t sent = terminal.drain(60, 650, first, last);
        if (first == 0) continue;
        first_ms.push_back((first - pressed) / 1000.0);
        complete_ms.push_back((last - pressed) / 1000.0);
        bytes.push_back(static_cast<double>(sent));
    }
    terminal.type("\x1b");
    terminal.drain(200, 2000);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);

    if (first_ms.empty()) {
        std::fprintf(stderr, "terminal_latency: no picture after the keys\n");
        return 1;
    }
    std::printf("turns ended: %zu (160x48, 256 colours); first output after each key, ms:", first_ms.size());
    for (double value : first_ms) std::printf(" %.0f", value);
    std::printf("\n");
    // The game draws the next turn after its click: 100 ms when White's
    // turn ended (the odd rounds), a 250 ms double click after Black's.
    std::vector<double> beyond_click_ms, drawn_beyond_click_ms;
    for (size_t index = 0; index < first_ms.size(); ++index) {
        const double click_ms = index % 2 == 0 ? 100 : 250;
        beyond_click_ms.push_back(first_ms[index] - click_ms);
        drawn_beyond_click_ms.push_back(complete_ms[index] - click_ms);
    }
    std::printf("key to first output, after the click:   median %.1f ms, max %.1f ms\n", median(beyond_click_ms),
                *std::max_element(beyond_click_ms.begin(), beyond_click_ms.end()));
    std::printf("key to picture drawn, after the click:  median %.1f ms, max %.1f ms\n", median(drawn_beyond_click_ms),
                *std::max_element(drawn_beyond_click_ms.begin(), drawn_beyond_click_ms.end()));
    std::printf("bytes for a turn change: median %.0f\n", median(bytes));
    std::printf("figure terminal.key_to_output %.1f ms\n", median(beyond_click_ms));
    std::printf("figure terminal.key_to_picture %.1f ms\n", median(drawn_beyond_click_ms));
    std::printf("figure terminal.key_to_picture.max %.1f ms\n",
                *std::max_element(drawn_beyond_click_ms.begin(), drawn_beyond_click_ms.end()));
    std::printf("figure terminal.turn_bytes %.0f B\n", median(bytes));
    return 0;
}
