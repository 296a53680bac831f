// The choice of pictures: the terminal's answers read from its bytes, the
// choice made from them and the environment, and the asking itself on a
// pseudo-terminal whose other end answers as a scripted terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hosts/front_door.h"
#include "hosts/terminal/graphics_choice.h"
#include "hosts/terminal/start_queries.h"

namespace {

using namespace terminal;

// What the decoder makes of bytes that come at once while the answers are
// awaited (or not), time then running on: the answers, and the keys.
terminal_answers read_all(const std::string& bytes, bool awaiting = true) {
    key_decoder decoder;
    // The decoder is told which answer comes last and how long to watch for it. Without this call
    // the same bytes are read as keys.
    if (awaiting) decoder.await_answers(decoded_key::kind::device_attributes, late_answers_watch_ms);
    terminal_answers answers;
    // note_answer gives false for anything that is not an answer; such keys are kept in the order
    // they came.
    auto take = [&answers](const decoded_keys& keys) {
        for (int index = 0; index < keys.count; ++index)
            if (!note_answer(answers, keys.keys[index])) answers.typed.push_back(keys.keys[index]);
    };
    // Every byte arrives at time 0, so no pause can cut a sequence in two.
    for (char byte : bytes) {
        decoded_keys keys;
        decoder.take_byte(static_cast<uint8_t>(byte), 0, keys);
        take(keys);
    }
    decoded_keys keys;
    // Moving well past the watch makes the decoder give up what it still holds, such as a lone Esc
    // or a sequence cut short.
    decoder.take_time(late_answers_watch_ms + 1000, keys);
    take(keys);
    return answers;
}

// The keys those bytes are where no answer is awaited.
std::vector<decoded_key> keys_of(const std::string& bytes) { return read_all(bytes, false).typed; }

// The keys expected in other are written as bytes and run through the same decoder with nothing
// awaited. The test therefore demands that taking the answers out leaves exactly the keys that
// would have come without them.
TEST(graphics_answers, answers_are_read_and_other_bytes_kept) {
    struct answer_case {
        const char* name;
        std::string bytes;
        bool attributes, sixel, kitty;
        std::string other;
    };
    // In a device attributes answer the first number is the terminal's class and 4 among the later
    // ones means sixel: "?62;4c" has it, "?4;6c" has not. A kitty answer counts only if it says
    // OK, yet an error is still taken out of the keys.
    const answer_case cases[] = {
        {"vt340", "\x1b[?63;1;2;4;6;9;15;22c", true, true, false, ""},
        {"xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", true, false, false, ""},
        {"class 4 is no sixel", "\x1b[?4;6c", true, false, false, ""},
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true, ""},
        {"kitty's error", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c", true, true, false, ""},
        {"an APC ended by BEL", "\x1b_Gi=31;OK\a\x1b[?1;2c", true, false, true, ""},
        {"no answer", "", false, false, false, ""},
        {"keys typed around them", "a\x1b[A\x1b[?62;4cb", true, true, false, "a\x1b[Ab"},
        {"a lone Esc left at the end", "\x1b[?62c\x1b", true, false, false, "\x1b"},
        {"Esc twice, then an answer", "\x1b\x1b[?62;4c", true, true, false, "\x1b"},
        {"Alt+x", "\x1bx", false, false, false, "\x1bx"},
        {"a key cut short", "\x1b[1", false, false, false, "\x1b[1"},
    };
    for (const answer_case& test : cases) {
        const terminal_answers read = read_all(test.bytes);
        EXPECT_EQ(read.graphics.attributes, test.attributes) << test.name;
        EXPECT_EQ(read.graphics.sixel, test.sixel) << test.name;
        EXPECT_EQ(read.graphics.kitty, test.kitty) << test.name;
        EXPECT_EQ(read.typed, keys_of(test.other)) << test.name;
    }
    // xterm lists more than a key's sequence may hold.
    EXPECT_TRUE(read_all("\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;4c").graphics.sixel);
}

TEST(graphics_answers, late_answers_are_taken_out_of_the_keys) {
    const std::string kitty = "\x1b_Gi=31;OK\x1b\\";
    // The first kitty answer comes before the device attributes and is swallowed. The second has
    // the same bytes but comes after them, so it has to turn up among the keys behind x, y and z.
    const terminal_answers read = read_all("x" + kitty + "y\x1b[?62;4cz" + kitty);
    // After DA1 every answer is in: what follows is the keys' own.
    EXPECT_TRUE(read.graphics.kitty);
    EXPECT_EQ(read.typed, keys_of("xyz" + kitty)) << "once the answers are in, nothing is taken";
    EXPECT_NE(keys_of(kitty), keys_of("")) << "Esc _ is Alt+_ when no answer is awaited";
}

TEST(graphics_choice, the_answer_wins_the_environment_hints_and_the_variable_forces) {
    const environment_graphics plain{false, false, colour_depth::indexed_256, "xterm-256color"};
    const environment_graphics kitty_term{true, false, colour_depth::direct, "xterm-kitty"};
    // none means that nothing came back, neither that the terminal answered but named no pixel
    // graphics. Only none lets the environment's hint decide; after neither, a TERM of xterm-kitty
    // still ends in texts.
    const graphics_answers none{}, neither{true, false, false}, sixel{true, true, false}, kitty{true, false, true},
        both{true, true, true};
    struct choice_case {
        const char* name;
        environment_graphics environment;
        const char* forced;
        graphics_query asked;
        graphics_answers answers;
        picture_kind kind;
        // A part of the explanation that tells which rule decided, since different rules can pick
        // the same kind: kitty may come from an answer or from the environment.
        const char* why_part;
    };
    const auto ask = graphics_query::kitty_and_attributes;
    // A known forced kind beats everything, as "symbols" does over a kitty answer. Next come the
    // answers, kitty before sixel, and last the environment. The unknown "pixels" is passed over,
    // so the sixel answer decides there, but the explanation still mentions it.
    const choice_case cases[] = {
        {"sixel answered", plain, nullptr, ask, sixel, picture_kind::sixel, "sixel among its device attributes"},
        {"kitty answered", plain, nullptr, ask, kitty, picture_kind::kitty, "answered the kitty graphics query"},
        {"kitty before sixel", plain, nullptr, ask, both, picture_kind::kitty, "kitty"},
        {"neither", plain, nullptr, ask, neither, picture_kind::texts, "neither sixel nor kitty"},
        {"TERM says kitty, the terminal not", kitty_term, nullptr, ask, neither, picture_kind::texts, "neither"},
        {"in tmux, its answer", kitty_term, nullptr, graphics_query::attributes, neither, picture_kind::texts,
         "tmux or screen answered"},
        {"no answer: the environment", kitty_term, nullptr, ask, none, picture_kind::kitty,
         "did not answer within 100 ms; the environment (TERM=xterm-kitty) has kitty graphics"},
        {"no answer, no hint", plain, nullptr, ask, none, picture_kind::texts, "has no pixel graphics"},
        {"not asked over a pipe", kitty_term, nullptr, graphics_query::none, none, picture_kind::kitty,
         "not a terminal"},
        {"forced sixel", plain, "sixel", ask, none, picture_kind::sixel, "KALVENDROME_GRAPHICS=sixel forces it"},
        {"forced symbols", kitty_term, "symbols", ask, kitty, picture_kind::symbols, "forces"},
        {"an unknown kind is no force", plain, "pixels", ask, sixel, picture_kind::sixel, "is not a kind"},
    };
    for (const choice_case& test : cases) {
        const picture_choice choice = decide_picture(test.environment, test.forced, test.asked, test.answers);
        EXPECT_EQ(choice.kind, test.kind) << test.name;
        // The colour depth comes from the environment whichever rule picks the kind.
        EXPECT_EQ(choice.depth, test.environment.depth) << test.name;
        EXPECT_NE(choice.why.find(test.why_part), std::string::npos) << test.name << ": " << choice.why;
    }
    EXPECT_FALSE(forces_kind(nullptr));
    EXPECT_FALSE(forces_kind("pixels"));
    EXPECT_TRUE(forces_kind("texts"));
    EXPECT_TRUE(forces_kind("lines")) << "the lines show no picture: nothing to ask";
    // The front door refuses every other value: each it lets through forces.
    for (const char* const* name = graphics_kind_names; *name != nullptr; ++name)
        EXPECT_TRUE(forces_kind(*name)) << *name;
}

// The kitty query is an APC string, so it is left out when the last argument is true or TERM
// starts with screen or tmux; the attributes are still asked for. A missing TERM does not stop a
// terminal from being asked everything.
TEST(graphics_choice, only_a_terminal_is_asked_and_multiplexers_without_apc) {
    EXPECT_EQ(query_for(false, "xterm", false), graphics_query::none);
    EXPECT_EQ(query_for(true, "xterm", false), graphics_query::kitty_and_attributes);
    EXPECT_EQ(query_for(true, nullptr, false), graphics_query::kitty_and_attributes);
    EXPECT_EQ(query_for(true, "xterm-256color", true), graphics_query::attributes);
    EXPECT_EQ(query_for(true, "screen.xterm-256color", false), graphics_query::attributes);
    EXPECT_EQ(query_for(true, "tmux-256color", false), graphics_query::attributes);
}

// A pseudo-terminal whose other end reads the query and answers it.
struct scripted_terminal {
    // Both descriptors start at -1, so if openpty fails the destructor's close calls merely return
    // an error.
    int program_side = -1;
    int terminal_side = -1;
    scripted_terminal() {
        EXPECT_EQ(openpty(&terminal_side, &program_side, nullptr, nullptr, nullptr), 0);
        termios settings{};
        tcgetattr(program_side, &settings);
        // In raw mode the line discipline neither echoes the answers back to the terminal's side
        // nor holds them until a newline, which none of them contains.
        cfmakeraw(&settings);
        tcsetattr(program_side, TCSANOW, &settings);
    }
    ~scripted_terminal() {
        close(program_side);
        close(terminal_side);
    }
    // Reads the query; answers with answer once it has all of it (nothing
    // when answer is null). Gives the query read.
    std::string answer_query(const char* answer, size_t query_length) const {
        std::string query;
        char bytes[256];
        // One read may bring only part of the query, so reading goes on until query_length bytes
        // are in. The program must send at least that many, or this read keeps waiting while the
        // other end is open.
        while (query.size() < query_length) {
            const ssize_t got = read(terminal_side, bytes, sizeof bytes);
            if (got <= 0) break;
            query.append(bytes, static_cast<size_t>(got));
        }
        if (answer != nullptr) {
            EXPECT_EQ(write(terminal_side, answer, std::strlen(answer)), ssize_t(std::strlen(answer)));
        }
        return query;
    }
};

// The terminal answers only once it has every query: had the program
// waited for some answers before asking the rest, it would get none.
TEST(graphics_choice, a_scripted_terminal_is_asked_and_answers) {
    struct terminal_case {
        const char* name;
        const char* answer;  // null: no answer at all
        bool attributes, sixel, kitty;
        int row;
    };
    // Each answer ends with the device attributes, the last one awaited. The row comes from the
    // cursor report: "\x1b[5;9R" gives 5, and with no report it stays -1.
    const terminal_case cases[] = {
        {"sixel", "\x1b[5;9R\x1b[?63;1;2;4;6;9;15;22c", true, true, false, 5},
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[7;1R\x1b[?62;22c", true, false, true, 7},
        {"neither", "\x1b[1;1R\x1b[?64;1;2;6;9;15;22c", true, false, false, 1},
        {"no answer", nullptr, false, false, false, -1},
    };
    for (const terminal_case& test : cases) {
        start_queries queries = start_queries_for(graphics_query::kitty_and_attributes, true);
        // Time enough for a busy machine where the answer comes; the
        // answer ends the wait.
        if (test.answer != nullptr) queries.wait_ms = 60 * 1000;
        scripted_terminal terminal;
        std::string query;
        // The terminal needs a thread of its own because ask_terminal waits for answers: on a
        // single thread, nobody would read the query and reply.
        std::thread answering([&] { query = terminal.answer_query(test.answer, queries.bytes.size()); });
        key_decoder decoder;
        terminal_answers answers;
        ask_terminal(terminal.program_side, queries, decoder, answers);
        // The thread writes query by reference, so it has to be joined before query is compared
        // and before terminal closes its descriptors.
        answering.join();
        EXPECT_EQ(query, queries.bytes) << test.name;
        EXPECT_EQ(answers.graphics.attributes, test.attributes) << test.name;
        EXPECT_EQ(answers.graphics.sixel, test.sixel) << test.name;
        EXPECT_EQ(answers.graphics.kitty, test.kitty) << test.name;
        EXPECT_EQ(answers.position_row, test.row) << test.name;
    }
}

TEST(start_queries, everything_is_asked_at_once_and_waited_for_once) {
    using kind = decoded_key::kind;
    struct plan_case {
        graphics_query graphics;
        bool position;
        std::string bytes;
        // The answer that ends the wait. It is the device attributes wherever they are asked for,
        // and the position report only when that is the sole question.
        kind last;
    };
    // In the order the terminal answers; DA1, where asked, last.
    const plan_case plans[] = {
        {graphics_query::kitty_and_attributes, true, std::string(kitty_query) + position_query + attributes_query,
         kind::device_attributes},
        {graphics_query::kitty_and_attributes, false, std::string(kitty_query) + attributes_query,
         kind::device_attributes},
        {graphics_query::attributes, true, std::string(position_query) + attributes_query, kind::device_attributes},
        {graphics_query::none, true, position_query, kind::position_report},
    };
    for (const plan_case& plan : plans) {
        const start_queries queries = start_queries_for(plan.graphics, plan.position);
        EXPECT_EQ(queries.bytes, plan.bytes);
        EXPECT_EQ(queries.last, plan.last);
        EXPECT_EQ(queries.wait_ms, 100);
    }
    EXPECT_EQ(start_queries_for(graphics_query::none, false).bytes, "");
    // With nothing asked the wait is over at once, at 0 ms elapsed.
    EXPECT_TRUE(start_wait_over(start_queries_for(graphics_query::none, false), {}, 1000, 1000)) << "nothing asked";

    // One wait of 100 ms from asking, whatever came meanwhile, ended early
    // only by the last answer.
    const start_queries all = start_queries_for(graphics_query::kitty_and_attributes, true);
    terminal_answers answers;
    // Asked at 1000, the wait still runs at 1099, after 99 ms, and is over at 1100, when exactly
    // 100 ms have passed.
    EXPECT_FALSE(start_wait_over(all, answers, 1000, 1099));
    EXPECT_TRUE(start_wait_over(all, answers, 1000, 1100));
    // Two of the three answers are noted here. They neither end the wait nor lengthen it: the
    // limits at 1099 and 1100 stay as they were.
    note_answer(answers, {kind::graphics_answer});
    note_answer(answers, {kind::position_report, pc_key::none, 0, 0, 3, 1});
    EXPECT_FALSE(start_wait_over(all, answers, 1000, 1099)) << "the position is not the last answer";
    EXPECT_TRUE(start_wait_over(all, answers, 1000, 1100));
    note_answer(answers, {kind::device_attributes});
    // With the device attributes in, the wait ends after 1 ms instead of 100.
    EXPECT_TRUE(start_wait_over(all, answers, 1000, 1001));
    terminal_answers position_only;
    const start_queries position = start_queries_for(graphics_query::none, true);
    EXPECT_FALSE(start_wait_over(position, position_only, 1000, 1050));
    // Here the position is the only question, so the same kind of report that left the wait
    // running above now ends it, 50 ms in.
    note_answer(position_only, {kind::position_report, pc_key::none, 0, 0, 3, 1});
    EXPECT_TRUE(start_wait_over(position, position_only, 1000, 1050));
}

}  // namespace
