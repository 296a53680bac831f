// The window's keyboard: SDL's key and text events against the codes a
// PC's keyboard gives.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "hosts/window/key_mapping.h"

namespace {

// What the key queue receives for an action: the PC's codes from the
// platform's table, or the window's own toggle.
enum class kind { none, code, extended, toggle_fullscreen };
// The form both sides of a comparison come down to: a row's expectation and what the mapping gave.
// It is needed because the front end's action and the platform's code are separate types, and a
// key's result may come from either.
struct given_codes {
    kind what;
    // Means nothing without the kind, since the two sorts of code share numbers: 3 as a code is
    // Ctrl+Shift+c, but 3 as an extended code is Ctrl+2. It stays 0 for none and for the toggle.
    uint8_t value;
};

// Runs the rest of a key's path after action_for_key_down: an action that holds a key is looked up
// in the platform's table, so the rows check the front end's mapping and that table together. The
// toggle is told apart first, as it has no PC code to look up.
given_codes given(const key_action& action) {
    if (action.what == key_action::kind::toggle_fullscreen) return {kind::toggle_fullscreen, 0};
    // Past this line the action holds a key, so key and modifiers are read only where they apply.
    if (action.what != key_action::kind::key) return {kind::none, 0};
    // The modifiers go into the lookup because they change the code of one and the same key: Left
    // is 75, Ctrl+Left 115.
    const pc_code code = pc_code_for(action.key, action.modifiers);
    if (code.what == pc_code::kind::code) return {kind::code, code.value};
    if (code.what == pc_code::kind::extended) return {kind::extended, code.value};
    // A key the table has no code for ends up as none too, so a row expecting none passes
    // whichever of the two steps dropped the key.
    return {kind::none, 0};
}

// One key press and its expected outcome: the four fields after the name are the arguments of
// action_for_key_down, the last two are compared with what given returns.
struct key_case {
    const char* name;
    // The key's place on the keyboard, while keysym is what the layout puts there. The AZERTY row
    // sets them apart: the Q place with keysym a and Ctrl must give 1, the code of Ctrl+a.
    SDL_Scancode scancode;
    SDL_Keycode keysym;
    // KMOD_ bits, joined with |. Lock states count as well as held keys: keypad 8 gives 72 without
    // KMOD_NUM and nothing with it. Left and right can differ too: with q, left Alt gives 16 and
    // right Alt nothing.
    uint16_t modifiers;
    // True for the events SDL sends while a key is held down. Esc and Up must give their codes
    // again, but a held Alt+Enter must not, or the window would keep switching back and forth.
    bool repeat;
    kind what;
    uint8_t value;
};

// Keysyms as X11 reports them (Delete comes as 0x7f, the keypad as KP_*).
const key_case key_cases[] = {
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, false, kind::code, 13},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, false, kind::code, 13},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, false, kind::code, 27},
    {"Esc repeating", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true, kind::code, 27},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, false, kind::code, 8},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, false, kind::code, 9},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, false, kind::extended, 15},
    {"Ctrl+a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, false, kind::code, 1},
    {"Ctrl+z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, false, kind::code, 26},
    {"Ctrl+Shift+c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, false, kind::code, 3},
    {"Ctrl by the layout's letter (AZERTY a on the Q key)", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, false, kind::code, 1},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, false, kind::extended, 72},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, false, kind::extended, 80},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, false, kind::extended, 75},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, false, kind::extended, 77},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, false, kind::extended, 71},
    {"End", SDL_SCANCODE_END, SDLK_END, 0, false, kind::extended, 79},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, false, kind::extended, 73},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, false, kind::extended, 81},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, false, kind::extended, 82},
    {"Del, whose keysym is 127", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, false, kind::extended, 83},
    {"Shift+Up is Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, false, kind::extended, 72},
    {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, false, kind::extended, 115},
    {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, false, kind::extended, 132},
    {"Alt+Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LALT, false, kind::extended, 163},
    {"Up repeating", SDL_SCANCODE_UP, SDLK_UP, 0, true, kind::extended, 72},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, false, kind::extended, 59},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, false, kind::extended, 68},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, false, kind::extended, 133},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, false, kind::extended, 134},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, false, kind::extended, 84},
    {"Ctrl+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, false, kind::extended, 103},
    {"Alt+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, false, kind::extended, 107},
    {"Shift+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_RSHIFT, false, kind::extended, 136},
    {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, false, kind::extended, 72},
    {"keypad 1, Num Lock off", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, false, kind::extended, 79},
    {"keypad 3, Num Lock off", SDL_SCANCODE_KP_3, SDLK_KP_3, 0, false, kind::extended, 81},
    {"keypad 0, Num Lock off", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, false, kind::extended, 82},
    {"keypad point, Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, false, kind::extended, 83},
    {"keypad 8, Num Lock on: typed as text", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, false, kind::none, 0},
    {"keypad 5, Num Lock off: nothing", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, false, kind::none, 0},
    {"Alt+x", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, false, kind::extended, 45},
    {"Alt+q", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, false, kind::extended, 16},
    {"Alt+m", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, false, kind::extended, 50},
    {"Alt+Shift+p", SDL_SCANCODE_P, SDLK_p, KMOD_LALT | KMOD_LSHIFT, false, kind::extended, 25},
    {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, false, kind::extended, 120},
    {"Alt+0", SDL_SCANCODE_0, SDLK_0, KMOD_LALT, false, kind::extended, 129},
    {"AltGr+q types, no Alt code", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, false, kind::none, 0},
    {"p: typed as text", SDL_SCANCODE_P, SDLK_p, 0, false, kind::none, 0},
    {"Shift+p: typed as text", SDL_SCANCODE_P, SDLK_p, KMOD_LSHIFT, false, kind::none, 0},
    {"Space: typed as text", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, false, kind::none, 0},
    {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, false, kind::none, 0},
    // What the terminal once gave differently: the PC's codes, from one table.
    {"Ctrl+Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LCTRL, false, kind::extended, 145},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, false, kind::code, 10},
    {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, false, kind::code, 127},
    {"Alt+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LALT, false, kind::extended, 14},
    {"Ctrl+2", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, false, kind::extended, 3},
    {"Ctrl+Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL, false, kind::code, 32},
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, false, kind::toggle_fullscreen, 0},
    {"Right Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT, false, kind::toggle_fullscreen, 0},
    {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT, false, kind::toggle_fullscreen, 0},
    {"Alt+Enter held: toggles once", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true, kind::none, 0},
};

// EXPECT rather than ASSERT, so one wrong row does not hide those after it; the name in the
// message tells which row failed.
TEST(key_mapping, key_presses_give_the_pcs_codes) {
    for (const key_case& c : key_cases) {
        given_codes action = given(action_for_key_down(c.scancode, c.keysym, c.modifiers, c.repeat));
        EXPECT_EQ(action.what, c.what) << c.name;
        // For none and the toggle the kind is the whole answer.
        if (c.what == kind::code || c.what == kind::extended) {
            EXPECT_EQ(action.value, c.value) << c.name;
        }
    }
}

struct text_case {
    const char* name;
    // UTF-8, as SDL's text events carry it: the bytes C3 A9 are é, which must come out as 130.
    const char* text;
    uint16_t modifiers;
    // Empty where the text must give nothing, as with Alt or Ctrl held.
    std::vector<uint8_t> codes;
};

// The text with the euro sign is split before its b because b is a hex digit, and the escape \xAC
// would otherwise swallow it. In the broken sequence only the C3 is lost: the bracket after it
// must still arrive as 40.
const text_case text_cases[] = {
    {"a letter", "p", 0, {112}},
    {"Shift's capital", "P", KMOD_LSHIFT, {80}},
    {"Caps Lock's capital", "P", KMOD_CAPS, {80}},
    {"a digit from the keypad", "7", KMOD_NUM, {55}},
    {"space", " ", 0, {32}},
    {"several characters", "ab1", 0, {97, 98, 49}},
    {"Alt held: the key press gives the code", "x", KMOD_LALT, {}},
    {"Ctrl held", "c", KMOD_LCTRL, {}},
    {"AltGr typing", "@", KMOD_RALT, {64}},
    {"AltGr reported as Ctrl+Right Alt", "@", KMOD_LCTRL | KMOD_RALT, {64}},
    {"an accented letter in code page 437", "\xC3\xA9", 0, {130}},
    {"German sharp s", "\xC3\x9F", 0, {225}},
    {"pound sign", "\xC2\xA3", 0, {156}},
    {"a character the PC lacks is dropped",
     "a\xE2\x82\xAC"
     "b",
     0,
     {97, 98}},
    {"a broken sequence is dropped", "\xC3(", 0, {40}},
    {"a lone continuation byte", "\x80z", 0, {122}},
};

TEST(key_mapping, typed_text_gives_code_page_437) {
    for (const text_case& c : text_cases) {
        char32_t out[32] = {};
        // The room is counted in characters, not bytes, and the result says how many entries of
        // out were filled.
        size_t count = characters_for_text(c.text, c.modifiers, out, std::size(out));
        // The codes the platform gives for them.
        std::vector<uint8_t> codes;
        // A negative result marks a character without a code, which is skipped so that its
        // neighbours close up: a, euro, b gives 97, 98.
        for (size_t i = 0; i < count; ++i)
            if (const int code = pc_code_for_typed(out[i]); code >= 0) codes.push_back(static_cast<uint8_t>(code));
        // Compares whole lists, so a missing, extra or misplaced code fails the row.
        EXPECT_EQ(codes, c.codes) << c.name;
    }
}

// The array has one element more than the room passed in, and that spare one shows a write past
// the end without leaving the array.
TEST(key_mapping, text_never_runs_past_the_room_given) {
    char32_t out[3] = {};
    // Six characters into room for two: the count is of those stored, not of those in the text.
    EXPECT_EQ(characters_for_text("abcdef", 0, out, 2), 2u);
    // Still the zero from the initialiser; a third character stored here would leave 99, the c.
    EXPECT_EQ(out[2], 0u);
}

}  // namespace
