// From the browser's key events to the PC's keys and typed characters:
// pure functions of the event's fields, so a table can check them.
#pragma once

#include <cstdint>

#include "platform/front_ends/pc_keys.h"

// KeyboardEvent's modifier flags, as the page packs them.
enum web_modifier : uint32_t {
    web_shift = 1,
    web_ctrl = 2,
    web_alt = 4,
    web_meta = 8,
    web_alt_graph = 16,
};

// What a key press is for. A key or a character the PC has no code for
// is left to the browser as well (push_pc_key and push_typed_character
// say so).
struct web_key_action {
    enum class kind : uint8_t {
        browser,            // not the program's (reload, close, or no PC key): the browser's
        key,                // key with modifiers
        character,          // character typed
        toggle_fullscreen,  // Alt+Enter, as in the desktop window
    };
    kind what = kind::browser;
    pc_key key = pc_key::none;
    uint8_t modifiers = 0;  // pc_shift, pc_ctrl, pc_alt
    char32_t character = 0;
};

// A key press: dom_code is KeyboardEvent.code (the key's place), typed the
// character KeyboardEvent.key stands for (0 when it names no character).
web_key_action web_action_for_key(const char* dom_code, char32_t typed, uint32_t modifiers);
