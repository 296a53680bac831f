#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "platform/front_ends/pc_keys.h"

namespace {

using terminal::decoded_key;
using terminal::decoded_keys;
using terminal::key_decoder;

// One read of the terminal: its bytes, all arriving at at_ms.
struct chunk {
    // May be just part of a sequence: the decoder keeps its state from one read to the next.
    std::string bytes;
    int64_t at_ms;
};

// The codes the platform gives for a decoded key or character, as a PC
// gives them (0 then the scan code for an extended key).
std::vector<int> codes_of(const decoded_key& key) {
    if (key.type == decoded_key::kind::character) {
        const int code = pc_code_for_typed(key.character);
        return code >= 0 ? std::vector<int>{code} : std::vector<int>{};
    }
    const pc_code code = pc_code_for(key.key, key.modifiers);
    if (code.what == pc_code::kind::extended) return {0, code.value};
    if (code.what == pc_code::kind::code) return {code.value};
    return {};
}

// The codes the key queue receives, with time running on to the end.
std::vector<int> queue_codes(const std::vector<chunk>& reads, int64_t end_ms = 10000) {
    key_decoder decoder;
    std::vector<int> codes;
    auto take = [&codes](const decoded_keys& keys) {
        for (int index = 0; index < keys.count; ++index)
            for (int code : codes_of(keys.keys[index])) codes.push_back(code);
    };
    for (const chunk& read : reads) {
        for (char byte : read.bytes) {
            decoded_keys keys;
            decoder.take_byte(static_cast<uint8_t>(byte), read.at_ms, keys);
            take(keys);
        }
    }
    decoded_keys keys;
    decoder.take_time(end_ms, keys);
    take(keys);
    EXPECT_TRUE(decoder.idle());
    return codes;
}

struct sequence_case {
    const char* name;
    // A literal converts only up to its first NUL, so the ctrl space case builds its string by
    // count.
    std::string bytes;
    std::vector<int> codes;
};

TEST(key_decoder, sequences_of_the_usual_terminals_give_pc_codes) {
    const sequence_case cases[] = {
        {"printable", "aZ5 ~", {'a', 'Z', '5', ' ', '~'}},
        {"enter as CR or LF", "\r\n", {13, 13}},
        {"backspace as DEL or BS", "\x7f\x08", {8, 8}},
        {"tab and ctrl letters", "\t\x01\x1a", {9, 1, 26}},
        {"ctrl space", std::string(1, '\0'), {0, 3}},
        {"xterm arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"application cursor arrows", "\x1bOA\x1bOB\x1bOD\x1bOC", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"xterm home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79}},
        {"vt220 editing keys",
         "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
         {0, 71, 0, 82, 0, 83, 0, 79, 0, 73, 0, 81}},
        {"rxvt home end", "\x1b[7~\x1b[8~", {0, 71, 0, 79}},
        {"F1 to F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
        {"F1 to F5 as vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
        {"F6 to F12",
         "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {0, 64, 0, 65, 0, 66, 0, 67, 0, 68, 0, 133, 0, 134}},
        {"linux console F1 to F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
        // Modifiers as the PC gives them: Ctrl+Down is 145, as in the window
        // (a bare 80 would pause).
        {"xterm modifiers",
         "\x1b[1;5B\x1b[1;5A\x1b[1;2P\x1b[5;3~\x1b[15;2~\x1b[24;5~\x1b[1;9D",
         {0, 145, 0, 141, 0, 84, 0, 153, 0, 88, 0, 138, 0, 155}},
        {"rxvt modifiers", "\x1b[2$\x1b[11^\x1b[a\x1bOd", {0, 82, 0, 94, 0, 72, 0, 115}},
        {"shift tab", "\x1b[Z", {0, 15}},
        {"alt letters and digits",
         "\x1bp\x1bQ\x1bz\x1b"
         "1\x1b"
         "0",
         {0, 25, 0, 16, 0, 44, 0, 120, 0, 129}},
        {"alt with enter, tab and backspace", "\x1b\r\x1b\t\x1b\x7f", {0, 28, 0, 165, 0, 14}},
        {"keypad in application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", {13, '0', '9', '+'}},
        {"utf-8 typed characters in code page 437", "\xc3\xa9\xc3\x9c\xe2\x96\x91", {130, 154, 176}},
    };
    for (const sequence_case& test : cases) EXPECT_EQ(queue_codes({{test.bytes, 0}}), test.codes) << test.name;
}

TEST(key_decoder, unknown_and_broken_sequences_vanish_whole) {
    // The x at the end of nearly every input shows where the decoder picks up again: a missing x
    // means it swallowed too much, an extra code means part of the sequence leaked out as typing.
    const sequence_case cases[] = {
        {"unknown final", "\x1b[99~x", {'x'}},
        {"private parameters (a terminal's answer)", "\x1b[?1;2cx", {'x'}},
        {"intermediate byte", "\x1b[1 qx", {'x'}},
        {"mouse report", "\x1b[<0;10;20Mx", {'x'}},
        {"control byte inside", "\x1b[1\x01x", {'x'}},
        {"Esc cuts a sequence short", "\x1b[1\x1b[B", {0, 80}},
        {"overlong sequence", "\x1b[" + std::string(100, '1') + "~x", {'x'}},
        {"alt with no PC code", "\x1b,x", {'x'}},
        {"linux console unknown", "\x1b[[Zx", {'x'}},
        {"cut utf-8 gives the next byte", "\xc3x", {'x'}},
        {"stray continuation and bad leads", "\x80\xff\xc0\xafx", {'x'}},
        {"overlong utf-8", "\xe0\x80\xafx", {'x'}},
        {"character outside code page 437", "\xe2\x82\xacx", {'x'}},
        {"unasked position report", "\x1b[12;40Rx", {'x'}},
    };
    for (const sequence_case& test : cases) EXPECT_EQ(queue_codes({{test.bytes, 0}}), test.codes) << test.name;
}

TEST(key_decoder, lone_escape_is_a_matter_of_time) {
    // Nothing after it: Esc once 30 ms have passed, not before.
    {
        key_decoder decoder;
        decoded_keys keys;
        decoder.take_byte(0x1b, 1000, keys);
        EXPECT_EQ(decoder.deadline_ms(), 1030);
        decoder.take_time(1029, keys);
        EXPECT_EQ(keys.count, 0);
        decoder.take_time(1030, keys);
        ASSERT_EQ(keys.count, 1);
        EXPECT_EQ(codes_of(keys.keys[0]), (std::vector<int>{27}));
    }
    // A sequence split over reads within the time is one key.
    EXPECT_EQ(queue_codes({{"\x1b", 0}, {"[", 12}, {"2", 20}, {"4~", 25}}), (std::vector<int>{0, 134}));
    EXPECT_EQ(queue_codes({{"\x1b", 0}, {"O", 29}, {"P", 40}}), (std::vector<int>{0, 59}));
    // Esc, then a letter later: two keys, not Alt.
    EXPECT_EQ(queue_codes({{"\x1b", 0}, {"p", 30}}), (std::vector<int>{27, 'p'}));
    EXPECT_EQ(queue_codes({{"\x1b", 0}, {"[A", 45}}), (std::vector<int>{27, '[', 'A'}));
    // Esc twice, and Esc O alone (Alt+O) when nothing follows.
    EXPECT_EQ(queue_codes({{"\x1b\x1b", 0}}), (std::vector<int>{27, 27}));
    EXPECT_EQ(queue_codes({{"\x1bO", 0}}), (std::vector<int>{0, 24}));
    // A sequence left unfinished is dropped, and what follows much later counts.
    EXPECT_EQ(queue_codes({{"\x1b[1", 0}, {"A", 500}}), (std::vector<int>{'A'}));
}

TEST(key_decoder, position_report_only_when_asked) {
    key_decoder decoder;
    decoder.expect_position_report();
    decoded_keys keys;
    for (char byte : std::string("\x1b[12;40R\x1b[1;5R")) decoder.take_byte(static_cast<uint8_t>(byte), 0, keys);
    ASSERT_EQ(keys.count, 2);
    EXPECT_EQ(keys.keys[0].type, decoded_key::kind::position_report);
    EXPECT_EQ(keys.keys[0].row, 12);
    EXPECT_EQ(keys.keys[0].column, 40);
    // The next one was not asked for: Ctrl+F3.
    EXPECT_EQ(codes_of(keys.keys[1]), (std::vector<int>{0, 96}));
}

// What reads give while the answers are awaited until until_ms (DA1 the
// last asked, a position report expected too): the codes of the keys, and
// the answers' kinds in the order they came.
struct awaited_result {
    std::vector<int> codes;
    std::vector<decoded_key::kind> answers;
};

awaited_result read_awaiting(const std::vector<chunk>& reads, int64_t until_ms = 3000) {
    key_decoder decoder;
    decoder.expect_position_report();
    decoder.await_answers(decoded_key::kind::device_attributes, until_ms);
    awaited_result result;
    auto take = [&result](const decoded_keys& keys) {
        for (int index = 0; index < keys.count; ++index) {
            const decoded_key& key = keys.keys[index];
            if (key.type == decoded_key::kind::key || key.type == decoded_key::kind::character) {
                for (int code : codes_of(key)) result.codes.push_back(code);
            } else {
                result.answers.push_back(key.type);
            }
        }
    };
    for (const chunk& read : reads) {
        for (char byte : read.bytes) {
            decoded_keys keys;
            decoder.take_byte(static_cast<uint8_t>(byte), read.at_ms, keys);
            take(keys);
        }
    }
    decoded_keys keys;
    decoder.take_time(until_ms + 1000, keys);
    take(keys);
    EXPECT_TRUE(decoder.idle());
    return result;
}

TEST(key_decoder, awaited_answers_are_no_keys_however_late_and_split) {
    using kind = decoded_key::kind;
    const std::string answers = "\x1b_Gi=31;OK\x1b\\\x1b[12;40R\x1b[?62;4c";
    const std::vector<kind> all = {kind::graphics_answer, kind::position_report, kind::device_attributes};
    // Cut anywhere, the parts far apart, keys typed before and after.
    for (size_t cut = 1; cut < answers.size(); ++cut) {
        const awaited_result result = read_awaiting(
            {{"a", 0}, {answers.substr(0, cut), 200}, {answers.substr(cut), 700}, {"b", 800}, {"\x1bp", 900}});
        EXPECT_EQ(result.codes, (std::vector<int>{'a', 'b', 0, 25})) << "cut after " << cut;
        EXPECT_EQ(result.answers, all) << "cut after " << cut;
    }
}

TEST(key_decoder, keys_stay_keys_while_answers_are_awaited) {
    const std::string attributes = "\x1b[?62;4c";
    struct awaited_case {
        const char* name;
        std::vector<chunk> reads;
        std::vector<int> codes;
    };
    const awaited_case cases[] = {
        // Esc waits in case an answer goes on after it, but never becomes
        // Alt with what comes later.
        {"Esc, then a letter later", {{"\x1b", 50}, {"p", 500}}, {27, 'p'}},
        {"Esc, then the answer", {{"\x1b", 50}, {attributes, 500}}, {27}},
        {"Esc and nothing more", {{"\x1b", 50}}, {27}},
        {"Esc, then _ and a letter later", {{"\x1b", 50}, {"_", 500}, {"x", 600}}, {27, '_', 'x'}},
        // Keys at once, as a terminal sends them, are what they always are.
        {"keys at once", {{"\x1bp\x1b_x\x1b[A\x1b[15~\x1bOP", 50}}, {0, 25, 'x', 0, 72, 0, 63, 0, 59}},
        {"a sequence no answer begins with still times out", {{"\x1b[<1", 0}, {"5M", 500}}, {'5', 'M'}},
        // Once DA1 is in, or the time is over, Esc _ is Alt+_ again (which
        // has no code on the PC).
        {"after DA1", {{attributes + "\x1b_Gx", 0}}, {'G', 'x'}},
        {"after the time", {{"\x1b_Gx", 3000}}, {'G', 'x'}},
    };
    for (const awaited_case& test : cases) EXPECT_EQ(read_awaiting(test.reads).codes, test.codes) << test.name;
    // An Esc held to the end of the time resolves then.
    key_decoder decoder;
    decoder.await_answers(decoded_key::kind::device_attributes, 3000);
    decoded_keys keys;
    decoder.take_byte(0x1b, 100, keys);
    EXPECT_EQ(decoder.deadline_ms(), 3000);
    decoder.take_time(2999, keys);
    EXPECT_EQ(keys.count, 0);
    decoder.take_time(3000, keys);
    ASSERT_EQ(keys.count, 1);
    EXPECT_EQ(codes_of(keys.keys[0]), (std::vector<int>{27}));
}

}  // namespace
