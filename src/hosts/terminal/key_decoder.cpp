#include "hosts/terminal/key_decoder.h"

#include "platform/cp437_unicode.h"

namespace terminal {

namespace {

constexpr uint8_t escape = 0x1B;

namespace scan {
constexpr uint8_t ctrl_at = 3;
constexpr uint8_t shift_tab = 15;
constexpr uint8_t f1 = 59;  // F1..F10 are 59..68
constexpr uint8_t home = 71;
constexpr uint8_t up = 72;
constexpr uint8_t page_up = 73;
constexpr uint8_t left = 75;
constexpr uint8_t right = 77;
constexpr uint8_t end = 79;
constexpr uint8_t down = 80;
constexpr uint8_t page_down = 81;
constexpr uint8_t insert = 82;
constexpr uint8_t del = 83;
constexpr uint8_t f11 = 133;
constexpr uint8_t f12 = 134;
constexpr uint8_t alt_1 = 120;  // Alt with 1..9, 0 are 120..129
constexpr uint8_t alt_minus = 130;
constexpr uint8_t alt_equals = 131;
}  // namespace scan

// Scan codes of the letter keys, a to z.
constexpr uint8_t letter_scan_codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

decoded_key plain(uint8_t code) { return {decoded_key::kind::code, code, 0, 0}; }
decoded_key extended(uint8_t scan_code) { return {decoded_key::kind::extended, scan_code, 0, 0}; }

uint8_t function_key_scan(int number) {  // 1..12
    if (number <= 10) return static_cast<uint8_t>(scan::f1 + number - 1);
    return number == 11 ? scan::f11 : scan::f12;
}

// The number of CSI number ~ (VT220 and xterm; rxvt ends shifted and ctrl
// variants with $ and ^). 0 for none.
uint8_t tilde_key_scan(uint16_t number) {
    switch (number) {
        case 1: case 7: return scan::home;
        case 2: return scan::insert;
        case 3: return scan::del;
        case 4: case 8: return scan::end;
        case 5: return scan::page_up;
        case 6: return scan::page_down;
        case 11: case 12: case 13: case 14: case 15: return function_key_scan(number - 10);
        case 17: case 18: case 19: case 20: case 21: return function_key_scan(number - 11);
        case 23: return scan::f11;
        case 24: return scan::f12;
        default: return 0;
    }
}

// Cursor, Home/End and F1..F4 finals, shared by the CSI and SS3 forms.
uint8_t final_key_scan(uint8_t final_byte) {
    switch (final_byte) {
        // rxvt gives the shifted (CSI) and ctrl (SS3) arrows in lower case.
        case 'A': case 'a': return scan::up;
        case 'B': case 'b': return scan::down;
        case 'C': case 'c': return scan::right;
        case 'D': case 'd': return scan::left;
        case 'H': return scan::home;
        case 'F': return scan::end;
        case 'P': return function_key_scan(1);
        case 'Q': return function_key_scan(2);
        case 'R': return function_key_scan(3);
        case 'S': return function_key_scan(4);
        default: return 0;
    }
}

bool is_letter(uint8_t byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

}  // namespace

int64_t key_decoder::deadline_ms() const {
    switch (state_) {
        case state::ground: return std::numeric_limits<int64_t>::max();
        case state::escape: return last_byte_ms_ + timing_.lone_escape_ms;
        default: return last_byte_ms_ + timing_.unfinished_sequence_ms;
    }
}

void key_decoder::take_time(int64_t now_ms, decoded_keys& out) {
    if (state_ == state::ground || now_ms < deadline_ms()) return;
    if (state_ == state::escape) {
        out.add(plain(escape));
    } else if (state_ == state::ss3 && sequence_length_ == 0) {
        // Esc O and nothing more: Alt with O, not the start of a sequence.
        out.add(extended(letter_scan_codes['o' - 'a']));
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
        default: sequence_byte(byte, now_ms, out); break;
    }
}

void key_decoder::ground_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
    last_byte_ms_ = now_ms;
    if (byte == escape) {
        state_ = state::escape;
    } else if (byte == 0) {
        out.add(extended(scan::ctrl_at));
    } else if (byte == '\n' || byte == '\r') {
        out.add(plain('\r'));
    } else if (byte == 0x7F || byte == 0x08) {
        out.add(plain(0x08));
    } else if (byte < 0x80) {
        out.add(plain(byte));
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        continuation_left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        code_point_minimum_ = byte < 0xE0 ? 0x80 : byte < 0xF0 ? 0x800 : 0x10000;
        code_point_ = byte & (byte < 0xE0 ? 0x1F : byte < 0xF0 ? 0x0F : 0x07);
        state_ = state::utf8;
    }
    // Other bytes above 0x7F cannot start a character: dropped.
}

void key_decoder::escape_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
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
        out.add(plain(escape));
        last_byte_ms_ = now_ms;
        return;
    }
    state_ = state::ground;
    if (is_letter(byte)) {
        out.add(extended(letter_scan_codes[(byte | 0x20) - 'a']));
    } else if (byte >= '1' && byte <= '9') {
        out.add(extended(static_cast<uint8_t>(scan::alt_1 + byte - '1')));
    } else if (byte == '0') {
        out.add(extended(static_cast<uint8_t>(scan::alt_1 + 9)));
    } else if (byte == '-') {
        out.add(extended(scan::alt_minus));
    } else if (byte == '=') {
        out.add(extended(scan::alt_equals));
    }
    // Alt with anything else has no code here: Esc and the byte are dropped.
}

