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
#include "reader/announcement.h"
#include "reader/console_words.h"
#include "reader/level_words.h"
#include "reader/note_words.h"
#include "reader/play_screen.h"
#include "reader/time_words.h"

namespace {

constexpr int most_said_texts = 32;
// Whole minutes are announced below this, or below the warning minute
// when that is higher.
constexpr int32_t minutes_announced_below = 5;
// A mark this soon after a turn's announcement would cut it short, and
// the turn has just said the time.
constexpr int64_t turn_words_ms = 2000;
constexpr uint8_t read_key_lower = 'c';
constexpr uint8_t read_key_upper = 'C';
const char read_key_hint[] = "C reads both clocks";

// An announcement as it is said, and as a reader that follows lines gets
// it: there a turn gives both clocks. Its kind tells a front end whether
// the next may cut it short, or it may cut short what is being said.
struct made_announcement {
    announcement said;
    announcement lines;
    announcement_kind kind;
};

// What the mover's clock is doing, as a reading of both clocks says it.
enum class mover_doing : uint8_t { running, stopped };

struct announcer_state {
    announcement_level level;
    bool looked;
    uint32_t texts_version;
    video_mode mode;
    play_screen_reading play;       // as the last look found it
    play_screen_reading last_play;  // the last play screen seen, kept past the end
    bool in_overtime[2];
    int32_t added_seconds[2];  // what each side's last turn earned, not yet said
    bool warning_read;
    int32_t warn_minutes;
    bool read_key_told;
    bool turn_said;
    int64_t turn_said_ms;
    // The texts of a screen other than play, as the last look found them.
    char said[most_said_texts][screen_text_run::most_characters + 1];
    int said_count;
    bool reading_asked;  // the read key came
    bool in_key_wait;    // the look is in a wait for a key, not between turns
    made_announcement last_made;
};

announcer_state state;

void add_both(made_announcement& out, const char* part) {
    add(out.said, part);
    add(out.lines, part);
}

int64_t now_ms() { return current_host().monotonic_ms(); }

// The warning's minute is the dialog's answer, still on the text screen
// behind the graphics; without a warning whole minutes count from five.
void read_warning_minute() {
    state.warning_read = true;
    for (int row = 0; row < text_rows; ++row) {
        char text[text_columns + 1];
        for (int column = 0; column < text_columns; ++column)
            text[column] = static_cast<char>(pc().cells[row * text_columns + column].character);
        text[text_columns] = '\0';
        const char* question = std::strstr(text, warning_question);
        if (question == nullptr) continue;
        char answer[4] = "";
        std::strncpy(answer, question + sizeof warning_question, sizeof answer - 1);
        const int32_t minutes = parse_number(answer);
        state.warn_minutes = minutes < 0 ? 0 : minutes;
    }
}

int32_t total_seconds(const clock_time& time) { return time.hours * 3600 + time.minutes * 60 + time.seconds; }

clock_time from_seconds(int32_t seconds) { return {seconds / 3600, seconds % 3600 / 60, seconds % 60}; }

// A clock counting down that now shows more than before: the turn that
// ended earned time (an increment, a stage, Bronstein's give-back). No
// mark is passed so.
bool went_up(int side, const shown_clock& was, const shown_clock& clock) {
    clock_time before{}, now{};
    if (!was.shown || !clock.shown || state.in_overtime[side] || clock.colour == overtime_colour) return false;
    if (!parse_time_text(was.time, before) || !parse_time_text(clock.time, now)) return false;
    return total_seconds(now) > total_seconds(before);
}

void note_added_time(const play_screen_reading& now) {
    for (int side : {side_white, side_black}) {
        const shown_clock& was = state.play.clocks[side];
        const shown_clock& clock = now.clocks[side];
        if (!went_up(side, was, clock)) continue;
        clock_time before{}, after{};
        parse_time_text(was.time, before);
        parse_time_text(clock.time, after);
        state.added_seconds[side] += total_seconds(after) - total_seconds(before);
    }
}

// "1 hour 3 minutes 20 seconds", "2 minutes 5 seconds of overtime": every
// part, as a reading gives it; the text as drawn when it is not a time.
void reading_words(int side, const shown_clock& clock, char* words, size_t size) {
    clock_time time{};
    if (!parse_time_text(clock.time, time)) {
        std::snprintf(words, size, "%s", clock.time);
        return;
    }
    time_in_words(time, true, words, size);
    if (state.in_overtime[side]) std::strncat(words, " of overtime", size - std::strlen(words) - 1);
}

// The time as a turn says it at the level.
void turn_words(int side, const shown_clock& clock, announcement_level level, char* words, size_t size) {
    clock_time time{};
    if (!parse_time_text(clock.time, time)) {
        std::snprintf(words, size, "%s", clock.time);
        return;
    }
    turn_time_words(time, state.in_overtime[side], level, words, size);
}

void add_move(announcement& out, const play_screen_reading& play) {
    if (play.move[0] == '\0') return;
    char part[32];
    std::snprintf(part, sizeof part, "Move %d", static_cast<int>(parse_number(play.move)));
    add(out, part);
}

// "White 1 hour 3 minutes 20 seconds, running" and the like. added: what
// the side's last turn earned, said after its time when not zero.
void add_clock_reading(announcement& out, const play_screen_reading& play, int side, mover_doing doing, int32_t added) {
    shown_clock clock = play.clocks[side];
    // A clock that has just run out shows no time until its first second
    // of overtime.
    if (!clock.shown && state.in_overtime[side]) clock = {true, "00:00:00", overtime_colour};
    char part[announcement_size / 2];
    if (!clock.shown) {
        std::snprintf(part, sizeof part, "%s not started", side_name(side));
        add(out, part);
        return;
    }
    char time[announcement_size / 4];
    reading_words(side, clock, time, sizeof time);
    const char* state_words = "";
    if (side == play.mover) {
        if (doing == mover_doing::stopped)
            state_words = play.flag_message[0] != '\0' ? ", out of time" : ", stopped";
        else
            state_words = play.paused ? ", paused" : play.stopped ? ", stopped" : ", running";
    }
    char earned[announcement_size / 4] = "";
    if (added > 0) {
        char words[announcement_size / 8];
        time_in_words(from_seconds(added), true, words, sizeof words);
        std::snprintf(earned, sizeof earned, ", %s added", words);
    }
    char notes[announcement_size / 8];
    reading_notes(play, side, notes, sizeof notes);
    format_text(part, sizeof part, "%s %s%s%s%s", side_name(side), time, state_words, earned, notes);
    add(out, part);
}

// Both clocks and the move number, as the read key reads them.
void clocks_reading(announcement& out, const play_screen_reading& play, mover_doing doing,
                    const int32_t* added = nullptr) {
    add_move(out, play);
    for (int side : {side_white, side_black})
        add_clock_reading(out, play, side, doing, added != nullptr ? added[side] : 0);
    end_sentence(out);
}

// The waiting player's time and what their turn earned, for the full
// level, with the line under the time (the period and the moves left to
// its control, the periods or moves of an overtime).
void say_waiting_clock(announcement& out, const play_screen_reading& now) {
    const int side = 1 - now.mover;
    const shown_clock& clock = now.clocks[side];
    if (!clock.shown) return;
    char words[announcement_size / 4];
    turn_words(side, clock, announcement_level::full, words, sizeof words);
    char part[announcement_size / 2];
    const int written = std::snprintf(part, sizeof part, "%s has %s", side_name(side), words);
    if (state.added_seconds[side] > 0 && written > 0 && static_cast<size_t>(written) < sizeof part) {
        char added[announcement_size / 8];
        time_in_words(from_seconds(state.added_seconds[side]), true, added, sizeof added);
        std::snprintf(part + written, sizeof part - static_cast<size_t>(written), ", %s added", added);
    }
    const size_t length = std::strlen(part);
    reading_notes(now, side, part + length, sizeof part - length);
    add(out, part);
}

void say_turn_start(made_announcement& out, const play_screen_reading& now) {
    if (state.level != announcement_level::brief && now.mover == side_white) add_move(out.said, now);
    const shown_clock& clock = now.clocks[now.mover];
    if (clock.shown) {
        char words[announcement_size / 2];
        turn_words(now.mover, clock, state.level, words, sizeof words);
        char part[announcement_size];
        std::snprintf(part, sizeof part, "%s, %s", side_name(now.mover), words);
        add(out.said, part);
        // The lines have it with both clocks.
        turn_note(now, now.mover, part, sizeof part);
        add(out.said, part);
    }
    const bool full = state.level == announcement_level::full;
    if (full) say_waiting_clock(out.said, now);
    clocks_reading(out.lines, now, mover_doing::running, full ? state.added_seconds : nullptr);
}

// A mark the running clock passes, naming whose clock it is.
void say_mark(made_announcement& out, int side, const shown_clock& clock) {
    if (state.turn_said && now_ms() - state.turn_said_ms <= turn_words_ms) return;
    clock_time time{};
    if (!parse_time_text(clock.time, time)) return;
    const int32_t minutes_below =
        state.warn_minutes > minutes_announced_below ? state.warn_minutes : minutes_announced_below;
    char words[announcement_size / 2];
    if (!mark_words(time, state.in_overtime[side], minutes_below, state.level, words, sizeof words)) return;
    char part[announcement_size];
    std::snprintf(part, sizeof part, "%s, %s", side_name(side), words);
    add_both(out, part);
}

void say_overtime_start(made_announcement& out, int side) {
    if (state.in_overtime[side]) return;
    state.in_overtime[side] = true;
    char part[32];
    std::snprintf(part, sizeof part, "%s in overtime", side_name(side));
    add_both(out, part);
}

// reading_follows: the read key's reading comes next, and says whose turn
// it is and the move itself.
void say_mover(made_announcement& out, const play_screen_reading& now, bool reading_follows) {
    const play_screen_reading& before = state.play;
    const shown_clock& clock = now.clocks[now.mover];
    const shown_clock& was = before.clocks[now.mover];
    if (now.mover != before.mover) {
        state.turn_said = true;
        state.turn_said_ms = now_ms();
        if (!reading_follows) say_turn_start(out, now);
        state.added_seconds[side_white] = state.added_seconds[side_black] = 0;
        if (!state.read_key_told) add_both(out, read_key_hint);
        state.read_key_told = true;
    } else if (!clock.shown && was.shown && std::strcmp(was.time, "00:00:00") == 0 && now.word_game) {
        // The time text goes when the clock runs out and comes back
        // counting overtime.
        say_overtime_start(out, now.mover);
    } else if (!now.stopped && clock.shown && (!was.shown || std::strcmp(clock.time, was.time) != 0)) {
        // While the arbiter has the clocks stopped, a time that changes is
        // a correction, said with the others.
        if (clock.colour == overtime_colour) say_overtime_start(out, now.mover);
        if (!went_up(now.mover, was, clock)) say_mark(out, now.mover, clock);
    }
}

void say_play(made_announcement& out, const play_screen_reading& now, bool reading_follows) {
    const play_screen_reading& before = state.play;
    if (!state.warning_read) read_warning_minute();
    note_added_time(now);
    if (now.word_game && !before.word_game) add_both(out, "Word Game Mode");
    if (now.mover != no_side) say_mover(out, now, reading_follows);
    char notes[announcement_size / 2];
    note_words(before, now, state.in_key_wait, notes, sizeof notes);
    add_both(out, notes);
    if (now.flag_message[0] != '\0' && std::strcmp(now.flag_message, before.flag_message) != 0) {
        out.kind = announcement_kind::urgent;
        add_both(out, now.flag_message);
        if (now.press_a_key) add_both(out, "PRESS A KEY");
    }
    if (now.paused && !before.paused) add_both(out, "Paused");
}

bool was_said(const char* text) {
    for (int index = 0; index < state.said_count; ++index)
        if (std::strcmp(state.said[index], text) == 0) return true;
    return false;
}

// Any other screen (the title): each text as it appears, top to bottom.
void say_new_texts(made_announcement& out) {
    static screen_text_run runs[screen_texts::capacity];
    const int count = screen_text_runs(shown_texts(), runs, screen_texts::capacity);
    char now[most_said_texts][screen_text_run::most_characters + 1];
    int now_count = 0;
    for (int index = 0; index < count; ++index) {
        const screen_text_run& run = runs[index];
        if (!was_said(run.text)) {
            add_line(out.said, run.text, run.text + run.length);
            add_line(out.lines, run.text, run.text + run.length);
            // The title's: nothing it shows after them cuts them short.
            out.kind = announcement_kind::whole;
        }
        if (now_count < most_said_texts) std::strcpy(now[now_count++], run.text);
    }
    std::memcpy(state.said, now, sizeof now);
    state.said_count = now_count;
}

void say_screen(made_announcement& out, bool reading_due) {
    const pc_model& model = pc();
    state.looked = true;
    state.texts_version = shown_texts().version;
    state.mode = model.mode;
    const play_screen_reading now = read_play_screen(model, shown_texts());
    if (now.is_play) {
        say_play(out, now, reading_due && now.flag_message[0] == '\0');
        state.said_count = 0;
        state.last_play = now;
    } else if (model.mode == video_mode::graphics) {
        say_new_texts(out);
    } else {
        state.said_count = 0;
    }
    state.play = now;
}

void look(bool waits_for_key) {
    const pc_model& model = pc();
    const screen_texts& texts = shown_texts();
    const bool screen_changed = !state.looked || texts.version != state.texts_version || model.mode != state.mode;
    // The reading waits for a look for a key: in the program's own waits
    // (the clicks between two turns) the screen may be between two turns.
    const bool reading_due = state.reading_asked && waits_for_key;
    if (!screen_changed && !console_words_waiting() && !reading_due) return;
    state.in_key_wait = waits_for_key;
    made_announcement out{};
    const bool console_said = console_words_waiting();
    if (console_said) {
        announcement console{};
        take_console_words(console);
        add_both(out, console.text);
    }
    if (screen_changed) say_screen(out, reading_due);
    // What the program prints once play is over is its report.
    if (console_said && !state.play.is_play && state.last_play.is_play && out.kind == announcement_kind::passing)
        out.kind = announcement_kind::whole;
    if (reading_due) {
        state.reading_asked = false;
        // A flag that fell meanwhile answers for itself: no clock runs.
        if (state.play.is_play && state.play.flag_message[0] == '\0') {
            clocks_reading(out.said, state.play, mover_doing::running);
            clocks_reading(out.lines, state.play, mover_doing::running);
        }
    }
    if (out.said.length == 0) return;
    state.last_made = out;
    current_host().announce_as(out.said.text, out.kind);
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

void enable_announcements(announcement_level level) {
    if (announcements_enabled()) return;
    state = announcer_state{};
    state.level = level;
    forget_console_words();
    install_screen_watcher(&announcer_watcher);
}

bool announcements_enabled() { return installed_screen_watcher() == &announcer_watcher; }

const char* announced_clock_time(int side) {
    const shown_clock& clock = state.play.clocks[side == side_black ? side_black : side_white];
    return clock.shown ? clock.time : "";
}

int announced_mover() { return state.play.is_play ? state.play.mover : no_side; }

const char* announcement_as_lines(const char* said) {
    return std::strcmp(said, state.last_made.said.text) == 0 ? state.last_made.lines.text : said;
}

bool final_clocks_line(char* line, size_t size) {
    if (size == 0) return false;
    line[0] = '\0';
    if (!state.last_play.is_play) return false;
    announcement out{};
    clocks_reading(out, state.last_play, mover_doing::stopped);
    std::snprintf(line, size, "%s", out.text);
    return true;
}
