// Asking the terminal what it can show, before the program starts.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <string_view>

#include "hosts/posix/boot_clock.h"
#include "hosts/posix/write_all.h"
#include "hosts/terminal/graphics_choice.h"

namespace terminal {

void ask_terminal_graphics(int fd, graphics_query query, int64_t wait_ms, answer_reader& reader) {
    if (query == graphics_query::none) return;
    const std::string_view bytes = query == graphics_query::attributes ? attributes_query : kitty_and_attributes_query;
    write_all(fd, bytes.data(), bytes.size());
    const int64_t give_up_ms = boot_clock_ms() + wait_ms;
    while (!reader.done()) {
        const int64_t left_ms = give_up_ms - boot_clock_ms();
        if (left_ms <= 0) break;
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left_ms));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (watched.revents & POLLIN) == 0) break;
        uint8_t answer[256];
        const ssize_t got = read(fd, answer, sizeof answer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        for (ssize_t index = 0; index < got; ++index) reader.take(answer[index]);
    }
    reader.finish();
}

}  // namespace terminal
