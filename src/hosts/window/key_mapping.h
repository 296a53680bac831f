// From SDL's keyboard events to the PC's keys and typed characters: pure
// functions of the event's fields, so a table can check them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/front_ends/pc_keys.h"

// What a key press is for: a key of the PC's keyboard with its modifiers
// (the platform gives its codes), or the window's own Alt+Enter.
struct key_action {
    enum class kind : uint8_t {
        none,               // nothing for the program (printables come as text)
        key,                // key with modifiers
        toggle_fullscreen,  // Alt+Enter: the window's, never the program's
    };
    kind what = kind::none;
    pc_key key = pc_key::none;
    uint8_t modifiers = 0;  // pc_shift, pc_ctrl, pc_alt
};

// A key press (or one of its repeats). The key's identity, not the typed
// character: Enter, Esc, Ctrl and Alt combinations, cursor and function keys.
key_action action_for_key_down(SDL_Scancode scancode, SDL_Keycode keysym, uint16_t modifiers, bool repeat);

// Typed text as characters, at most capacity of them; none of it while
// Alt or Ctrl is held (those keys give their own codes at the key press).
// AltGr typing is kept.
size_t characters_for_text(const char* utf8, uint16_t modifiers, char32_t* out, size_t capacity);

// Whether a key press only changes the modifiers (Shift, Ctrl, Alt, locks).
bool is_modifier_key(SDL_Scancode scancode);
