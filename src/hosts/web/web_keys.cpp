#include "hosts/web/web_keys.h"

#include <string_view>

#include "platform/front_ends/pc_keys.h"

namespace {

using kind = web_key_action::kind;
constexpr web_key_action browser_key{};

// "F1".."F12" as 1..12, else 0.
int function_number(std::string_view name) {
    const pc_key key = pc_key_named(name);
    if (key < pc_key::f1 || key > pc_key::f12) return 0;
    return static_cast<int>(key) - static_cast<int>(pc_key::f1) + 1;
}

// The browser's own keys, which the page never takes: reload, close, tabs,
// fullscreen, zoom and the developer tools (and everything with the
// command or Windows key).
bool browser_keeps(std::string_view name, uint32_t modifiers) {
    const bool ctrl = (modifiers & web_ctrl) != 0;
    const bool shift = (modifiers & web_shift) != 0;
    const bool alt = (modifiers & web_alt) != 0;
    if ((modifiers & web_meta) != 0) return true;
    const int function = function_number(name);
    if (function == 11 || function == 12) return true;
    if (function == 5 && (ctrl || shift)) return true;  // plain F5 is the program's
    if (function == 4 && (ctrl || alt)) return true;
    if (!ctrl || alt) return false;
    for (std::string_view key : {"KeyR", "KeyW", "KeyT", "KeyN", "KeyQ", "KeyU", "Tab", "Equal", "Minus", "Digit0",
                                 "NumpadAdd", "NumpadSubtract"})
        if (name == key) return true;
    if (shift)
        for (std::string_view key : {"KeyI", "KeyJ", "KeyC", "KeyK"})
            if (name == key) return true;
    return false;
}

// The keypad's keys that type nothing (Num Lock off) are its cursor keys.
pc_key keypad_key(std::string_view name, char32_t typed) {
    if (name == "NumpadEnter") return pc_key::enter;
    if (typed != 0) return pc_key::none;
    constexpr struct {
        std::string_view name;
        pc_key key;
    } keypad[] = {
        {"Numpad8", pc_key::up},        {"Numpad2", pc_key::down},      {"Numpad4", pc_key::left},
        {"Numpad6", pc_key::right},     {"Numpad7", pc_key::home},      {"Numpad1", pc_key::end},
        {"Numpad9", pc_key::page_up},   {"Numpad3", pc_key::page_down}, {"Numpad0", pc_key::insert},
        {"NumpadDecimal", pc_key::del},
    };
    for (const auto& entry : keypad)
        if (entry.name == name) return entry.key;
    return pc_key::none;
}

// A character key with Ctrl, by the layout's character: Ctrl+A is where
// the layout has its A.
pc_key key_for_typed(char32_t typed) {
    return typed >= ' ' && typed < 0x7F ? pc_key_for_character(static_cast<char>(typed)) : pc_key::none;
}

web_key_action action_for(pc_key key, uint8_t held) {
    if (key == pc_key::none) return browser_key;  // the PC has no code for it
    return {kind::key, key, held, 0};
}

}  // namespace

web_key_action web_action_for_key(const char* dom_code, char32_t typed, uint32_t modifiers) {
    const std::string_view name(dom_code);
    if (browser_keeps(name, modifiers)) return browser_key;
    // AltGr comes as Ctrl+Alt on some systems: it types.
    const bool alt_graph = (modifiers & web_alt_graph) != 0;
    uint8_t held = 0;
    if ((modifiers & web_shift) != 0) held |= pc_shift;
    if ((modifiers & web_ctrl) != 0 && !alt_graph) held |= pc_ctrl;
    if ((modifiers & web_alt) != 0 && !alt_graph) held |= pc_alt;

    pc_key key = pc_key_named(name);
    if (key == pc_key::none) key = keypad_key(name, typed);
    if (key == pc_key::enter && (held & pc_alt) != 0) return {kind::toggle_fullscreen};
    // The keys that are not characters, by their place.
    if (key != pc_key::none && key <= pc_key::f12 && key != pc_key::space) return action_for(key, held);
    // Character keys with Alt by their place, as on the PC; with Ctrl by
    // the layout's character.
    if ((held & pc_alt) != 0) return action_for(key, held);
    if ((held & pc_ctrl) != 0) {
        const pc_key by_character = key_for_typed(typed);
        return action_for(by_character != pc_key::none ? by_character : key, held);
    }
    // Typed characters; the platform takes those the PC has a code for,
    // and the browser keeps the rest.
    if (typed != 0) return {kind::character, pc_key::none, 0, typed};
    return browser_key;
}
