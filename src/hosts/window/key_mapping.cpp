#include "hosts/window/key_mapping.h"

namespace {

// Left Alt is Alt; Right Alt is AltGr on most layouts, so it types.
bool alt_held(uint16_t modifiers) { return (modifiers & KMOD_LALT) != 0; }
bool ctrl_held(uint16_t modifiers) { return (modifiers & KMOD_CTRL) != 0; }

uint8_t pc_modifiers(uint16_t modifiers) {
    uint8_t held = 0;
    if ((modifiers & KMOD_SHIFT) != 0) held |= pc_shift;
    if (ctrl_held(modifiers)) held |= pc_ctrl;
    if (alt_held(modifiers)) held |= pc_alt;
    return held;
}

// The keys that are not characters, by where they are on the keyboard.
// The keypad counts as its cursor keys with Num Lock off.
pc_key key_at(SDL_Scancode scancode, uint16_t modifiers) {
    const bool num_lock = (modifiers & KMOD_NUM) != 0;
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return pc_key::enter;
    case SDL_SCANCODE_ESCAPE: return pc_key::escape;
    case SDL_SCANCODE_BACKSPACE: return pc_key::backspace;
    case SDL_SCANCODE_TAB: return pc_key::tab;
    case SDL_SCANCODE_UP: return pc_key::up;
    case SDL_SCANCODE_DOWN: return pc_key::down;
    case SDL_SCANCODE_LEFT: return pc_key::left;
    case SDL_SCANCODE_RIGHT: return pc_key::right;
    case SDL_SCANCODE_HOME: return pc_key::home;
    case SDL_SCANCODE_END: return pc_key::end;
    case SDL_SCANCODE_PAGEUP: return pc_key::page_up;
    case SDL_SCANCODE_PAGEDOWN: return pc_key::page_down;
    case SDL_SCANCODE_INSERT: return pc_key::insert;
    // By scan code: SDL's keysym for Delete is 127, which looks like a
    // character.
    case SDL_SCANCODE_DELETE: return pc_key::del;
    case SDL_SCANCODE_KP_8: return num_lock ? pc_key::none : pc_key::up;
    case SDL_SCANCODE_KP_2: return num_lock ? pc_key::none : pc_key::down;
    case SDL_SCANCODE_KP_4: return num_lock ? pc_key::none : pc_key::left;
    case SDL_SCANCODE_KP_6: return num_lock ? pc_key::none : pc_key::right;
    case SDL_SCANCODE_KP_7: return num_lock ? pc_key::none : pc_key::home;
    case SDL_SCANCODE_KP_1: return num_lock ? pc_key::none : pc_key::end;
    case SDL_SCANCODE_KP_9: return num_lock ? pc_key::none : pc_key::page_up;
    case SDL_SCANCODE_KP_3: return num_lock ? pc_key::none : pc_key::page_down;
    case SDL_SCANCODE_KP_0: return num_lock ? pc_key::none : pc_key::insert;
    case SDL_SCANCODE_KP_PERIOD: return num_lock ? pc_key::none : pc_key::del;
    default: break;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<pc_key>(static_cast<int>(pc_key::f1) + (scancode - SDL_SCANCODE_F1));
    return pc_key::none;
}

// The character keys with Alt, by position: Alt+Q is Alt+Q on any layout,
// as on the PC.
pc_key character_key_at(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<pc_key>(static_cast<int>(pc_key::a) + (scancode - SDL_SCANCODE_A));
    // SDL counts the digit row 1..9, 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<pc_key>(static_cast<int>(pc_key::digit_1) + (scancode - SDL_SCANCODE_1));
    switch (scancode) {
    case SDL_SCANCODE_0: return pc_key::digit_0;
    case SDL_SCANCODE_MINUS: return pc_key::minus;
    case SDL_SCANCODE_EQUALS: return pc_key::equal;
    case SDL_SCANCODE_LEFTBRACKET: return pc_key::bracket_left;
    case SDL_SCANCODE_RIGHTBRACKET: return pc_key::bracket_right;
    case SDL_SCANCODE_BACKSLASH: return pc_key::backslash;
    case SDL_SCANCODE_SPACE: return pc_key::space;
    default: return pc_key::none;
    }
}

// The character keys with Ctrl, by the layout's character: Ctrl+A is where
// the layout has its A.
// (A character key's keysym is the character it types.)
pc_key character_key_for(SDL_Keycode keysym) {
    return keysym >= ' ' && keysym < 0x7F ? pc_key_for_character(static_cast<char>(keysym)) : pc_key::none;
}

key_action action_for(pc_key key, uint8_t held) {
    if (key == pc_key::none) return {};
    return {key_action::kind::key, key, held};
}

}  // namespace

key_action action_for_key_down(SDL_Scancode scancode, SDL_Keycode keysym, uint16_t modifiers, bool repeat) {
    const bool is_enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (is_enter && (modifiers & KMOD_ALT) != 0) {
        // Either Alt: the window's own key, never the program's.
        if (repeat) return {};
        return {key_action::kind::toggle_fullscreen};
    }
    const uint8_t held = pc_modifiers(modifiers);
    if (const pc_key key = key_at(scancode, modifiers); key != pc_key::none) return action_for(key, held);
    // Characters typed alone or with Shift come as text, in the layout.
    if ((held & pc_alt) != 0) return action_for(character_key_at(scancode), held);
    if ((held & pc_ctrl) != 0) return action_for(character_key_for(keysym), held);
    return {};
}

bool is_modifier_key(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE: return true;
    default: return false;
    }
}
