// Each player's time as a time control in PGN's TimeControl notation:
// stages of so many moves in so much time, each with an increment for
// every move. The clock shows the time for the player's next move, so the
// first move's increment is on it from the start and each move made adds
// the next one's. The next stage's time comes with the last move of the
// one before; a last stage with a move count comes again and again, one
// without lasts to the end of the game. A sandglass (*SECONDS) is the
// hourglass's, with its time from here.
#include <algorithm>

#include "clock/option_values.h"
#include "clock/timing_methods.h"
#include "platform/program/services.h"

namespace {

// Bounds that keep a clock's first time within what it can show.
constexpr int32_t most_stage_seconds = most_clock_seconds;
constexpr int32_t most_moves = 1000;

const char option[] = "time-control";
const char too_large[] = "a number too large (a stage has at most 1000 moves and 359999 seconds)";
const char not_a_control[] = "not a time control (e.g. 300+3, 40/5400+30:1800+30, 900,600)";
const char empty_stage[] = "not a time control: an empty stage after ':' (e.g. 40/5400+30:1800+30)";

// Why a number could not be read where text stands.
const char* no_number_at(const char* text) { return *text >= '0' && *text <= '9' ? too_large : not_a_control; }

// One stage, [MOVES/]SECONDS[+INCREMENT], and text past it; gives nullptr,
// or what is wrong.
const char* read_stage(const char*& text, time_stage& stage) {
    stage = time_stage{0, 0, 0};
    int32_t first = 0;
    // The standard's '?' and '-' are no clock's control.
    if (!read_number(text, most_stage_seconds, first)) return no_number_at(text);
    if (*text == '/') {
        ++text;
        if (first > most_moves) return too_large;
        if (first == 0) return "a stage of no moves";
        stage.moves = static_cast<int16_t>(first);
        if (!read_number(text, most_stage_seconds, first)) return no_number_at(text);
    }
    if (first == 0) return "a stage of no time";
    stage.seconds = first;
    if (*text != '+') return nullptr;
    ++text;
    if (!read_number(text, most_added_seconds, stage.increment_seconds)) return "an increment from 0 to 3600 seconds";
    return nullptr;
}

// A sandglass, *SECONDS, and text past it; gives nullptr, or what is wrong.
const char* read_sandglass(const char*& text, time_control& control) {
    ++text;
    time_stage stage{0, 0, 0};
    if (!read_number(text, most_stage_seconds, stage.seconds)) return no_number_at(text);
    if (stage.seconds == 0) return "a stage of no time";
    if (*text == '/' || *text == '+' || *text == ':') return "a sandglass is *SECONDS alone";
    control.stages[control.stage_count++] = stage;
    return nullptr;
}

// One player's control, stages joined by ':', up to ',' or the end; gives
// nullptr, or what is wrong.
const char* read_control(const char*& text, time_control& control, bool& sandglass) {
    control = time_control{};
    sandglass = *text == '*';
    if (sandglass) return read_sandglass(text, control);
    for (;;) {
        if (control.stage_count == max_time_stages) return "at most 8 stages";
        time_stage stage{};
        if (const char* wrong = read_stage(text, stage)) return wrong;
        control.stages[control.stage_count++] = stage;
        if (*text != ':') break;
        ++text;
        // ':' with nothing after it: the fault is the empty stage, whatever came before.
        if (*text == '\0' || *text == ',' || *text == ':') return empty_stage;
        // A stage without a move count lasts to the end: nothing can follow.
        if (stage.moves == 0) return "only the last stage can be without a move count";
    }
    return nullptr;
}

// One control for both players, or WHITE,BLACK.
bool read_time_control(const char* value, timing_rules& rules, char* message, size_t message_size) {
    const char* rest = value;
    bool white_sandglass = false;
    bool black_sandglass = false;
    const char* wrong = read_control(rest, rules.controls[0], white_sandglass);
    black_sandglass = white_sandglass;
    if (wrong == nullptr && *rest == ',') {
        ++rest;
        wrong = read_control(rest, rules.controls[1], black_sandglass);
    } else if (wrong == nullptr) {
        rules.controls[1] = rules.controls[0];
    }
    if (wrong == nullptr && *rest != '\0') wrong = not_a_control;
    if (wrong == nullptr && white_sandglass != black_sandglass) wrong = "both players' times are sandglasses, or none";
    if (wrong != nullptr) return refuse(message, message_size, option, value, wrong);
    if (white_sandglass) rules.hourglass = 1;
    return true;
}

// Where a player stands in the control after moves_made moves: the stage
// the next move belongs to, the period it is in (counting each coming of
// a repeated last stage), and the moves left to the stage's control (0 in
// a stage that lasts to the end).
struct control_position {
    int16_t stage;
    int32_t period;
    int32_t moves_to_go;
};

control_position position_after(const time_control& control, int32_t moves_made) {
    int32_t made = moves_made < 0 ? 0 : moves_made;
    int32_t period = 1;
    for (int16_t index = 0; index < control.stage_count; ++index) {
        const int32_t moves = control.stages[index].moves;
        if (moves == 0) return {index, period, 0};
        if (index + 1 == control.stage_count) return {index, period + made / moves, moves - made % moves};
        if (made < moves) return {index, period, moves - made};
        made -= moves;
        ++period;
    }
    return {0, 1, 0};
}

bool has_move_counts(const time_control& control) { return control.stage_count > 0 && control.stages[0].moves > 0; }

bool starting_seconds(int16_t side, int32_t& seconds) {
    const time_control& control = active_timing.controls[side & 1];
    if (control.stage_count == 0) return false;
    // The first move's increment is on the clock from the start; like all
    // time added, it stops at what the clock can show.
    seconds = std::min(control.stages[0].seconds + control.stages[0].increment_seconds, most_clock_seconds);
    return true;
}

// The next move's increment, and the next period's time with a period's
// last move.
int32_t end_turn(const player_clock& clock) {
    const time_control& control = active_timing.controls[clock.side & 1];
    if (control.stage_count == 0) return 0;
    const control_position before = position_after(control, clock.moves_made - 1);
    const control_position after = position_after(control, clock.moves_made);
    const time_stage& next = control.stages[after.stage];
    int32_t earned = next.increment_seconds;
    if (after.period != before.period) earned += next.seconds;
    return earned;
}

// "Period 2: 38 to go", or "Period 3" in a stage that lasts to the end;
// only for a control of stages by moves.
void note(const player_clock& clock, bool /*running*/, char* text, size_t size) {
    const time_control& control = active_timing.controls[clock.side & 1];
    if (!has_move_counts(control)) return;
    const control_position at = position_after(control, clock.moves_made);
    if (at.moves_to_go == 0)
        format_text(text, size, "Period %ld", static_cast<long>(at.period));
    else
        format_text(text, size, "Period %ld: %ld to go", static_cast<long>(at.period),
                    static_cast<long>(at.moves_to_go));
}

bool in_use() { return active_timing.controls[0].stage_count != 0 || active_timing.controls[1].stage_count != 0; }

}  // namespace

extern const timing_method time_control_method = {
    .option = option,
    .synopsis = "--time-control=TC",
    .help =
        "each player's time as in PGN's TimeControl: SECONDS,\n"
        "SECONDS+INCREMENT, MOVES/SECONDS or\n"
        "MOVES/SECONDS+INCREMENT, stages joined by ':' (the last\n"
        "comes again when it has moves, else lasts to the end),\n"
        "*SECONDS a sandglass (see --hourglass), WHITE,BLACK for\n"
        "one each; the clock shows the time for the next move,\n"
        "its increment included; the setup then asks only its\n"
        "two options. FIDE classical:\n"
        "--time-control=40/5400+30:1800+30, blitz:\n"
        "--time-control=300+3, time odds: --time-control=300,180\n"
        "(no clock holds more than 99:59:59: a first stage over\n"
        "359999 s is refused, and added time, from increments,\n"
        "stages or --bronstein, stops there)",
    .example = "300+3",
    .read = read_time_control,
    .in_use = in_use,
    .starting_seconds = starting_seconds,
    .end_turn = end_turn,
    .note_place = note_line::period,
    .note = note,
};
