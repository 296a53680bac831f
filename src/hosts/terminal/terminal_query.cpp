// Asking the terminal what it can show, before the program starts.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <string_view>

#include "hosts/posix/boot_clock.h"
#include "hosts/posix/write_all.h"
#include "hosts/terminal/graphics_choice.h"

namespace terminal {

void ask_terminal_graphics(int fd, graphics_query query, int64_t wait_ms, key_decoder& decoder,
                           terminal_answers& answers) {
    if (query == graphics_query::none) return;
    const std::string_view bytes = query == graphics_query::attributes ? attributes_query : kitty_and_attributes_query;
    write_all(fd, bytes.data(), bytes.size());
    const int64_t asked_ms = boot_clock_ms();
    decoder.await_answers(decoded_key::kind::device_attributes, asked_ms + late_answers_watch_ms);
    const int64_t give_up_ms = asked_ms + wait_ms;
    while (!answers.graphics.attributes) {
        const int64_t left_ms = give_up_ms - boot_clock_ms();
        if (left_ms <= 0) break;
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left_ms));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (watched.revents & POLLIN) == 0) break;
        uint8_t bytes_read[256];
        const ssize_t got = read(fd, bytes_read, sizeof bytes_read);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        const int64_t now_ms = boot_clock_ms();
        for (ssize_t index = 0; index < got; ++index) {
            decoded_keys keys;
            decoder.take_byte(bytes_read[index], now_ms, keys);
            for (int at = 0; at < keys.count; ++at)
                if (!note_answer(answers, keys.keys[at])) answers.typed.push_back(keys.keys[at]);
        }
    }
}

}  // namespace terminal
