// From SDL's keyboard events to the codes a PC's keyboard gives: pure
// functions of the event's fields, so a table can check them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

struct key_action {
    enum class kind : uint8_t {
        none,               // nothing for the program (printables come as text)
        code,               // one code
        extended,           // 0, then value
        toggle_fullscreen,  // Alt+Enter: the window's, never the program's
    };
    kind what = kind::none;
    uint8_t value = 0;
};

// A key press (or one of its repeats). The key's identity, not the typed
// character: Enter, Esc, Ctrl and Alt combinations, cursor and function keys.
key_action action_for_key_down(SDL_Scancode scancode, SDL_Keycode keysym, uint16_t modifiers, bool repeat);

// Typed text as code page 437 codes, at most capacity of them; characters
// the code page lacks are dropped, and all of it while Alt or Ctrl is held
// (those keys give their own codes at the key press). AltGr typing is kept.
size_t codes_for_text(const char* utf8, uint16_t modifiers, uint8_t* out, size_t capacity);

// The code page 437 code of a Unicode character, or -1 when it has none.
int cp437_code_for(uint32_t code_point);

// Whether a key press only changes the modifiers (Shift, Ctrl, Alt, locks).
bool is_modifier_key(SDL_Scancode scancode);
