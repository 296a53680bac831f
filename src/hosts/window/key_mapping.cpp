#include "hosts/window/key_mapping.h"

namespace {

constexpr uint8_t enter_code = 13;
constexpr uint8_t esc_code = 27;
constexpr uint8_t backspace_code = 8;
constexpr uint8_t tab_code = 9;

key_action code(uint8_t value) { return {key_action::kind::code, value}; }
key_action extended(uint8_t value) { return {key_action::kind::extended, value}; }

// Left Alt is Alt; Right Alt is AltGr on most layouts, so it types.
bool alt_held(uint16_t modifiers) { return (modifiers & KMOD_LALT) != 0; }
bool ctrl_held(uint16_t modifiers) { return (modifiers & KMOD_CTRL) != 0; }
bool shift_held(uint16_t modifiers) { return (modifiers & KMOD_SHIFT) != 0; }

// The BIOS's codes for one extended key: alone (and with Shift), with
// Ctrl, with Alt.
struct extended_codes {
    uint8_t plain;
    uint8_t with_ctrl;
    uint8_t with_alt;
};

enum class nav : uint8_t { up, down, left, right, home, end, page_up, page_down, insert, del, none };

constexpr extended_codes nav_codes[] = {
    {72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157}, {71, 119, 151},
    {79, 117, 159}, {73, 132, 153}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163},
};

nav gray_nav_key(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_UP: return nav::up;
    case SDL_SCANCODE_DOWN: return nav::down;
    case SDL_SCANCODE_LEFT: return nav::left;
    case SDL_SCANCODE_RIGHT: return nav::right;
    case SDL_SCANCODE_HOME: return nav::home;
    case SDL_SCANCODE_END: return nav::end;
    case SDL_SCANCODE_PAGEUP: return nav::page_up;
    case SDL_SCANCODE_PAGEDOWN: return nav::page_down;
    case SDL_SCANCODE_INSERT: return nav::insert;
    // By scan code: SDL's keysym for Delete is 127, which looks like a
    // character.
    case SDL_SCANCODE_DELETE: return nav::del;
    default: return nav::none;
    }
}

// The keypad's keys as they are with Num Lock off.
nav keypad_nav_key(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_KP_8: return nav::up;
    case SDL_SCANCODE_KP_2: return nav::down;
    case SDL_SCANCODE_KP_4: return nav::left;
    case SDL_SCANCODE_KP_6: return nav::right;
    case SDL_SCANCODE_KP_7: return nav::home;
    case SDL_SCANCODE_KP_1: return nav::end;
    case SDL_SCANCODE_KP_9: return nav::page_up;
    case SDL_SCANCODE_KP_3: return nav::page_down;
    case SDL_SCANCODE_KP_0: return nav::insert;
    case SDL_SCANCODE_KP_PERIOD: return nav::del;
    default: return nav::none;
    }
}

bool is_keypad_key(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD;
}

key_action with_modifiers(const extended_codes& codes, uint16_t modifiers) {
    if (alt_held(modifiers)) return extended(codes.with_alt);
    if (ctrl_held(modifiers)) return extended(codes.with_ctrl);
    return extended(codes.plain);
}

key_action function_key(SDL_Scancode scancode, uint16_t modifiers) {
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        int index = scancode - SDL_SCANCODE_F1;
        uint8_t plain = static_cast<uint8_t>(59 + index);
        if (alt_held(modifiers)) return extended(static_cast<uint8_t>(104 + index));
        if (ctrl_held(modifiers)) return extended(static_cast<uint8_t>(94 + index));
        if (shift_held(modifiers)) return extended(static_cast<uint8_t>(84 + index));
        return extended(plain);
    }
    if (scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12) {
        int index = scancode == SDL_SCANCODE_F11 ? 0 : 1;
        if (alt_held(modifiers)) return extended(static_cast<uint8_t>(139 + index));
        if (ctrl_held(modifiers)) return extended(static_cast<uint8_t>(137 + index));
        if (shift_held(modifiers)) return extended(static_cast<uint8_t>(135 + index));
        return extended(static_cast<uint8_t>(133 + index));
    }
    return {};
}

// The PC's scan codes of the letter keys, by physical position A..Z.
constexpr uint8_t letter_scan_codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt with a key of the main block: 0 and the key's scan code for a
// letter; the BIOS's own codes for the digit row, minus and equals.
key_action alt_key(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return extended(letter_scan_codes[scancode - SDL_SCANCODE_A]);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return extended(static_cast<uint8_t>(120 + (scancode - SDL_SCANCODE_1)));
    if (scancode == SDL_SCANCODE_MINUS) return extended(130);
    if (scancode == SDL_SCANCODE_EQUALS) return extended(131);
    return {};
}

// Ctrl with a character key, by the layout's character.
key_action ctrl_key(SDL_Keycode keysym) {
    if (keysym >= SDLK_a && keysym <= SDLK_z) return code(static_cast<uint8_t>(keysym - SDLK_a + 1));
    switch (keysym) {
    case SDLK_LEFTBRACKET: return code(27);
    case SDLK_BACKSLASH: return code(28);
    case SDLK_RIGHTBRACKET: return code(29);
    case SDLK_MINUS: return code(31);
    default: return {};
    }
}

}  // namespace

key_action action_for_key_down(SDL_Scancode scancode, SDL_Keycode keysym, uint16_t modifiers, bool repeat) {
    const bool any_alt = (modifiers & KMOD_ALT) != 0;
    const bool is_enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (is_enter && any_alt) {
        if (repeat) return {};
        return {key_action::kind::toggle_fullscreen, 0};
    }
    if (is_enter) return code(ctrl_held(modifiers) ? 10 : enter_code);

    nav key = gray_nav_key(scancode);
    if (key == nav::none && is_keypad_key(scancode) && (modifiers & KMOD_NUM) == 0) key = keypad_nav_key(scancode);
    if (key != nav::none) return with_modifiers(nav_codes[static_cast<int>(key)], modifiers);

    key_action function = function_key(scancode, modifiers);
    if (function.what != key_action::kind::none) return function;

    switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return code(esc_code);
    case SDL_SCANCODE_BACKSPACE: return code(ctrl_held(modifiers) ? 127 : backspace_code);
    case SDL_SCANCODE_TAB:
        if (ctrl_held(modifiers)) return extended(148);
        if (shift_held(modifiers)) return extended(15);
        return code(tab_code);
    default: break;
    }

    if (alt_held(modifiers)) return alt_key(scancode);
    if (ctrl_held(modifiers)) return ctrl_key(keysym);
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
    case SDL_SCANCODE_MODE:
        return true;
    default:
        return false;
    }
}
