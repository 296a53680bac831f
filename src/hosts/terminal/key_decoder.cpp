#include "hosts/terminal/key_decoder.h"

#include <string_view>

#include "hosts/terminal/graphics_answers.h"
#include "platform/front_ends/pc_keys.h"
#include "platform/front_ends/utf8.h"

namespace terminal {

namespace {

constexpr uint8_t escape = 0x1B;
constexpr uint8_t bell = 0x07;

void add_character(decoded_keys& out, char32_t character) {
    out.add({decoded_key::kind::character, pc_key::none, 0, character});
}

void add_key(decoded_keys& out, pc_key key, uint8_t modifiers = 0) {
    if (key != pc_key::none) out.add({decoded_key::kind::key, key, modifiers});
}

// A control byte: Ctrl with the key that sends it (1..26 the letters, 28
// to 31 \ ] 6 -), or Tab.
void add_control_key(decoded_keys& out, uint8_t byte) {
    if (byte == '\t') {
        add_key(out, pc_key::tab);
    } else if (byte >= 1 && byte <= 26) {
        add_key(out, pc_key_for_character(static_cast<char>('a' + byte - 1)), pc_ctrl);
    } else {
        constexpr pc_key keys[] = {pc_key::backslash, pc_key::bracket_right, pc_key::digit_6, pc_key::minus};
        if (byte >= 28 && byte <= 31) add_key(out, keys[byte - 28], pc_ctrl);
    }
}

pc_key function_key(int number) {  // 1..12
    return static_cast<pc_key>(static_cast<int>(pc_key::f1) + number - 1);
}

// The number of CSI number ~ (VT220 and xterm; rxvt ends shifted and ctrl
// variants with $ and ^).
pc_key tilde_key(uint16_t number) {
    switch (number) {
    case 1:
    case 7: return pc_key::home;
    case 2: return pc_key::insert;
    case 3: return pc_key::del;
    case 4:
    case 8: return pc_key::end;
    case 5: return pc_key::page_up;
    case 6: return pc_key::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_key(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(number - 11);
    case 23: return pc_key::f11;
    case 24: return pc_key::f12;
    default: return pc_key::none;
    }
}

// Cursor, Home/End and F1..F4 finals, shared by the CSI and SS3 forms.
pc_key final_key(uint8_t final_byte) {
    switch (final_byte) {
    case 'A': return pc_key::up;
    case 'B': return pc_key::down;
    case 'C': return pc_key::right;
    case 'D': return pc_key::left;
    case 'H': return pc_key::home;
    case 'F': return pc_key::end;
    case 'P': return function_key(1);
    case 'Q': return function_key(2);
    case 'R': return function_key(3);
    case 'S': return function_key(4);
    default: return pc_key::none;
    }
}

// rxvt gives the arrows with Shift (CSI) and Ctrl (SS3) in lower case.
pc_key lower_case_arrow(uint8_t final_byte) {
    return final_byte >= 'a' && final_byte <= 'd' ? final_key(static_cast<uint8_t>(final_byte - 'a' + 'A'))
                                                  : pc_key::none;
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8 (taken
// as Alt).
uint8_t xterm_modifiers(uint16_t parameter) {
    if (parameter < 2) return 0;
    const unsigned bits = parameter - 1u;
    uint8_t held = 0;
    if ((bits & 1) != 0) held |= pc_shift;
    if ((bits & (2 | 8)) != 0) held |= pc_alt;
    if ((bits & 4) != 0) held |= pc_ctrl;
    return held;
}

// The key that Esc and then byte give: Alt with the key that sends byte.
// Esc ] and Esc \ begin and end a terminal's own strings, and Esc Space
// is no key here: those are dropped.
pc_key alt_key_for(uint8_t byte) {
    switch (byte) {
    case '\r': return pc_key::enter;
    case '\t': return pc_key::tab;
    case 0x7F:
    case 0x08: return pc_key::backspace;
    case ']':
    case '\\':
    case ' ': return pc_key::none;
    default: return byte < 0x80 ? pc_key_for_character(static_cast<char>(byte)) : pc_key::none;
    }
}

}  // namespace

void key_decoder::await_answers(decoded_key::kind last, int64_t until_ms) {
    if (!awaiting_ || until_ms > awaiting_until_ms_) awaiting_until_ms_ = until_ms;
    awaiting_ = true;
    last_awaited_ = last;
}

void key_decoder::answer_came(decoded_key::kind kind) {
    if (awaiting_ && kind == last_awaited_) awaiting_ = false;
}

// What may yet be an answer: Esc, the kitty answer's string, and a CSI that
// may become DA1's answer or the position asked for.
bool key_decoder::held_for_answer() const {
    if (!awaiting_) return false;
    switch (state_) {
    case state::escape:
    case state::apc_start:
    case state::apc:
    case state::apc_escape: return true;
    case state::csi:
        return !intermediate_ &&
               (private_marker_ ? question_first_ : sequence_length_ == 0 || position_report_expected_);
    default: return false;
    }
}

int64_t key_decoder::deadline_ms() const {
    if (state_ == state::ground) return std::numeric_limits<int64_t>::max();
    if (held_for_answer()) return awaiting_until_ms_;
    if (state_ == state::escape) return last_byte_ms_ + timing_.lone_escape_ms;
    return last_byte_ms_ + timing_.unfinished_sequence_ms;
}

void key_decoder::take_time(int64_t now_ms, decoded_keys& out) {
    // The answers did not come in time: from now on the usual times hold.
    if (awaiting_ && now_ms >= awaiting_until_ms_) awaiting_ = false;
    if (state_ == state::ground || now_ms < deadline_ms()) return;
    if (state_ == state::escape) {
        add_key(out, pc_key::escape);
    } else if (state_ == state::ss3 && sequence_length_ == 0) {
        // Esc O and nothing more: Alt with O, not the start of a sequence.
        add_key(out, pc_key::o, pc_alt);
    } else if (state_ == state::apc_start) {
        add_underscore(out);
    }
    // Anything else unfinished is a broken sequence: dropped whole.
    state_ = state::ground;
}

void key_decoder::take_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
    take_time(now_ms, out);
    switch (state_) {
    case state::ground: ground_byte(byte, now_ms, out); break;
    case state::escape: escape_byte(byte, now_ms, out); break;
    case state::utf8: utf8_byte(byte, now_ms, out); break;
    case state::apc_start:
    case state::apc:
    case state::apc_escape: string_byte(byte, now_ms, out); break;
    default: sequence_byte(byte, now_ms, out); break;
    }
}

void key_decoder::ground_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
    last_byte_ms_ = now_ms;
    if (byte == escape) {
        state_ = state::escape;
    } else if (byte == 0) {
        // Ctrl with Space or 2.
        add_key(out, pc_key::digit_2, pc_ctrl);
    } else if (byte == '\n' || byte == '\r') {
        add_key(out, pc_key::enter);
    } else if (byte == 0x7F || byte == 0x08) {
        add_key(out, pc_key::backspace);
    } else if (byte < 0x20) {
        add_control_key(out, byte);
    } else if (byte < 0x80) {
        add_character(out, byte);
    } else if (utf8_take(utf8_, byte) == utf8_more) {
        state_ = state::utf8;
    }
    // Other bytes above 0x7F cannot start a character: dropped.
}

void key_decoder::escape_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
    if (awaiting_ && now_ms - last_byte_ms_ >= timing_.lone_escape_ms && byte != '[' && byte != '_') {
        // It waited in case an answer went on after it: it was Esc alone.
        add_key(out, pc_key::escape);
        state_ = state::ground;
        ground_byte(byte, now_ms, out);
        return;
    }
    if (byte == '_' && awaiting_) {
        // Perhaps the kitty graphics answer: its G tells.
        escape_waited_ = now_ms - last_byte_ms_ >= timing_.lone_escape_ms;
        state_ = state::apc_start;
        last_byte_ms_ = now_ms;
        return;
    }
    if (byte == '[') {
        start_sequence(state::csi, now_ms);
        return;
    }
    if (byte == 'O') {
        start_sequence(state::ss3, now_ms);
        return;
    }
    if (byte == escape) {
        // Esc pressed twice: the first is a key of its own.
        add_key(out, pc_key::escape);
        last_byte_ms_ = now_ms;
        return;
    }
    state_ = state::ground;
    // Alt with anything that has no code here: Esc and the byte are dropped.
    if (const pc_key key = alt_key_for(byte); key != pc_key::none) add_key(out, key, pc_alt);
}

void key_decoder::start_sequence(state next, int64_t now_ms) {
    state_ = next;
    last_byte_ms_ = now_ms;
    parameter_count_ = 0;
    sequence_length_ = 0;
    private_marker_ = false;
    intermediate_ = false;
    parameter_open_ = false;
    value_ = 0;
    question_first_ = false;
    attribute_4_ = false;
    for (uint16_t& parameter : parameters_) parameter = 0;
}

void key_decoder::close_parameter() {
    if (parameter_open_ && parameter_count_ >= 2 && value_ == 4) attribute_4_ = true;
}

// The kitty graphics answer, Esc _ G ... Esc \ (or BEL), read while
// answers are awaited. A byte no answer has ends it as no answer, and
// counts itself.
void key_decoder::string_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
    last_byte_ms_ = now_ms;
    switch (state_) {
    case state::apc_start:
        if (byte == 'G') {
            state_ = state::apc;
            string_[0] = 'G';
            string_length_ = 1;
            return;
        }
        // Alt+_ (or Esc and _), then another key.
        state_ = state::ground;
        add_underscore(out);
        ground_byte(byte, now_ms, out);
        return;
    case state::apc:
        if (byte == bell) {
            finish_string(out);
        } else if (byte == escape) {
            state_ = state::apc_escape;
        } else if (byte < 0x20 || byte > 0x7E) {
            state_ = state::ground;
            ground_byte(byte, now_ms, out);
        } else if (string_length_ < max_string_kept) {
            string_[string_length_++] = static_cast<char>(byte);
        }
        return;
    default:
        if (byte == '\\') {
            finish_string(out);
            return;
        }
        // Not the string's end: the Esc begins something else.
        state_ = state::escape;
        escape_byte(byte, now_ms, out);
        return;
    }
}

