/*
 * Gathers the rows that the method files define into one ordered table, and gives spans over it
 * and over two shorter lists for the record's columns. The rows a game uses are picked on the
 * first request by asking each row's in_use hook, then kept in a static array. Settings changed
 * after that request go unnoticed until forget_timing_methods_in_use is called.
 */
#include "clock/timing_methods.h"

#include <iterator>

// One row for each file in clock/methods/.
extern const timing_method time_control_method;
extern const timing_method simple_delay_method;
extern const timing_method bronstein_delay_method;
extern const timing_method byo_yomi_method;
extern const timing_method canadian_overtime_method;
extern const timing_method hourglass_method;
extern const timing_method penalty_points_method;
extern const timing_method overtime_limit_method;
extern const timing_method arbiter_keys_method;

namespace {

const timing_method* const rows[] = {
    &time_control_method,       // --time-control
    &simple_delay_method,       // --delay
    &bronstein_delay_method,    // --bronstein
    &byo_yomi_method,           // --byo-yomi
    &canadian_overtime_method,  // --canadian
    &hourglass_method,          // --hourglass
    &penalty_points_method,     // --penalty
    &overtime_limit_method,     // --overtime-limit
    &arbiter_keys_method,       // --arbiter
};
static_assert(std::size(rows) <= most_timing_methods);

// penalty_added, then the turn's ended_by and game_began.
const timing_method* const rows_before_ending[] = {&penalty_points_method};
const timing_method* const rows_after_ending[] = {
    &arbiter_keys_method,       // moves_added
    &byo_yomi_method,           // periods_left
    &canadian_overtime_method,  // moves_to_go
};

// As long as the whole table, so the fill cannot run past its end even when each row is in use.
const timing_method* in_use[std::size(rows)] = {};
size_t in_use_count = 0;
bool in_use_known = false;

}  // namespace

const std::span<const timing_method* const> timing_methods{rows};

std::span<const timing_method* const> timing_methods_in_use() {
    if (!in_use_known) {
        in_use_count = 0;
        for (const timing_method* method : rows)
            if (method->in_use == nullptr || method->in_use()) in_use[in_use_count++] = method;
        in_use_known = true;
    }
    // The span looks into the static array, so a refill after forgetting also changes what a span
    // taken earlier shows.
    return {in_use, in_use_count};
}

void forget_timing_methods_in_use() { in_use_known = false; }
const std::span<const timing_method* const> record_columns_before_ending{rows_before_ending};
const std::span<const timing_method* const> record_columns_after_ending{rows_after_ending};
