/*
 * Turns a reading of the play screen into a board_view, and turns views, settings and record lines
 * into the JSON texts a board sends, with the topic and client id they go under. The path of a
 * state runs from view_of, through differs_beyond_running_time, which tells whether the change is
 * worth sending at once, to state_message. A turn skips the view: turn_message pairs the record's
 * header with one line. Nothing is kept between calls, so the functions can be called in any
 * order.
 */
#include "hosts/hall/board_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "clock/timing_rules.h"
#include "hosts/hall/json_out.h"
#include "reader/time_words.h"

namespace {

// Text that is no time counts as 0; 1 hour, 2 minutes and 3 seconds give 3723.
int32_t seconds_of(const char* text) {
    clock_time time{};
    if (!parse_time_text(text, time)) return 0;
    return time.hours * 3600 + time.minutes * 60 + time.seconds;
}

// Gives nullptr for anything but the two sides, so state_message tests the result before writing
// turn and flag. Its loop over sides 0 and 1 uses the result untested, which counts on those being
// the two sides' values.
const char* side_word(int side) { return side == side_white ? "white" : side == side_black ? "black" : nullptr; }

// Stages are joined by colons, and a part that is zero is left out: 40 moves in 5400 s with 30 s
// added, then 900 s with 30 s, gives 40/5400+30:900+30. With no stages nothing is appended.
void append_control(std::string& out, const time_control& control) {
    for (int16_t index = 0; index < control.stage_count; ++index) {
        const time_stage& stage = control.stages[index];
        if (index > 0) out += ':';
        if (stage.moves > 0) out += std::to_string(stage.moves) + '/';
        out += std::to_string(stage.seconds);
        if (stage.increment_seconds > 0) out += '+' + std::to_string(stage.increment_seconds);
    }
}

}  // namespace

// Any screen but the play screen gives the default view, whose phase is setup; the caller has to
// know whether a game has already begun.
board_view view_of(const play_screen_reading& reading, bool word_game) {
    board_view view{};
    if (!reading.is_play) return view;
    view.phase = board_phase::play;
    view.turn = reading.mover;
    view.paused = reading.paused;
    if (std::strncmp(reading.flag_message, "White", 5) == 0) view.flag = side_white;
    if (std::strncmp(reading.flag_message, "Black", 5) == 0) view.flag = side_black;
    // Any flag message stops the clock here, even one that names neither side and so leaves flag
    // at no_side.
    view.running = view.turn != no_side && !view.paused && reading.flag_message[0] == '\0';
    // atoi stops at the first character that is no digit, so 12. reads as 12.
    view.move = reading.move[0] == '\0' ? 0 : std::atoi(reading.move);
    for (int side = 0; side < 2; ++side) {
        const shown_clock& clock = reading.clocks[side];
        view.shown[side] = clock.shown;
        // A hidden clock keeps its zeros, and state_message writes its seconds as null rather than
        // 0.
        if (!clock.shown) continue;
        const int32_t seconds = seconds_of(clock.time);
        // In Word Game Mode the colour alone tells overtime from time left; the time then goes to
        // overtime and seconds stays 0.
        if (word_game && clock.colour == overtime_colour) {
            view.overtime[side] = seconds;
            // Capped before the cast, since 40000 would not fit in 16 bits; the overtime itself
            // keeps its full value.
            view.penalty[side] = penalty_points(static_cast<int16_t>(seconds > INT16_MAX ? INT16_MAX : seconds));
        } else {
            view.seconds[side] = seconds;
        }
    }
    return view;
}

// Works on copies: the running side's values are made equal first, so 300 s against 299 s is no
// difference, while a new move, a pause or the other side's clock is. The running side's overtime
// and penalty are levelled too, so their growth alone is no change either.
bool differs_beyond_running_time(const board_view& before, const board_view& now) {
    board_view a = before;
    board_view b = now;
    // The running clock ticks every second; only its side is compared.
    if (a.running && b.running && a.turn == b.turn && a.turn != no_side) {
        // The side indexes the arrays, which is why no_side is ruled out first.
        const int side = a.turn;
        a.seconds[side] = b.seconds[side];
        a.overtime[side] = b.overtime[side];
        a.penalty[side] = b.penalty[side];
        a.shown[side] = b.shown[side];
    }
    const auto same_side = [&a, &b](int side) {
        return a.shown[side] == b.shown[side] && a.seconds[side] == b.seconds[side] &&
               a.overtime[side] == b.overtime[side] && a.penalty[side] == b.penalty[side];
    };
    return a.phase != b.phase || a.turn != b.turn || a.running != b.running || a.paused != b.paused ||
           a.flag != b.flag || a.move != b.move || a.exit_code != b.exit_code || !same_side(0) || !same_side(1);
}

