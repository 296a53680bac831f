// Asking the terminal, before the program starts.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "hosts/posix/boot_clock.h"
#include "hosts/posix/write_all.h"
#include "hosts/terminal/start_queries.h"

namespace terminal {

// Writes the queries, then feeds what comes back through the decoder until start_wait_over says
// so, the time runs out, or input ends or fails. Keys that note_answer does not take as answers go
// to answers.typed in the order they came, so typing during the wait is kept.
void ask_terminal(int fd, const start_queries& queries, key_decoder& decoder, terminal_answers& answers) {
    if (queries.bytes.empty()) return;
    if (queries.position) decoder.expect_position_report();
    write_all(fd, queries.bytes.data(), queries.bytes.size());
    const int64_t asked_ms = boot_clock_ms();
    decoder.await_answers(queries.last, asked_ms + late_answers_watch_ms);
    for (int64_t now_ms = asked_ms; !start_wait_over(queries, answers, asked_ms, now_ms); now_ms = boot_clock_ms()) {
        pollfd watched{fd, POLLIN, 0};
        // Counted from asked_ms each round, so keys and signals do not lengthen the wait: of 200
        // ms, 150 gone leave 50. Never below zero, as poll takes a negative timeout as no limit.
        const int left_ms = static_cast<int>(std::max<int64_t>(asked_ms + queries.wait_ms - now_ms, 0));
        const int ready = poll(&watched, 1, left_ms);
        if (ready < 0 && errno == EINTR) continue;
        // Zero is the timeout; a hangup with bytes still to read has POLLIN too and goes on to the
        // read.
        if (ready <= 0 || (watched.revents & POLLIN) == 0) break;
        uint8_t bytes[256];
        const ssize_t got = read(fd, bytes, sizeof bytes);
        // continue still runs the loop's step, so the clock is read again and retries stay within
        // the wait.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        const int64_t read_ms = boot_clock_ms();
        for (ssize_t index = 0; index < got; ++index) {
            decoded_keys keys;
            decoder.take_byte(bytes[index], read_ms, keys);
            for (int at = 0; at < keys.count; ++at)
                if (!note_answer(answers, keys.keys[at])) answers.typed.push_back(keys.keys[at]);
        }
    }
}

}  // namespace terminal