// Esc _ that began no answer: Esc and _ when they came apart, else Alt+_.
void key_decoder::add_underscore(decoded_keys& out) const {
    if (escape_waited_) {
        add_key(out, pc_key::escape);
        add_character(out, '_');
    } else {
        add_key(out, alt_key_for('_'), pc_alt);
    }
}

void key_decoder::finish_string(decoded_keys& out) {
    state_ = state::ground;
    decoded_key answer{decoded_key::kind::graphics_answer};
    answer.kitty_ok = kitty_answer_ok(std::string_view(string_, static_cast<size_t>(string_length_)));
    out.add(answer);
    answer_came(decoded_key::kind::graphics_answer);
}

void key_decoder::sequence_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
    if (byte == escape) {
        // A new sequence cuts the broken one short.
        state_ = state::escape;
        last_byte_ms_ = now_ms;
        return;
    }
    last_byte_ms_ = now_ms;
    if (byte < 0x20 || byte > 0x7E) {
        // Not part of any sequence: the sequence and the byte are dropped.
        state_ = state::ground;
        return;
    }
    if (state_ == state::csi_bracket) {
        // Linux console F1..F5: Esc [ [ A..E.
        state_ = state::ground;
        if (byte >= 'A' && byte <= 'E') add_key(out, function_key(byte - 'A' + 1));
        return;
    }
    // rxvt ends shifted keys with $, which is otherwise an intermediate.
    const bool final_byte = byte >= 0x40 || (byte == '$' && state_ == state::csi && !private_marker_ &&
                                             !intermediate_ && parameter_count_ > 0);
    if (state_ == state::csi && byte == '[' && sequence_length_ == 0) {
        state_ = state::csi_bracket;
        return;
    }
    if (++sequence_length_ > (private_marker_ ? max_answer_length : max_sequence_length)) state_ = state::discard;
    if (final_byte) {
        close_parameter();
        const state finished = state_;
        state_ = state::ground;
        if (finished == state::csi) finish_csi(byte, out);
        if (finished == state::ss3) finish_ss3(byte, out);
        return;
    }
    if (state_ != state::discard) parameter_byte(byte);
}

