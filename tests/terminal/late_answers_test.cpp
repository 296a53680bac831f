// The terminal's answers to what the program asks at start, late and in
// pieces: the real program runs on a terminal of the test's own, which
// answers its queries in order, as terminals do, but cut in two and after
// the program's wait. None of it may reach the program as keys: the title
// waits for the Enter typed after them, and the dialog's first answer is
// the 7 typed next. Everything is asked before the wait: the cursor
// position with the pictures' queries.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr char kitty_answer[] = "\x1b_Gi=31;OK\x1b\\";
constexpr char position_answer[] = "\x1b[1;1R";
constexpr char attributes_answer[] = "\x1b[?62;1;6c";
// Well past the program's wait, and past the time a key's sequence may
// take to arrive whole.
constexpr int64_t late_ms = 250;
// Only a failing case waits this long.
constexpr int64_t give_up_ms = 10000;

int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// When the answers to the start's queries come: the first cut bytes
// first_ms after the queries, the rest rest_ms after them (cut 0: all at
// first_ms).
struct schedule {
    std::string name;
    size_t cut;
    int64_t first_ms;
    int64_t rest_ms;
};

// Where the escape sequence at at (Esc) ends: after its final byte, or
// after the end of its string.
size_t past_sequence(std::string_view output, size_t at) {
    if (at + 1 >= output.size()) return output.size();
    const char kind = output[at + 1];
    size_t end = at + 2;
    if (kind == '[') {
        while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7e)) ++end;
        return std::min(end + 1, output.size());
    }
    if (kind != '_' && kind != 'P' && kind != ']') return end;
    while (end < output.size() && output[end] != '\a' && !(output[end] == 0x1b && output.substr(end, 2) == "\x1b\\"))
        ++end;
    return std::min(end + (end < output.size() && output[end] == 0x1b ? 2 : 1), output.size());
}

// The program's output without escape sequences, control bytes and
// blanks: the texts it wrote, in order.
std::string texts_of(std::string_view output) {
    std::string texts;
    for (size_t at = 0; at < output.size();) {
        if (output[at] == 0x1b) {
            at = past_sequence(output, at);
            continue;
        }
        if (static_cast<unsigned char>(output[at]) > ' ') texts += output[at];
        ++at;
    }
    return texts;
}

// A terminal that answers the kitty graphics query, the cursor position
// query and DA1, each in the order asked, and shows nothing.
class answering_terminal {
public:
    explicit answering_terminal(const schedule& plan) : plan_(plan) {}

    // Runs the program to its dialog's first answer; gives what the dialog
    // got as that answer, or why it did not get that far.
    std::string run(const char* program) {
        std::vector<std::string> settings;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string_view text = *variable;
            if (text.starts_with("TMUX") || text.starts_with("STY=") || text.starts_with("TERM=") ||
                text.starts_with("KALVENDROME_"))
                continue;
            settings.emplace_back(text);
        }
        settings.insert(settings.end(), {"TERM=xterm-256color", "KALVENDROME_HOST=terminal", "KALVENDROME_MUTE=1"});
        std::vector<char*> environment;
        for (std::string& setting : settings) environment.push_back(setting.data());
        environment.push_back(nullptr);
        char* arguments[] = {const_cast<char*>(program), nullptr};
        winsize size{25, 80, 0, 0};
        const pid_t child = forkpty(&master_, nullptr, nullptr, &size);
        if (child < 0) return "no pseudo-terminal";
        if (child == 0) {
            execve(program, arguments, environment.data());
            _exit(127);
        }
        const std::string result = converse();
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        close(master_);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) return result + " (and it ended oddly)";
        if (position_late_) return result + " (and the position was asked after the wait)";
        return result;
    }

