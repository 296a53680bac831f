#include "clock/timing_methods.h"

#include <iterator>

// One row for each file in clock/methods/.
extern const timing_method time_control_method;
extern const timing_method simple_delay_method;
extern const timing_method bronstein_delay_method;
extern const timing_method penalty_points_method;
extern const timing_method overtime_limit_method;

namespace {

const timing_method* const rows[] = {
    &time_control_method,     // --time-control
    &simple_delay_method,     // --delay
    &bronstein_delay_method,  // --bronstein
    &penalty_points_method,   // --penalty
    &overtime_limit_method,   // --overtime-limit
};
static_assert(std::size(rows) <= most_timing_methods);

}  // namespace

const std::span<const timing_method* const> timing_methods{rows};
