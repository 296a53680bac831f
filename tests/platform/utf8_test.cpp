// The one UTF-8 decoder: a string a character at a time, strictly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/front_ends/utf8.h"

namespace {

// Code points read from text, -1 for each place where no character starts
// (skipping one byte there, as the window's text input does).
std::vector<int32_t> read_all(std::string_view text) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < text.size();) {
        char32_t code_point = 0;
        if (utf8_next(text, i, code_point)) {
            out.push_back(static_cast<int32_t>(code_point));
        } else {
            out.push_back(-1);
            ++i;
        }
    }
    return out;
}

TEST(utf8, characters_and_what_is_not_one) {
    struct utf8_case {
        const char* name;
        std::string text;
        std::vector<int32_t> expected;
    };
    const utf8_case cases[] = {
        {"ascii", "a~", {'a', '~'}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x96\x91\xF0\x9F\x98\x80", {0xE9, 0x2591, 0x1F600}},
        {"a lead cut short by another character", "\xC3\xC3\xA9", {-1, 0xE9}},
        {"a lead cut short by ascii", "\xC3(", {-1, '('}},
        {"a lone continuation", "\x80z", {-1, 'z'}},
        {"overlong", "\xE0\x80\xAF", {-1, -1, -1}},
        {"a surrogate", "\xED\xA0\x80", {-1, -1, -1}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {-1, -1, -1, -1}},
        {"cut at the end", "a\xE2\x96", {'a', -1, -1}},
    };
    for (const utf8_case& c : cases) EXPECT_EQ(read_all(c.text), c.expected) << c.name;
}

}  // namespace