// A byte between the sequence's start and its final byte.
void key_decoder::parameter_byte(uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        if (!parameter_open_) {
            parameter_open_ = true;
            ++parameter_count_;
            value_ = 0;
        }
        const int value = value_ * 10 + (byte - '0');
        value_ = static_cast<uint16_t>(value > 65535 ? 65535 : value);
        if (parameter_count_ <= max_parameters) parameters_[parameter_count_ - 1] = value_;
    } else if (byte == ';' || byte == ':') {
        close_parameter();
        if (!parameter_open_) ++parameter_count_;
        parameter_open_ = false;
    } else if (byte >= 0x3C && byte <= 0x3F) {
        if (byte == '?' && sequence_length_ == 1) question_first_ = true;
        private_marker_ = true;
    } else {
        intermediate_ = true;
    }
}

void key_decoder::finish_csi(uint8_t final_byte, decoded_keys& out) {
    const bool report_expected = position_report_expected_;
    // CSI ? class ; attributes c: DA1's answer, which no key sends.
    if (awaiting_ && private_marker_ && question_first_ && !intermediate_ && final_byte == 'c') {
        decoded_key answer{decoded_key::kind::device_attributes};
        answer.sixel = attribute_4_;
        out.add(answer);
        answer_came(decoded_key::kind::device_attributes);
        return;
    }
    if (private_marker_ || intermediate_ || parameter_count_ > max_parameters) return;
    const uint16_t first = parameter_count_ > 0 ? parameters_[0] : 0;
    if (final_byte == 'R' && parameter_count_ == 2 && report_expected) {
        position_report_expected_ = false;
        out.add({decoded_key::kind::position_report, pc_key::none, 0, 0, parameters_[0], parameters_[1]});
        answer_came(decoded_key::kind::position_report);
        return;
    }
    // xterm's modifiers come as a second parameter: 1;5A is Ctrl+Up, 15;2~
    // Shift+F5. A cursor or F1..F4 final takes them only after a 1.
    if (parameter_count_ >= 2 && first != 1 && final_byte != '~' && final_byte != '^' && final_byte != '$' &&
        final_byte != '@')
        return;
    uint8_t held = parameter_count_ >= 2 ? xterm_modifiers(parameters_[1]) : 0;
    pc_key key = pc_key::none;
    switch (final_byte) {
    case 'Z':
        key = pc_key::tab;
        held |= pc_shift;
        break;
    case '~': key = tilde_key(first); break;
    case '^':
        key = tilde_key(first);
        held |= pc_ctrl;
        break;
    case '$':
        key = tilde_key(first);
        held |= pc_shift;
        break;
    case '@':
        key = tilde_key(first);
        held |= pc_ctrl | pc_shift;
        break;
    default:
        key = final_key(final_byte);
        if (key == pc_key::none && (key = lower_case_arrow(final_byte)) != pc_key::none) held |= pc_shift;
        break;
    }
    add_key(out, key, held);
}

