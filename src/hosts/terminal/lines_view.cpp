#include "hosts/terminal/lines_view.h"

#include <cstring>

#include "reader/announcer.h"

namespace terminal {

namespace {

// Raw mode writes no carriage return of its own.
constexpr const char* clear_line = "\r\x1b[2K";
constexpr const char* new_line = "\r\n";
constexpr size_t status_size = 256;

}  // namespace

void lines_view::say(const char* text, std::string& out) {
    out += clear_line;
    out += text;
    out += new_line;
    write_status(out);
}

void lines_view::update(std::string& out, bool always) {
    char line[status_size];
    // Once play is over the clocks stay as they last stood.
    if (clock_status_line(line, sizeof line)) {
        if (status_ == line && !always) return;
        status_ = line;
    } else if (!always) {
        return;
    }
    write_status(out);
}

void lines_view::finish(std::string& out) {
    if (!status_.empty()) out += new_line;
}

void lines_view::write_status(std::string& out) {
    out += clear_line;
    out += status_;
}

bool lines_chosen(const char* forced, bool announcing) {
    if (forced != nullptr && *forced != '\0') return std::strcmp(forced, "lines") == 0;
    return announcing;
}

}  // namespace terminal
