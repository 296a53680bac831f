#include "game/timing_options.h"

#include <cstdio>
#include <cstring>

namespace {

// Bounds that keep every sum of times well inside 32 bits and a clock's
// first time under 100 hours.
constexpr int32_t most_stage_seconds = 359999;
constexpr int32_t most_moves = 1000;
constexpr int32_t most_added_seconds = 3600;
constexpr int32_t most_overtime_minutes = 546;  // 32,767 s: what the report can hold

const char too_large[] = "a number too large (a stage has at most 1000 moves and 359999 seconds)";
const char not_a_control[] = "not a time control (e.g. 300+3, 40/5400+30:1800+30, 900,600)";

bool is_named(const char* name, size_t name_length, const char* wanted) {
    return std::strlen(wanted) == name_length && std::strncmp(name, wanted, name_length) == 0;
}

// Decimal digits only, no sign, at most `most`; advances text past them.
bool read_number(const char*& text, int32_t most, int32_t& number) {
    if (*text < '0' || *text > '9') return false;
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        if (value > most) return false;
        ++text;
    }
    number = static_cast<int32_t>(value);
    return true;
}

// A whole value that is a number from least to most.
bool read_whole_number(const char* text, int32_t least, int32_t most, int32_t& number) {
    return text != nullptr && read_number(text, most, number) && *text == '\0' && number >= least;
}

bool refuse(char* message, size_t message_size, const char* what, const char* text, const char* why) {
    std::snprintf(message, message_size, "%s%s: %s", what, text, why);
    return false;
}

// One player's control: stages joined by ':', up to ',' or the end.
bool parse_one_control(const char*& text, time_control& control, const char* whole, char* message,
                       size_t message_size) {
    control = time_control{};
    const char* what = "--time-control=";
    for (;;) {
        if (control.stage_count == max_time_stages)
            return refuse(message, message_size, what, whole, "at most 8 stages");
        time_stage stage{0, 0, 0};
        int32_t first = 0;
        // The standard's '?', '-' and '*' sandglass are no clock's control.
        if (!read_number(text, most_stage_seconds, first))
            return refuse(message, message_size, what, whole, *text >= '0' && *text <= '9' ? too_large : not_a_control);
        if (*text == '/') {
            ++text;
            if (first > most_moves) return refuse(message, message_size, what, whole, too_large);
            if (first == 0) return refuse(message, message_size, what, whole, "a stage of no moves");
            stage.moves = static_cast<int16_t>(first);
            if (!read_number(text, most_stage_seconds, first))
                return refuse(message, message_size, what, whole,
                              *text >= '0' && *text <= '9' ? too_large : not_a_control);
        }
        if (first == 0) return refuse(message, message_size, what, whole, "a stage of no time");
        stage.seconds = first;
        if (*text == '+') {
            ++text;
            if (!read_number(text, most_added_seconds, stage.increment_seconds))
                return refuse(message, message_size, what, whole, "an increment from 0 to 3600 seconds");
        }
        control.stages[control.stage_count++] = stage;
        if (*text != ':') break;
        ++text;
        // A stage without a move count lasts to the end: nothing can follow.
        if (stage.moves == 0)
            return refuse(message, message_size, what, whole, "only the last stage can be without a move count");
    }
    return true;
}

}  // namespace

bool parse_time_control(const char* text, time_control (&controls)[2], char* message, size_t message_size) {
    const char* whole = text;
    const char* rest = text;
    if (!parse_one_control(rest, controls[0], whole, message, message_size)) return false;
    if (*rest == ',') {
        ++rest;
        if (!parse_one_control(rest, controls[1], whole, message, message_size)) return false;
    } else {
        controls[1] = controls[0];
    }
    if (*rest != '\0') {
        return refuse(message, message_size, "--time-control=", whole, not_a_control);
    }
    return true;
}

option_taken take_timing_option(const char* name, size_t name_length, const char* value, timing_options& options,
                                char* message, size_t message_size) {
    static const char* const ours[] = {"time-control", "delay", "bronstein", "penalty", "overtime-limit", "record"};
    const char* which = nullptr;
    for (const char* option : ours)
        if (is_named(name, name_length, option)) which = option;
    if (which == nullptr) return option_taken::not_ours;
    if (value == nullptr || value[0] == '\0') {
        std::snprintf(message, message_size, "--%s needs a value (--%s=%s)", which, which,
                      std::strcmp(which, "time-control") == 0     ? "300+3"
                      : std::strcmp(which, "penalty") == 0        ? "minute"
                      : std::strcmp(which, "overtime-limit") == 0 ? "10"
                      : std::strcmp(which, "record") == 0         ? "game.csv"
                                                                  : "5");
        return option_taken::refused;
    }
    timing_rules& rules = options.rules;
    bool good = true;
    if (std::strcmp(which, "time-control") == 0) {
        good = parse_time_control(value, rules.controls, message, message_size);
    } else if (std::strcmp(which, "delay") == 0 || std::strcmp(which, "bronstein") == 0) {
        const bool delay = which[0] == 'd';
        int32_t& seconds = delay ? rules.delay_seconds : rules.bronstein_seconds;
        good = read_whole_number(value, 0, most_added_seconds, seconds);
        if (!good)
            std::snprintf(message, message_size, "--%s=%s: not a number of seconds from 0 to 3600", which, value);
        (delay ? options.delay_given : options.bronstein_given) = 1;
    } else if (std::strcmp(which, "penalty") == 0) {
        good = std::strcmp(value, "minute") == 0;
        if (good)
            rules.penalty_per_started_minute = 1;
        else
            std::snprintf(message, message_size, "--penalty=%s: the rule is minute (10 points a started minute)",
                          value);
    } else if (std::strcmp(which, "overtime-limit") == 0) {
        int32_t minutes = 0;
        good = read_whole_number(value, 1, most_overtime_minutes, minutes);
        if (good)
            rules.overtime_limit_seconds = minutes * 60;
        else
            std::snprintf(message, message_size, "--overtime-limit=%s: not a number of minutes from 1 to 546", value);
    } else {
        good = std::strlen(value) < record_path_size;
        if (good)
            std::memcpy(options.record_path, value, std::strlen(value) + 1);
        else
            std::snprintf(message, message_size, "--record: a file name of at most %zu characters",
                          record_path_size - 1);
    }
    return good ? option_taken::taken : option_taken::refused;
}

bool check_timing_options(const timing_options& options, int16_t word_game, char* message, size_t message_size) {
    if (options.delay_given != 0 && options.bronstein_given != 0) {
        std::snprintf(message, message_size, "--delay and --bronstein cannot both be given");
        return false;
    }
    const char* word_game_only = options.rules.penalty_per_started_minute != 0 ? "--penalty"
                                 : options.rules.overtime_limit_seconds != 0   ? "--overtime-limit"
                                                                               : nullptr;
    if (word_game_only != nullptr && word_game == 0) {
        std::snprintf(message, message_size, "%s needs Word Game Mode (a first argument beginning with s)",
                      word_game_only);
        return false;
    }
    return true;
}