private:
    std::string converse() {
        // The answers first, then Enter at the title and 7 Enter in the dialog.
        if (!wait_until([this] { return answers_written_ && output_.find("\x1b[?1049h") != std::string::npos; }))
            return "no title after the answers";
        send("\r");
        if (!wait_until([this] { return texts_of(output_).find("WHITEhours:") != std::string::npos; }))
            return "no dialog";
        send("7\r");
        if (!wait_until([this] { return texts_of(output_).find("WHITEminutes:") != std::string::npos; }))
            return "no second question";
        const std::string texts = texts_of(output_);
        const size_t from = texts.find("WHITEhours:") + std::strlen("WHITEhours:");
        return texts.substr(from, texts.find("WHITEminutes:") - from);
    }

    template <typename Condition>
    bool wait_until(Condition done) {
        const int64_t end_ms = now_ms() + give_up_ms;
        while (!done()) {
            const int64_t now = now_ms();
            if (now >= end_ms) return false;
            int64_t wake_ms = end_ms;
            if (!pending_.empty()) wake_ms = std::min(wake_ms, pending_.front().at_ms);
            pollfd readable{master_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(std::max<int64_t>(wake_ms - now, 0))) > 0) {
                char bytes[65536];
                const ssize_t got = read(master_, bytes, sizeof bytes);
                if (got <= 0) return false;
                output_.append(bytes, static_cast<size_t>(got));
                answer_queries();
            }
            while (!pending_.empty() && pending_.front().at_ms <= now_ms()) {
                send(pending_.front().bytes);
                pending_.pop_front();
            }
            answers_written_ = scheduled_ && pending_.empty();
        }
        return true;
    }

    // Each query gets its answer; those up to the first DA1 (the start's)
    // are sent as the schedule says, later ones once those are out.
    void answer_queries() {
        for (;;) {
            const size_t escape = output_.find('\x1b', scanned_);
            if (escape == std::string::npos) {
                scanned_ = output_.size();
                return;
            }
            const std::string_view rest = std::string_view(output_).substr(escape);
            if (rest.starts_with("\x1b_G")) {
                const size_t end = rest.find("\x1b\\");
                if (end == std::string_view::npos) return;  // the rest of it comes later
                // Pictures go quietly (q=2): only the query is answered.
                if (rest.substr(0, end).find("a=q") != std::string_view::npos) answer(kitty_answer, false);
                scanned_ = escape + end + 2;
            } else if (rest.starts_with("\x1b[6n")) {
                answer(position_answer, false);
                scanned_ = escape + 4;
            } else if (rest.starts_with("\x1b[c")) {
                answer(attributes_answer, true);
                scanned_ = escape + 3;
            } else if (rest.size() < 4) {
                return;
            } else {
                scanned_ = escape + 1;
            }
        }
    }

    void answer(const char* bytes, bool ends_the_start) {
        if (scheduled_) {
            const int64_t at = pending_.empty() ? now_ms() : pending_.back().at_ms;
            pending_.push_back({at, bytes});
            return;
        }
        start_answers_ += bytes;
        if (!ends_the_start) return;
        // Asked after the wait, it would come after DA1.
        if (start_answers_.find(position_answer) == std::string::npos) position_late_ = true;
        scheduled_ = true;
        const int64_t asked_ms = now_ms();
        const size_t cut = plan_.cut == 0 ? start_answers_.size() : std::min(plan_.cut, start_answers_.size());
        pending_.push_back({asked_ms + plan_.first_ms, start_answers_.substr(0, cut)});
        if (cut < start_answers_.size()) pending_.push_back({asked_ms + plan_.rest_ms, start_answers_.substr(cut)});
    }

    void send(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ADD_FAILURE();
    }

    struct timed_write {
        int64_t at_ms;
        std::string bytes;
    };

    schedule plan_;
    int master_ = -1;
    std::string output_;
    size_t scanned_ = 0;
    std::string start_answers_;
    bool scheduled_ = false;
    bool answers_written_ = false;
    bool position_late_ = false;
    std::deque<timed_write> pending_;
};

TEST(late_answers, answers_late_and_in_pieces_never_become_keys) {
    std::vector<schedule> plans = {{"in time", 0, 0, 0}, {"late", 0, late_ms, 0}};
    // Every cut of the kitty answer, the position report and DA1.
    const size_t length = std::strlen(kitty_answer) + std::strlen(position_answer) + std::strlen(attributes_answer);
    for (size_t cut = 1; cut < length; ++cut) {
        plans.push_back({"split after " + std::to_string(cut), cut, 0, late_ms});
        plans.push_back({"late, split after " + std::to_string(cut), cut, late_ms, 2 * late_ms});
    }
    std::vector<std::string> results(plans.size());
    // A few programs at once: each case waits most of its time.
    constexpr size_t at_once = 8;
    for (size_t first = 0; first < plans.size(); first += at_once) {
        std::vector<std::thread> runs;
        for (size_t index = first; index < std::min(plans.size(), first + at_once); ++index)
            runs.emplace_back([&, index] { results[index] = answering_terminal(plans[index]).run(KALVENDROME_PATH); });
        for (std::thread& run : runs) run.join();
    }
    for (size_t index = 0; index < plans.size(); ++index) EXPECT_EQ(results[index], "7") << plans[index].name;
}

}  // namespace
