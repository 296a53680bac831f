// Any bytes as the program's command line (arguments split at line feeds):
// the options are taken or refused with one line, and what is taken keeps
// the bounds the clock counts on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/program_options.h"

namespace {

// Turns the fuzzer's bytes into an argument list, parses it and aborts on a broken promise, which
// the fuzzer reports as a crash. A refusal is judged by its message alone; accepted options go on
// through the ranges of single values, with check_control run for both players, and then through
// the combinations that must not occur together.
void check_control(const time_control& control) {
    if (control.stage_count < 0 || control.stage_count > max_time_stages) std::abort();
    for (int16_t i = 0; i < control.stage_count; ++i) {
        const time_stage& stage = control.stages[i];
        // The upper bound is 99:59:59 in seconds: 99 * 3600 + 59 * 60 + 59.
        if (stage.seconds < 1 || stage.seconds > 359999) std::abort();
        if (stage.moves < 0 || stage.moves > 1000) std::abort();
        if (stage.increment_seconds < 0 || stage.increment_seconds > 3600) std::abort();
        // Only the last stage lasts to the end.
        if (stage.moves == 0 && i + 1 < control.stage_count) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1, "kalvendrome");
    // Opens the first real argument, so empty input still passes one empty argument; "a", two line
    // feeds and "b" give "a", "" and "b".
    arguments.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    // Pointers are collected only once the list is complete, since a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());

    program_options options;
    char message[160];
    // With no zero byte in the buffer beforehand, one found after the call was written by the
    // parser.
    std::memset(message, 'x', sizeof message);
    const bool taken =
        parse_program_options(static_cast<int>(argv.size()), argv.data(), options, message, sizeof message);
    // Holds for accepted options too, and must come before strchr, which relies on the terminator.
    if (std::memchr(message, '\0', sizeof message) == nullptr) std::abort();
    if (!taken) {
        if (message[0] == '\0' || std::strchr(message, '\n') != nullptr) std::abort();
        return 0;
    }
    const timing_rules& rules = options.timing.rules;
    check_control(rules.controls[0]);
    check_control(rules.controls[1]);
    // A stage count of 0 means no stages; either both players have some or neither has.
    if ((rules.controls[0].stage_count == 0) != (rules.controls[1].stage_count == 0)) std::abort();
    if (rules.delay_seconds < 0 || rules.delay_seconds > 3600) std::abort();
    if (rules.bronstein_seconds < 0 || rules.bronstein_seconds > 3600) std::abort();
    if (timing_option_given(options.timing, "delay") && timing_option_given(options.timing, "bronstein")) std::abort();
    if (rules.overtime_limit_seconds < 0 || rules.overtime_limit_seconds > 546 * 60) std::abort();
    if ((rules.overtime_limit_seconds != 0 || rules.penalty_per_started_minute != 0) && options.word_game == 0)
        std::abort();
    // Byo-yomi, Canadian overtime and the hourglass stand alone, after a
    // main time of SECONDS, and not in Word Game Mode.
    if (rules.byo_yomi_periods < 0 || rules.byo_yomi_periods > 99) std::abort();
    // The period length is bound only when there are periods; otherwise its value is not looked
    // at.
    if (rules.byo_yomi_periods != 0 && (rules.byo_yomi_seconds < 1 || rules.byo_yomi_seconds > 3600)) std::abort();
    if (rules.canadian_moves < 0 || rules.canadian_moves > 1000) std::abort();
    if (rules.canadian_moves != 0 && (rules.canadian_seconds < 1 || rules.canadian_seconds > 359999)) std::abort();
    const int alone = (rules.byo_yomi_periods != 0) + (rules.canadian_moves != 0) + (rules.hourglass != 0);
    if (alone > 1) std::abort();
    // As check_control lets only the last stage have 0 moves, requiring 0 moves throughout leaves
    // each player at most one stage.
    if (alone == 1) {
        if (options.word_game != 0 || rules.delay_seconds != 0 || rules.bronstein_seconds != 0) std::abort();
        for (const time_control& control : rules.controls)
            for (int16_t i = 0; i < control.stage_count; ++i)
                if (control.stages[i].moves != 0 || control.stages[i].increment_seconds != 0) std::abort();
    }
    // The search is limited to the array's size, so a path that fills it without a terminator is
    // caught without reading beyond it.
    if (std::memchr(options.timing.record_path, '\0', record_path_size) == nullptr) std::abort();
    return 0;
}
