/*
 * Parses the key script in one pass into timed events and stalls. A running clock in milliseconds
 * starts at 0; time tokens and stalls move it on, and each key or shot is stamped with its value
 * at that point, which keeps the events in time order. Quoted strings become code page 437 codes,
 * bare words become keys, codes, shots or clock moves. The first bad token ends the parse with a
 * message. The parser of seconds is shared with the command line's options.
 */
#include "hosts/sim/script.h"

#include <cstddef>

#include "platform/front_ends/cp437_unicode.h"
#include "platform/front_ends/pc_keys.h"
#include "platform/front_ends/utf8.h"

namespace {

// The script's names of keys, each a key of the PC's keyboard pressed alone.
struct named_key {
    const char* name;
    pc_key key;
};

constexpr named_key named_keys[] = {
    {"Enter", pc_key::enter},    {"Esc", pc_key::escape}, {"Space", pc_key::space}, {"Backspace", pc_key::backspace},
    {"Tab", pc_key::tab},        {"Up", pc_key::up},      {"Down", pc_key::down},   {"Left", pc_key::left},
    {"Right", pc_key::right},    {"Home", pc_key::home},  {"End", pc_key::end},     {"PgUp", pc_key::page_up},
    {"PgDn", pc_key::page_down}, {"Ins", pc_key::insert}, {"Del", pc_key::del},     {"F1", pc_key::f1},
    {"F2", pc_key::f2},          {"F3", pc_key::f3},      {"F4", pc_key::f4},       {"F5", pc_key::f5},
    {"F6", pc_key::f6},          {"F7", pc_key::f7},      {"F8", pc_key::f8},       {"F9", pc_key::f9},
    {"F10", pc_key::f10},        {"F11", pc_key::f11},    {"F12", pc_key::f12},
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A token as it appears in a message: control bytes as \xHH, so a message
// never carries raw control codes to a terminal.
std::string quoted(std::string_view token) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "'";
    for (char c : token) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes from 128 up pass through unchanged, so UTF-8 text stays readable in the message.
        // The unsigned copy keeps them from counting as negative and so as control codes.
        if (byte < 32 || byte == 127) {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "'";
}

class script_parser {
public:
    script_parser(std::string_view text, parsed_script& script, std::string& error)
        : text_(text), script_(script), error_(error) {}

    bool run() {
        // Clears what the caller's script held before. After a refusal it holds the events up to
        // the bad token, and end_ms is still 0.
        script_ = parsed_script{};
        size_t i = 0;
        while (i < text_.size()) {
            char c = text_[i];
            if (is_blank(c)) {
                ++i;
            } else if (c == '#') {
                while (i < text_.size() && text_[i] != '\n') ++i;
            } else if (c == '"') {
                if (!string_token(i)) return false;
            } else {
                // The word has at least one character, as blanks, '#' and quotes were handled
                // above; word_token relies on this when it looks at token[0]. A '#' ends a word
                // even without a blank before it.
                size_t start = i;
                while (i < text_.size() && !is_blank(text_[i]) && text_[i] != '#') ++i;
                if (!word_token(text_.substr(start, i - start))) return false;
            }
        }
        script_.end_ms = clock_ms_;
        return true;
    }

private:
    bool refuse(const char* why, std::string_view token) {
        error_ = std::string("malformed script: ") + why + " " + quoted(token);
        return false;
    }

    // The clock does not move between keys, so all the keys of one string share one time and their
    // order in the list is what tells them apart.
    void add_key(uint8_t code) { script_.events.push_back({clock_ms_, script_event_kind::key, code, {}}); }

    // A quoted string starting at text_[i]; on success i is past its end.
    bool string_token(size_t& i) {
        const size_t start = i;
        // A string has to close on its own line. This keeps a forgotten quote from swallowing the
        // following lines, and limits the message to one line.
        size_t line_end = start;
        while (line_end < text_.size() && text_[line_end] != '\n' && text_[line_end] != '\r') ++line_end;
        // Codes are gathered here and become events only once the whole string has proved good, so
        // a refused string adds no keys.
        std::vector<uint8_t> codes;
        size_t j = start + 1;
        for (;;) {
            if (j >= line_end) return refuse("unterminated string", text_.substr(start, line_end - start));
            char c = text_[j];
            if (c == '"') {
                ++j;
                break;
            }
            if (c == '\\') {
                if (!escape(j, line_end, codes)) return refuse("bad escape in", text_.substr(start, line_end - start));
                continue;
            }
            auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                codes.push_back(byte);
                ++j;
                continue;
            }
            char32_t code_point = 0;
            // The text is cut at the line's end, so an incomplete UTF-8 sequence cannot take bytes
            // from the next line. A failed decoding and a character without a code both come out
            // as -1.
            int code = utf8_next(text_.substr(0, line_end), j, code_point) ? cp437_code_of(code_point) : -1;
            if (code < 0) return refuse("character outside code page 437 in", text_.substr(start, line_end - start));
            codes.push_back(static_cast<uint8_t>(code));
        }
        // Something must separate a string from the next token: "ab"Enter is refused, while "ab"
        // followed directly by a comment is fine.
        if (j < text_.size() && !is_blank(text_[j]) && text_[j] != '#') {
            size_t end = j;
            while (end < text_.size() && !is_blank(text_[end])) ++end;
            return refuse("unknown token", text_.substr(start, end - start));
        }
        for (uint8_t code : codes) add_key(code);
        i = j;
        return true;
    }

    // An escape at text_[j] (a backslash) inside a string ending before end.
    bool escape(size_t& j, size_t end, std::vector<uint8_t>& codes) {
        // Success leaves j just past the escape; failure leaves j and the codes as they were. In
        // "\x1b" the backslash is at 1 and the end at 6, so both digits fit: 1 * 16 + 11 = 27, and
        // j moves to 5, the closing quote.
        if (j + 1 >= end) return false;
        char kind = text_[j + 1];
        switch (kind) {
        case 'r': codes.push_back(13); break;
        case 'e': codes.push_back(27); break;
        case 't': codes.push_back(9); break;
        case '\\': codes.push_back('\\'); break;
        case '"': codes.push_back('"'); break;
        case 'x': {
            if (j + 3 >= end) return false;
            int high = hex_value(text_[j + 2]);
            int low = hex_value(text_[j + 3]);
            if (high < 0 || low < 0) return false;
            codes.push_back(static_cast<uint8_t>(high * 16 + low));
            j += 4;
            return true;
        }
        default: return false;
        }
        j += 2;
        return true;
    }

    bool word_token(std::string_view token) {
        if (token[0] == '@') {
            int64_t at_ms = 0;
            if (!parse_seconds_as_ms(token.substr(1), false, at_ms)) return refuse("bad time", token);
            // An equal time is allowed, so "@2" may be repeated; only going back is refused, which
            // would break the order of the events.
            if (at_ms < clock_ms_) return refuse("the script clock goes backwards at", token);
            clock_ms_ = at_ms;
            return true;
        }
        if (token[0] == '+') {
            int64_t step_ms = 0;
            if (!parse_seconds_as_ms(token.substr(1), false, step_ms)) return refuse("bad time step", token);
            // Compared by subtraction, so the sum is never formed before it is known to fit under
            // max_script_ms.
            if (step_ms > max_script_ms - clock_ms_) return refuse("the script clock runs too far at", token);
            clock_ms_ += step_ms;
            return true;
        }
        if (token.starts_with("shot:")) return shot_token(token);
        if (token.starts_with("stall:")) return stall_token(token);
        // A bare digit is a code, not a character: 5 gives code 5, while "5" in quotes gives 53.
        if (is_digit(token[0])) return code_token(token);
        for (const named_key& key : named_keys) {
            if (token != key.name) continue;
            const pc_code code = pc_code_for(key.key, 0);
            // An extended key is read by the program as two codes, a zero and then the key's own,
            // so it becomes two events at the same time.
            if (code.what == pc_code::kind::extended) add_key(0);
            add_key(code.value);
            return true;
        }
        return refuse("unknown token", token);
    }

    bool code_token(std::string_view token) {
        int value = 0;
        for (char c : token) {
            if (!is_digit(c)) return refuse("unknown token", token);
            value = value * 10 + (c - '0');
            // Checked after each digit, so value never passes 2559 and a long row of digits cannot
            // overflow. 027 is accepted as 27, 256 is refused.
            if (value > 255) return refuse("key code out of range 0..255", token);
        }
        add_key(static_cast<uint8_t>(value));
        return true;
    }

    // stall:S holds the PC still for S seconds and moves the script clock on.
    bool stall_token(std::string_view token) {
        int64_t length_ms = 0;
        if (!parse_seconds_as_ms(token.substr(6), false, length_ms)) return refuse("bad stall length", token);
        if (length_ms > max_script_ms - clock_ms_) return refuse("the script clock runs too far at", token);
        // A stall of zero length is dropped, so each one recorded has a positive length. The clock
        // then moves to its end, so the next cannot start inside it: "@1 stall:2.5" records 1000
        // to 3500 and goes on from 3500.
        if (length_ms > 0) script_.stalls.push_back({clock_ms_, clock_ms_ + length_ms});
        clock_ms_ += length_ms;
        return true;
    }

    bool shot_token(std::string_view token) {
        std::string_view name = token.substr(5);
        // More than four characters, so that something stands before the ending: "shot:.png" is
        // refused.
        bool picture = name.size() > 4 && name.ends_with(".png");
        bool text = name.size() > 4 && name.ends_with(".txt");
        if (!picture && !text) return refuse("a shot needs a name ending .png or .txt", token);
        // A plain file name keeps every shot inside the shots folder.
        if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
            name.find('\0') != std::string_view::npos)
            return refuse("a shot name must be a plain file name", token);
        script_.events.push_back({clock_ms_, script_event_kind::shot, 0, std::string(name)});
        return true;
    }

