// Each player's time as a time control in PGN's TimeControl notation:
// stages of so many moves in so much time, each with an increment after
// every move. The next stage's time comes with the last move of the one
// before; the last stage lasts to the end of the game.
#include "clock/option_values.h"
#include "clock/timing_methods.h"

namespace {

// Bounds that keep a clock's first time within what it can show.
constexpr int32_t most_stage_seconds = most_clock_seconds;
constexpr int32_t most_moves = 1000;

const char option[] = "time-control";
const char too_large[] = "a number too large (a stage has at most 1000 moves and 359999 seconds)";
const char not_a_control[] = "not a time control (e.g. 300+3, 40/5400+30:1800+30, 900,600)";

// Where each player stands in the control.
struct stage_reached {
    int16_t stage;
    int16_t moves_in_stage;
};
stage_reached reached[2] = {};

// Why a number could not be read where text stands.
const char* no_number_at(const char* text) { return *text >= '0' && *text <= '9' ? too_large : not_a_control; }

// One stage, [MOVES/]SECONDS[+INCREMENT], and text past it; gives nullptr,
// or what is wrong.
const char* read_stage(const char*& text, time_stage& stage) {
    stage = time_stage{0, 0, 0};
    int32_t first = 0;
    // The standard's '?', '-' and '*' sandglass are no clock's control.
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

// One player's control, stages joined by ':', up to ',' or the end; gives
// nullptr, or what is wrong.
const char* read_control(const char*& text, time_control& control) {
    control = time_control{};
    for (;;) {
        if (control.stage_count == max_time_stages) return "at most 8 stages";
        time_stage stage{};
        if (const char* wrong = read_stage(text, stage)) return wrong;
        control.stages[control.stage_count++] = stage;
        if (*text != ':') return nullptr;
        ++text;
        // A stage without a move count lasts to the end: nothing can follow.
        if (stage.moves == 0) return "only the last stage can be without a move count";
    }
}

// One control for both players, or WHITE,BLACK.
bool read_time_control(const char* value, timing_rules& rules, char* message, size_t message_size) {
    const char* rest = value;
    const char* wrong = read_control(rest, rules.controls[0]);
    if (wrong == nullptr && *rest == ',') {
        ++rest;
        wrong = read_control(rest, rules.controls[1]);
    } else if (wrong == nullptr) {
        rules.controls[1] = rules.controls[0];
    }
    if (wrong == nullptr && *rest != '\0') wrong = not_a_control;
    return wrong == nullptr || refuse(message, message_size, option, value, wrong);
}

void start_game() {
    reached[0] = stage_reached{};
    reached[1] = stage_reached{};
}

bool starting_seconds(int16_t side, int32_t& seconds) {
    const time_control& control = active_timing.controls[side & 1];
    if (control.stage_count == 0) return false;
    seconds = control.stages[0].seconds;
    return true;
}

// The increment, and the next stage's time with the stage's last move.
int32_t end_turn(const player_clock& clock) {
    const time_control& control = active_timing.controls[clock.side & 1];
    if (control.stage_count == 0) return 0;
    stage_reached& player = reached[clock.side & 1];
    const time_stage& stage = control.stages[player.stage];
    int32_t earned = stage.increment_seconds;
    ++player.moves_in_stage;
    if (stage.moves > 0 && player.moves_in_stage >= stage.moves && player.stage + 1 < control.stage_count) {
        ++player.stage;
        player.moves_in_stage = 0;
        earned += control.stages[player.stage].seconds;
    }
    return earned;
}

}  // namespace

extern const timing_method time_control_method = {
    .option = option,
    .synopsis = "--time-control=TC",
    .help =
        "each player's time as in PGN's TimeControl: SECONDS,\n"
        "SECONDS+INCREMENT, MOVES/SECONDS or\n"
        "MOVES/SECONDS+INCREMENT, stages joined by ':' (the last\n"
        "lasts to the end), WHITE,BLACK for one each; the setup\n"
        "then asks only its two options. FIDE classical:\n"
        "--time-control=40/5400+30:1800+30, blitz:\n"
        "--time-control=300+3, time odds: --time-control=300,180\n"
        "(no clock holds more than 99:59:59: a first stage over\n"
        "359999 s is refused, and added time, from increments,\n"
        "stages or --bronstein, stops there)",
    .example = "300+3",
    .read = read_time_control,
    .start_game = start_game,
    .starting_seconds = starting_seconds,
    .end_turn = end_turn,
};
