// The announcer: looks at the screen whenever the program is about to wait
// and says what changed since it last looked. It keeps no clock of its own:
// every time it says is one the program has drawn.
#include "reader/announcer.h"

#include <cstdio>
#include <cstring>

#include "platform/front_ends/host.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/front_ends/screen_watch.h"
#include "platform/program/services.h"
#include "reader/play_screen.h"
#include "reader/time_words.h"

namespace {

constexpr size_t announcement_size = 512;
constexpr size_t console_text_size = 1024;
constexpr int most_said_texts = 32;
// Whole minutes are announced below this, or below the warning minute
// when that is higher.
constexpr int32_t minutes_announced_below = 5;
constexpr uint8_t read_key_lower = 'c';
constexpr uint8_t read_key_upper = 'C';
const char warning_question[] = "At how many minutes?";

struct announcer_state {
    bool looked;
    uint32_t texts_version;
    video_mode mode;
    play_screen_reading play;  // as the last look found it
    bool in_overtime[2];
    bool warning_read;
    int32_t warn_minutes;
    // What the console was given since the last look, as written.
    char console_text[console_text_size];
    size_t console_length;
    bool console_erased;  // a typed character was taken back
    // The texts of a screen other than play, as the last look found them.
    char said[most_said_texts][screen_text_run::most_characters + 1];
    int said_count;
    bool reading_asked;  // the read key came
};

announcer_state state;

// An announcement being put together: parts joined as sentences.
struct announcement {
    char text[announcement_size];
    size_t length;
};

// flowing: a part that begins in lower case goes on the sentence before it,
// as the title's lines do ("Kalvendrome", "by", "the Kalvendrome authors").
void add(announcement& out, const char* part, bool flowing = false) {
    if (part[0] == '\0' || out.length + 1 >= sizeof out.text) return;
    if (out.length > 0) {
        const char last = out.text[out.length - 1];
        const bool goes_on = flowing && part[0] >= 'a' && part[0] <= 'z';
        const bool ended = goes_on || last == '.' || last == '?' || last == '!' || last == ':';
        const int written =
            std::snprintf(out.text + out.length, sizeof out.text - out.length, "%s", ended ? " " : ". ");
        if (written > 0) out.length += static_cast<size_t>(written);
    }
    const int written = std::snprintf(out.text + out.length, sizeof out.text - out.length, "%s", part);
    if (written > 0) out.length += static_cast<size_t>(written);
    if (out.length >= sizeof out.text) out.length = sizeof out.text - 1;
}

// One line of console text with its runs of blanks made one and its ends
// trimmed.
void add_line(announcement& out, const char* begin, const char* end) {
    char line[console_text_size];
    size_t length = 0;
    bool blank = false;
    for (const char* at = begin; at < end; ++at) {
        const unsigned char code = static_cast<unsigned char>(*at);
        if (code <= ' ') {
            blank = length > 0;
            continue;
        }
        if (blank && length + 1 < sizeof line) line[length++] = ' ';
        blank = false;
        if (length + 1 < sizeof line) line[length++] = static_cast<char>(code);
    }
    line[length] = '\0';
    add(out, line, true);
}

void row_text(int row, char* text, size_t size) {
    size_t length = 0;
    for (int column = 0; column < text_columns && length + 1 < size; ++column)
        text[length++] = static_cast<char>(pc().cells[row * text_columns + column].character);
    text[length] = '\0';
}

void say_console_text(announcement& out) {
    if (state.console_erased) {
        // What the line holds now, prompt and answer, says what was taken back.
        char row[text_columns + 1];
        row_text(pc().cursor_row, row, sizeof row);
        add_line(out, row, row + std::strlen(row));
    } else {
        const char* line = state.console_text;
        const char* end = state.console_text + state.console_length;
        for (const char* at = line; at <= end; ++at) {
            if (at == end || *at == '\n' || *at == '\r') {
                add_line(out, line, at);
                line = at + 1;
            }
        }
    }
    state.console_length = 0;
    state.console_erased = false;
}

// The warning's minute is the dialog's answer, still on the text screen
// behind the graphics; without a warning whole minutes count from five.
void read_warning_minute() {
    state.warning_read = true;
    for (int row = 0; row < text_rows; ++row) {
        char text[text_columns + 1];
        row_text(row, text, sizeof text);
        const char* question = std::strstr(text, warning_question);
        if (question == nullptr) continue;
        char answer[4] = "";
        std::strncpy(answer, question + sizeof warning_question, sizeof answer - 1);
        const int32_t minutes = parse_number(answer);
        state.warn_minutes = minutes < 0 ? 0 : minutes;
    }
}

bool with_seconds(const clock_time& time) { return time.hours == 0; }

// "1 hour 3 minutes", "2 minutes 5 seconds of overtime"; the text as drawn
// when it is not a time.
void clock_words(int side, const shown_clock& clock, bool all_parts, char* words, size_t size) {
    clock_time time{};
    if (!parse_time_text(clock.time, time)) {
        std::snprintf(words, size, "%s", clock.time);
        return;
    }
    time_in_words(time, all_parts || with_seconds(time), words, size);
    if (state.in_overtime[side]) std::strncat(words, " of overtime", size - std::strlen(words) - 1);
}

void say_turn_start(announcement& out, const play_screen_reading& now) {
    char part[announcement_size];
    if (now.mover == side_white && now.move[0] != '\0') {
        std::snprintf(part, sizeof part, "Move %d", static_cast<int>(parse_number(now.move)));
        add(out, part);
    }
    const shown_clock& clock = now.clocks[now.mover];
    if (!clock.shown) return;
    char words[announcement_size / 2];
    clock_words(now.mover, clock, false, words, sizeof words);
    std::snprintf(part, sizeof part, "%s, %s", side_name(now.mover), words);
    add(out, part);
}

// The marks a running clock passes: whole minutes near the end, every ten
// seconds of the last minute, the last five seconds; whole minutes of
// overtime.
void say_running_time(announcement& out, int side, const shown_clock& clock) {
    clock_time time{};
    if (!parse_time_text(clock.time, time)) return;
    char part[announcement_size / 2];
    part[0] = '\0';
    if (state.in_overtime[side]) {
        if (time.seconds == 0 && (time.hours > 0 || time.minutes > 0)) {
            time_in_words(time, false, part, sizeof part);
            std::strncat(part, " of overtime", sizeof part - std::strlen(part) - 1);
        }
    } else if (time.hours == 0) {
        const int32_t minutes_below =
            state.warn_minutes > minutes_announced_below ? state.warn_minutes : minutes_announced_below;
        if (time.seconds == 0 && time.minutes >= 1 && time.minutes < minutes_below)
            time_in_words(time, false, part, sizeof part);
        else if (time.minutes == 0 && time.seconds > 5 && time.seconds % 10 == 0)
            time_in_words(time, true, part, sizeof part);
        else if (time.minutes == 0 && time.seconds >= 1 && time.seconds <= 5)
            std::snprintf(part, sizeof part, "%d", static_cast<int>(time.seconds));
    }
    add(out, part);
}

void say_overtime_start(announcement& out, int side) {
    if (state.in_overtime[side]) return;
    state.in_overtime[side] = true;
    char part[32];
    std::snprintf(part, sizeof part, "%s in overtime", side_name(side));
    add(out, part);
}

// reading_follows: the read key's reading comes next, and says whose turn
// it is and the move itself.
void say_play(announcement& out, const play_screen_reading& now, bool reading_follows) {
    const play_screen_reading& before = state.play;
    if (!state.warning_read) read_warning_minute();
    if (now.word_game && !before.word_game) add(out, "Word Game Mode");
    if (now.mover != no_side) {
        const shown_clock& clock = now.clocks[now.mover];
        const shown_clock& was = before.clocks[now.mover];
        if (now.mover != before.mover) {
            if (!reading_follows) say_turn_start(out, now);
        } else if (!clock.shown && was.shown && std::strcmp(was.time, "00:00:00") == 0 && now.word_game) {
            // The time text goes when the clock runs out and comes back
            // counting overtime.
            say_overtime_start(out, now.mover);
        } else if (clock.shown && (!was.shown || std::strcmp(clock.time, was.time) != 0)) {
            if (clock.colour == overtime_colour) say_overtime_start(out, now.mover);
            say_running_time(out, now.mover, clock);
        }
    }
    if (now.flag_message[0] != '\0' && std::strcmp(now.flag_message, before.flag_message) != 0) {
        add(out, now.flag_message);
        if (now.press_a_key) add(out, "PRESS A KEY");
    }
    if (now.paused && !before.paused) add(out, "Paused");
}

bool was_said(const char* text) {
    for (int index = 0; index < state.said_count; ++index)
        if (std::strcmp(state.said[index], text) == 0) return true;
    return false;
}

// Any other screen (the title): each text as it appears, top to bottom.
void say_new_texts(announcement& out) {
    static screen_text_run runs[screen_texts::capacity];
    const int count = screen_text_runs(shown_texts(), runs, screen_texts::capacity);
    char now[most_said_texts][screen_text_run::most_characters + 1];
    int now_count = 0;
    for (int index = 0; index < count; ++index) {
        if (!was_said(runs[index].text)) add_line(out, runs[index].text, runs[index].text + runs[index].length);
        if (now_count < most_said_texts) std::strcpy(now[now_count++], runs[index].text);
    }
    std::memcpy(state.said, now, sizeof now);
    state.said_count = now_count;
}

void clocks_reading(announcement& out, bool words);

void look(bool waits_for_key) {
    const pc_model& model = pc();
    const screen_texts& texts = shown_texts();
    const bool screen_changed = !state.looked || texts.version != state.texts_version || model.mode != state.mode;
    // The reading waits for a look for a key: in the program's own waits
    // (the clicks between two turns) the screen may be between two turns.
    const bool reading_due = state.reading_asked && waits_for_key;
    if (!screen_changed && state.console_length == 0 && !state.console_erased && !reading_due) return;
    announcement out{};
    say_console_text(out);
    if (screen_changed) {
        state.looked = true;
        state.texts_version = texts.version;
        state.mode = model.mode;
        const play_screen_reading now = read_play_screen(model, texts);
        if (now.is_play) {
            say_play(out, now, reading_due && now.flag_message[0] == '\0');
            state.said_count = 0;
        } else if (model.mode == video_mode::graphics) {
            say_new_texts(out);
        } else {
            state.said_count = 0;
        }
        state.play = now;
    }
    if (reading_due) {
        state.reading_asked = false;
        // A flag that fell meanwhile answers for itself: no clock runs.
        if (state.play.is_play && state.play.flag_message[0] == '\0') clocks_reading(out, true);
    }
    if (out.length > 0) current_host().announce(out.text);
}

// "White 1 hour 3 minutes 20 seconds, running" and the like, for the
// read key.
void add_clock_reading(announcement& out, int side, bool words) {
    shown_clock clock = state.play.clocks[side];
    // A clock that has just run out shows no time until its first second
    // of overtime.
    if (!clock.shown && state.in_overtime[side]) clock = {true, "00:00:00", overtime_colour};
    char part[announcement_size / 2];
    if (!clock.shown) {
        std::snprintf(part, sizeof part, "%s not started", side_name(side));
    } else {
        char time[announcement_size / 4];
        if (words)
            clock_words(side, clock, true, time, sizeof time);
        else
            std::snprintf(time, sizeof time, "%s%s", clock.time, state.in_overtime[side] ? " overtime" : "");
        const char* running = side != state.play.mover ? "" : state.play.paused ? ", paused" : ", running";
        std::snprintf(part, sizeof part, "%s %s%s", side_name(side), time, running);
    }
    add(out, part);
}

void clocks_reading(announcement& out, bool words) {
    if (state.play.move[0] != '\0') {
        char part[32];
        std::snprintf(part, sizeof part, "Move %d", static_cast<int>(parse_number(state.play.move)));
        add(out, part);
    }
    add_clock_reading(out, side_white, words);
    add_clock_reading(out, side_black, words);
    if (out.length + 1 < sizeof out.text) {
        out.text[out.length++] = '.';
        out.text[out.length] = '\0';
    }
}

void console_character(uint8_t code) {
    if (state.console_length + 1 >= sizeof state.console_text) return;
    state.console_text[state.console_length++] = static_cast<char>(code);
}

void console_erase() {
    if (state.console_length > 0 && state.console_text[state.console_length - 1] != '\n')
        --state.console_length;
    else
        state.console_erased = true;
}

// The normal clock's flag falls as its running clock shows 00:00:00; the
// signal sounds before the notice is drawn.
bool flag_falling(const play_screen_reading& play) {
    if (play.word_game || play.mover == no_side) return false;
    const shown_clock& clock = play.clocks[play.mover];
    return clock.shown && std::strcmp(clock.time, "00:00:00") == 0;
}

bool takes_key(uint8_t code) {
    if (code != read_key_lower && code != read_key_upper) return false;
    // Only during play, as the program showed it when it began to wait:
    // before play the key answers the program, and after a flag fall it
    // ends it.
    if (!state.play.is_play || state.play.flag_message[0] != '\0' || flag_falling(state.play)) return false;
    // Read out at the next look for a key: at once when the program sleeps
    // in one, else once it has drawn what is due (a key and a new second
    // may come together).
    state.reading_asked = true;
    return true;
}

const screen_watcher announcer_watcher = {look, console_character, console_erase, takes_key};

}  // namespace

void enable_announcements() {
    if (announcements_enabled()) return;
    state = announcer_state{};
    install_screen_watcher(&announcer_watcher);
}

bool announcements_enabled() { return installed_screen_watcher() == &announcer_watcher; }

const char* announced_clock_time(int side) {
    const shown_clock& clock = state.play.clocks[side == side_black ? side_black : side_white];
    return clock.shown ? clock.time : "";
}

int announced_mover() { return state.play.is_play ? state.play.mover : no_side; }

bool clock_status_line(char* line, size_t size) {
    if (size == 0) return false;
    line[0] = '\0';
    if (!state.play.is_play) return false;
    announcement out{};
    clocks_reading(out, false);
    std::snprintf(line, size, "%s", out.text);
    return true;
}
