/*
 * Reads one JSON object into a flat list of fields, by recursive descent over a single position
 * that only moves forward. object handles the outer braces, value chooses a reader by the first
 * character, and nested calls value again for what lies inside an inner object or array. Inner
 * values are checked but kept as their source text, not as a tree. Each step returns false at the
 * first mismatch and the callers pass that straight up without stepping back.
 */
#include "hall/json_in.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Bounds the recursion between value and nested, and so the stack a message can use. The outer
// object's fields are at depth 1: an eighth array inside another still passes if empty, but a
// value in it would be at depth 9.
constexpr int deepest = 8;

// Holds a view and no copy, so the input has to outlive the reader.
class reader {
public:
    explicit reader(std::string_view input) : input_(input) {}

    bool object(json_object& out) {
        skip_space();
        if (!take('{')) return false;
        skip_space();
        // The empty object is settled here because the loop insists on a name. For the same reason
        // a comma before the closing brace, as in {"a":1,}, is refused.
        if (take('}')) return finish();
        for (;;) {
            json_field field;
            skip_space();
            if (!text(field.name)) return false;
            skip_space();
            if (!take(':')) return false;
            skip_space();
            if (!value(field, 1)) return false;
            // A repeated name is not refused: both fields are kept in order, and find returns the
            // first.
            out.fields.push_back(std::move(field));
            skip_space();
            if (take('}')) return finish();
            if (!take(',')) return false;
        }
    }

private:
    // Only white space may follow the closing brace, so a second object after the first makes the
    // whole input fail.
    bool finish() {
        skip_space();
        return at_ == input_.size();
    }

    // Moves on only when the character matches, so it doubles as a test for optional parts such as
    // a sign.
    bool take(char c) {
        if (at_ < input_.size() && input_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void skip_space() {
        while (at_ < input_.size() &&
               (input_[at_] == ' ' || input_[at_] == '\t' || input_[at_] == '\n' || input_[at_] == '\r'))
            ++at_;
    }

    // What follows the word is not looked at here: "truex" passes, then fails when the caller
    // wants a comma or a closing bracket.
    bool literal(std::string_view word) {
        if (input_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    static void put_utf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // Three bytes, such as 0x20AC giving E2 82 AC: the top 4 bits, then two groups of 6.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool hex4(uint32_t& code) {
        // Tested once for all four digits, so the loop below can index without a check.
        if (at_ + 4 > input_.size()) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = input_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // The backslash has already been taken; this reads what comes after it.
    bool escape(std::string& out) {
        if (at_ >= input_.size()) return false;
        const char c = input_[at_++];
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': {
            uint32_t code = 0;
            if (!hex4(code)) return false;
            // Characters above 0xFFFF are written as two escapes. D83D and DE00 give 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600. Either half on its own stands for no character and
            // is refused.
            if (code >= 0xD800 && code < 0xDC00) {
                uint32_t low = 0;
                if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else if (code >= 0xDC00 && code < 0xE000) {
                return false;
            }
            put_utf8(out, code);
            return true;
        }
        default: return false;
        }
    }

    // Appends to out, so the caller passes an empty string.
    bool text(std::string& out) {
        if (!take('"')) return false;
        while (at_ < input_.size()) {
            const char c = input_[at_++];
            if (c == '"') return true;
            // Control characters must be written as escapes. Without the cast, bytes from 0x80 up
            // would be negative where char is signed, and all non-ASCII text would be refused.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (!escape(out)) return false;
            } else {
                out += c;
            }
        }
        return false;
    }

    bool number(json_field& field) {
        const size_t start = at_;
        take('-');
        // A leading zero ends the integer part: 012 is read as 0, and the caller then fails on the
        // 1.
        if (take('0')) {
        } else if (at_ < input_.size() && input_[at_] >= '1' && input_[at_] <= '9') {
            while (at_ < input_.size() && input_[at_] >= '0' && input_[at_] <= '9') ++at_;
        } else {
            return false;
        }
        bool whole = true;
        if (take('.')) {
            whole = false;
            const size_t digits = at_;
            while (at_ < input_.size() && input_[at_] >= '0' && input_[at_] <= '9') ++at_;
            // At least one digit has to follow the point, and likewise the exponent sign below, so
            // "1." and "1e" are refused.
            if (at_ == digits) return false;
        }
        if (take('e') || take('E')) {
            whole = false;
            if (!take('+')) take('-');
            const size_t digits = at_;
            while (at_ < input_.size() && input_[at_] >= '0' && input_[at_] <= '9') ++at_;
            if (at_ == digits) return false;
        }
        field.kind = json_kind::number;
        field.text = std::string(input_.substr(start, at_ - start));
        // The largest 64-bit value, 9223372036854775807, has 19 digits. Longer text skips the
        // conversion and remains a number with its text only; a 19-digit value that is too large
        // is caught through errno.
        if (whole && field.text.size() <= 19) {
            // strtoll sets errno on overflow but never clears it.
            errno = 0;
            char* end = nullptr;
            const long long value = std::strtoll(field.text.c_str(), &end, 10);
            field.is_whole = errno == 0 && *end == '\0';
            field.whole = value;
        }
        return true;
    }

    // A nested object or array, checked and kept as written.
    bool nested(json_field& field, int depth) {
        const size_t start = at_;
        const bool is_object = input_[at_] == '{';
        ++at_;
        skip_space();
        if (take(is_object ? '}' : ']')) {
            field.text = std::string(input_.substr(start, at_ - start));
            return true;
        }
        for (;;) {
            skip_space();
            // Inner fields are read only to check them and are then dropped; what stays is the
            // slice from start, with its spacing as written.
            json_field inner;
            if (is_object) {
                if (!text(inner.name)) return false;
                skip_space();
                if (!take(':')) return false;
                skip_space();
            }
            if (!value(inner, depth + 1)) return false;
            skip_space();
            if (take(is_object ? '}' : ']')) break;
            if (!take(',')) return false;
        }
        field.text = std::string(input_.substr(start, at_ - start));
        return true;
    }

    bool value(json_field& field, int depth) {
        // The end of input is tested here, so the character reads below and at the start of nested
        // are within bounds.
        if (at_ >= input_.size() || depth > deepest) return false;
        const char c = input_[at_];
        if (c == '"') {
            field.kind = json_kind::text;
            return text(field.text);
        }
        if (c == '{' || c == '[') {
            field.kind = c == '{' ? json_kind::object : json_kind::array;
            return nested(field, depth);
        }
        if (literal("true")) {
            field.kind = json_kind::boolean;
            field.boolean = true;
            return true;
        }
        if (literal("false")) {
            field.kind = json_kind::boolean;
            return true;
        }
        if (literal("null")) {
            field.kind = json_kind::null;
            return true;
        }
        // Anything not recognised above is tried as a number, which refuses it unless it starts
        // with a digit or a minus sign.
        return number(field);
    }

    std::string_view input_;
    size_t at_ = 0;
};

}  // namespace

// Returns null for an absent name. The pointer leads into fields, so it holds only as long as that
// vector is not changed.
const json_field* json_object::find(std::string_view name) const {
    for (const json_field& field : fields)
        if (field.name == name) return &field;
    return nullptr;
}

bool read_json_object(std::string_view input, json_object& object) {
    // Lets the caller reuse an object. After a false return it may still hold the fields read
    // before the mismatch, so the result has to be tested first.
    object.fields.clear();
    reader in(input);
    return in.object(object);
}
