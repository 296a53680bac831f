/*
 * Defines the one settings object, zeroed before any option is stored.
 */
#include "clock/timing_rules.h"

timing_rules active_timing{};