game_settings settings_of(const program_options& options) {
    game_settings settings{};
    const timing_rules& rules = options.timing.rules;
    settings.word_game = options.word_game != 0;
    append_control(settings.time_control, rules.controls[0]);
    std::string black;
    append_control(black, rules.controls[1]);
    // One control stands for both sides when they are equal; otherwise White's comes first, as in
    // 5400+30,3600+30.
    if (black != settings.time_control) settings.time_control += ',' + black;
    settings.delay_seconds = rules.delay_seconds;
    settings.bronstein_seconds = rules.bronstein_seconds;
    settings.penalty_per_minute = rules.penalty_per_started_minute != 0;
    settings.overtime_limit_seconds = rules.overtime_limit_seconds;
    return settings;
}

std::string state_message(const board_identity& who, const game_settings& settings, const board_view& view,
                          const std::string& game, int64_t clock_ms, int64_t stamp_ms) {
    // Indexed by board_phase, so the order must follow that enum.
    static const char* const phases[] = {"setup", "play", "ended"};
    json_out out;
    out.open().text("hall", who.hall.c_str()).number("board", who.board).text_or_null("game", game.c_str());
    out.text("phase", phases[static_cast<int>(view.phase)]);
    if (side_word(view.turn) != nullptr)
        out.text("turn", side_word(view.turn));
    else
        out.null("turn");
    out.boolean("running", view.running).boolean("paused", view.paused);
    if (side_word(view.flag) != nullptr)
        out.text("flag", side_word(view.flag));
    else
        out.null("flag");
    out.number("move", view.move);
    for (int side = 0; side < 2; ++side) {
        out.object(side_word(side)).text_or_null("name", who.names[side].c_str());
        if (view.shown[side])
            out.number("seconds", view.seconds[side]);
        else
            out.null("seconds");
        out.number("overtime_seconds", view.overtime[side]).number("penalty", view.penalty[side]).close();
    }
    out.text("mode", settings.word_game ? "word_game" : "normal");
    out.text_or_null("time_control", settings.time_control.c_str());
    out.number("delay_seconds", settings.delay_seconds).number("bronstein_seconds", settings.bronstein_seconds);
    out.text("penalty_rule", settings.penalty_per_minute ? "minute" : "six_seconds");
    out.number("overtime_limit_seconds", settings.overtime_limit_seconds);
    // An exit code of 0 is a real result and is written as a number; the initial -1 becomes null.
    if (view.exit_code >= 0)
        out.number("exit_code", view.exit_code);
    else
        out.null("exit_code");
    out.number("clock_ms", clock_ms).number("stamp_ms", stamp_ms).text("source", who.source.c_str());
    return out.close().str();
}

std::string turn_message(const board_identity& who, const std::string& game, int64_t sequence, const char* header,
                         const char* line) {
    json_out out;
    out.open().text("hall", who.hall.c_str()).number("board", who.board).text("game", game.c_str());
    out.number("sequence", sequence);
    // Column by column, the header's names with the line's values.
    const char* name = header;
    const char* value = line;
    // The header leads: with a,b,c over 1,2 the third value is empty, because value stays on the
    // terminating zero, and values beyond the last name are dropped. Each comma separates, quoted
    // or not, so a value must not hold one.
    while (*name != '\0') {
        const size_t name_length = std::strcspn(name, ",");
        const size_t value_length = std::strcspn(value, ",");
        // The name needs a copy because it ends at a comma in the header, not at a zero; the value
        // goes with its length instead.
        const std::string field(name, name_length);
        out.record_value(field.c_str(), value, value_length);
        name += name_length + (name[name_length] == ',' ? 1 : 0);
        value += value_length + (value[value_length] == ',' ? 1 : 0);
    }
    // Both names are written if either is known, so one of them may be empty text.
    if (!who.names[0].empty() || !who.names[1].empty())
        out.text("white_name", who.names[0].c_str()).text("black_name", who.names[1].c_str());
    out.text("source", who.source.c_str());
    return out.close().str();
}

std::string board_topic(const std::string& hall, int board) {
    return "kalvendrome/" + hall + "/board/" + std::to_string(board);
}

std::string board_client_id(const std::string& hall, int board, const std::string& run_id) {
    return "kalvendrome-" + hall + "-" + std::to_string(board) + "-" + run_id;
}

// Expects a time from 1970 on. 1500 ms splits into second 1 and 500 ms, and the milliseconds are
// padded to three digits, so 7 ends as .007Z.
std::string game_start_text(int64_t unix_ms) {
    const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    char with_ms[40];
    std::snprintf(with_ms, sizeof with_ms, "%s.%03dZ", text, static_cast<int>(unix_ms % 1000));
    return with_ms;
}
