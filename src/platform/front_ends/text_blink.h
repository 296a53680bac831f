// The text screen's blinking, from the clock alone: characters with the
// blink bit about twice a second, the cursor twice as fast, as a VGA does.
#pragma once

#include <cstdint>

constexpr int64_t character_blink_half_period_ms = 250;
constexpr int64_t cursor_blink_half_period_ms = 125;

struct blink_phase {
    bool characters_lit;
    bool cursor_lit;
};

inline blink_phase blink_phase_at(int64_t now_ms) {
    if (now_ms < 0) now_ms = 0;
    return {(now_ms / character_blink_half_period_ms) % 2 == 0, (now_ms / cursor_blink_half_period_ms) % 2 == 0};
}

// The next time either phase changes (the cursor's boundaries include the
// characters').
inline int64_t next_blink_change_ms(int64_t now_ms) {
    if (now_ms < 0) now_ms = 0;
    return (now_ms / cursor_blink_half_period_ms + 1) * cursor_blink_half_period_ms;
}