    std::string_view text_;
    parsed_script& script_;
    std::string& error_;
    int64_t clock_ms_ = 0;
};

}  // namespace

// Works on digits alone, without floating point, so results are exact. The caller's milliseconds
// change only on success.
bool parse_seconds_as_ms(std::string_view text, bool allow_negative, int64_t& milliseconds) {
    bool negative = false;
    if (allow_negative && !text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    constexpr int64_t max_seconds = max_script_ms / 1000;
    int64_t seconds = 0;
    size_t i = 0;
    size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
        seconds = seconds * 10 + (text[i] - '0');
        // Stopping at the first excess keeps the next multiplication by ten far from overflow,
        // however many digits follow.
        if (seconds > max_seconds) return false;
    }
    int64_t fraction_ms = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        int place = 0;
        bool round_up = false;
        for (; i < text.size() && is_digit(text[i]); ++i, ++digits, ++place) {
            int digit = text[i] - '0';
            // Three places are kept and the fourth alone decides the rounding: "1.2345" gives 234,
            // then 235, so 1235 ms. With "0.9996" the fraction becomes 1000 and carries into the
            // seconds in the sum below.
            if (place < 3) fraction_ms = fraction_ms * 10 + digit;
            if (place == 3) round_up = digit >= 5;
        }
        // Pads a short fraction to three places: ".5" goes from 5 to 500.
        for (; place < 3; ++place) fraction_ms *= 10;
        if (round_up) ++fraction_ms;
    }
    // Digits on either side of the point count, so ".25" and "2." pass while "." and an empty text
    // fail. Anything left unread, such as a unit, fails too.
    if (digits == 0 || i != text.size()) return false;
    int64_t total = seconds * 1000 + fraction_ms;
    // The test on seconds lets the largest whole second through; this one catches a fraction on
    // top of it.
    if (total > max_script_ms) return false;
    milliseconds = negative ? -total : total;
    return true;
}

bool parse_script(std::string_view text, parsed_script& script, std::string& error) {
    return script_parser(text, script, error).run();
}