void key_decoder::start_sequence(state next, int64_t now_ms) {
    state_ = next;
    last_byte_ms_ = now_ms;
    parameter_count_ = 0;
    sequence_length_ = 0;
    private_marker_ = false;
    intermediate_ = false;
    parameter_open_ = false;
    for (uint16_t& parameter : parameters_) parameter = 0;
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
        if (byte >= 'A' && byte <= 'E') out.add(extended(function_key_scan(byte - 'A' + 1)));
        return;
    }
    // rxvt ends shifted keys with $, which is otherwise an intermediate.
    const bool final_byte = byte >= 0x40 || (byte == '$' && state_ == state::csi && !private_marker_ &&
                                             !intermediate_ && parameter_count_ > 0);
    if (state_ == state::csi && byte == '[' && sequence_length_ == 0) {
        state_ = state::csi_bracket;
        return;
    }
    if (++sequence_length_ > max_sequence_length) state_ = state::discard;
    if (final_byte) {
        const state finished = state_;
        state_ = state::ground;
        if (finished == state::csi) finish_csi(byte, out);
        if (finished == state::ss3) finish_ss3(byte, out);
        return;
    }
    if (state_ == state::discard) return;
    if (byte >= '0' && byte <= '9') {
        if (!parameter_open_) {
            parameter_open_ = true;
            ++parameter_count_;
        }
        if (parameter_count_ <= max_parameters) {
            uint16_t& parameter = parameters_[parameter_count_ - 1];
            const int value = parameter * 10 + (byte - '0');
            parameter = static_cast<uint16_t>(value > 65535 ? 65535 : value);
        }
    } else if (byte == ';' || byte == ':') {
        if (!parameter_open_) ++parameter_count_;
        parameter_open_ = false;
    } else if (byte >= 0x3C && byte <= 0x3F) {
        private_marker_ = true;
    } else {
        intermediate_ = true;
    }
}

void key_decoder::finish_csi(uint8_t final_byte, decoded_keys& out) {
    const bool report_expected = position_report_expected_;
    if (private_marker_ || intermediate_ || parameter_count_ > max_parameters) return;
    const uint16_t first = parameter_count_ > 0 ? parameters_[0] : 0;
    if (final_byte == 'R' && parameter_count_ == 2 && report_expected) {
        position_report_expected_ = false;
        out.add({decoded_key::kind::position_report, 0, parameters_[0], parameters_[1]});
        return;
    }
    // Modifier parameters (1;5A for Ctrl+Up) are ignored: the key is the key.
    if (parameter_count_ >= 2 && first != 1 && final_byte != '~' && final_byte != '^' && final_byte != '$' &&
        final_byte != '@')
        return;
    uint8_t scan_code = 0;
    switch (final_byte) {
        case 'Z': scan_code = scan::shift_tab; break;
        case '~': case '^': case '$': case '@': scan_code = tilde_key_scan(first); break;
        default: scan_code = final_key_scan(final_byte); break;
    }
    if (scan_code != 0) out.add(extended(scan_code));
}

void key_decoder::finish_ss3(uint8_t final_byte, decoded_keys& out) {
    if (private_marker_ || intermediate_) return;
    if (const uint8_t scan_code = final_key_scan(final_byte); scan_code != 0) {
        out.add(extended(scan_code));
        return;
    }
    // The keypad in application mode gives its characters.
    if (final_byte == 'M') {
        out.add(plain('\r'));
    } else if (final_byte == 'X') {
        out.add(plain('='));
    } else if (final_byte >= 'j' && final_byte <= 'y') {
        constexpr char keypad[] = "*+,-./0123456789";
        out.add(plain(static_cast<uint8_t>(keypad[final_byte - 'j'])));
    }
}

void key_decoder::utf8_byte(uint8_t byte, int64_t now_ms, decoded_keys& out) {
    if ((byte & 0xC0) != 0x80) {
        // The character was cut short: it is dropped, the byte counts.
        state_ = state::ground;
        ground_byte(byte, now_ms, out);
        return;
    }
    last_byte_ms_ = now_ms;
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    if (--continuation_left_ > 0) return;
    state_ = state::ground;
    const bool valid = code_point_ >= code_point_minimum_ && code_point_ <= 0x10FFFF &&
                       !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
    if (!valid) return;
    if (const int code = code_point_ >= 128 ? cp437_code_of(code_point_) : -1; code >= 128) out.add(plain(static_cast<uint8_t>(code)));
}

}  // namespace terminal
