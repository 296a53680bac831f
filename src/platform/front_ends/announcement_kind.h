// What an announcement is, for a front end that says each kind its own way
// (a speech service's priorities).
#pragma once

#include <cstdint>

enum class announcement_kind : uint8_t {
    // Most of them (a turn, a time, a prompt): the next one replaces it
    // when it is not yet said.
    passing,
    // The title's texts, the report: said whole before the next.
    whole,
    // The flag fall: said at once, over anything being said.
    urgent,
};