void key_decoder::finish_ss3(uint8_t final_byte, decoded_keys& out) {
    if (private_marker_ || intermediate_) return;
    if (const pc_key key = final_key(final_byte); key != pc_key::none) {
        add_key(out, key);
        return;
    }
    if (const pc_key key = lower_case_arrow(final_byte); key != pc_key::none) {
        add_key(out, key, pc_ctrl);
        return;
    }
    // The keypad in application mode gives its characters.
    if (final_byte == 'M') {
        add_key(out, pc_key::enter);
    } else if (final_byte == 'X') {
        add_character(out, '=');
    } else if (final_byte >= 'j' && final_byte <= 'y') {
        constexpr char keypad[] = "*+,-./0123456789";
        add_character(out, static_cast<unsigned char>(keypad[final_byte - 'j']));
    }
}

void key_decoder::utf8_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
    if (!utf8_is_continuation(byte)) {
        // The character was cut short: it is dropped, the byte counts.
        state_ = state::ground;
        utf8_ = {};
        ground_byte(byte, now_ms, out);
        return;
    }
    last_byte_ms_ = now_ms;
    const int32_t result = utf8_take(utf8_, byte);
    if (result == utf8_more) return;
    state_ = state::ground;
    if (result != utf8_broken) add_character(out, static_cast<char32_t>(result));
}

}  // namespace terminal
