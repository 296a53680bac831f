// The hall's messages as a board writes them and the recorder reads them,
// and the board's options as the front door reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hall/hall_messages_in.h"
#include "hall/json_in.h"
#include "hosts/front_door.h"
#include "hosts/hall/board_messages.h"

namespace {

// Puts a program name in front, because the reader takes argc and argv and skips the first entry.
// The pointers in argv borrow the strings in arguments, which outlive the call. The reach defaults
// to mqtt, so a case names it just when it stands for a browser.
program_command_line read(const std::vector<std::string>& arguments, hall_reach reach = hall_reach::mqtt) {
    std::vector<const char*> argv = {"kalvendrome"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return read_program_command_line(static_cast<int>(argv.size()), argv.data(), reach);
}

// Each row pairs a command line with the exact message it must give. The board numbers 0 and 10000
// sit just outside the range and 9999 is its last number; likewise port 0 lies one below the
// lowest port.
TEST(hall_options, are_read_apart_from_the_program_and_refused_when_malformed) {
    struct {
        std::vector<std::string> arguments;
        const char* message;  // "" when taken
    } const cases[] = {
        {{"--hall=mqtt://127.0.0.1/h1", "--board=7", "s"}, ""},
        {{"--hall=mqtts://[::1]:8884/main-hall", "--board=9999", "--names=Ann Lee,Bo Park", "--hall-user=7"}, ""},
        {{"--hall=mqtt://127.0.0.1/h1"}, "--hall needs the board's number: --board=N"},
        {{"--board=3"}, "--board, --names, --hall-user and --hall-keepalive go with --hall"},
        {{"--hall=mqtt://127.0.0.1/h1", "--board=0"}, "--board takes the board's number, 1 to 9999"},
        {{"--hall=mqtt://127.0.0.1/h1", "--board=10000"}, "--board takes the board's number, 1 to 9999"},
        {{"--hall=mqtt://127.0.0.1/h1", "--board=3", "--names=OnlyOne"},
         "--names takes two names joined by a comma: --names=\"WHITE,BLACK\""},
        {{"--hall=mqtt://127.0.0.1/h1", "--board=3", "--hall-password=x"},
         "the hall's password is never given on the command line: set KALVENDROME_HALL_PASSWORD"},
        {{"--hall=mqtt://127.0.0.1/h1", "--board=3", "--hall-keepalive=1"}, "--hall-keepalive takes seconds, 5 to 600"},
        {{"--hall=http://127.0.0.1/h1", "--board=3"},
         "--hall=http://127.0.0.1/h1: the address begins with mqtt:// or mqtts://"},
        {{"--hall=mqtt://127.0.0.1:0/h1", "--board=3"},
         "--hall=mqtt://127.0.0.1:0/h1: the port is a number from 1 to 65535"},
        {{"--hall=mqtt://127.0.0.1/", "--board=3"},
         "--hall=mqtt://127.0.0.1/: the hall's name follows the host: 1 to 48 letters, digits, - or _ "
         "(mqtt://HOST/HALL)"},
        {{"--hall=mqtt://127.0.0.1/a/b", "--board=3"},
         "--hall=mqtt://127.0.0.1/a/b: the hall's name follows the host: 1 to 48 letters, digits, - or _ "
         "(mqtt://HOST/HALL)"},
        // After "--" nothing is an option: the program's own rules decide.
        {{"--", "--board=3"}, ""},
    };
    for (const auto& c : cases) {
        const program_command_line command = read(c.arguments);
        // The first argument labels a failure, so a row needs at least one argument.
        EXPECT_STREQ(command.message, c.message) << c.arguments[0];
        // Ties the mode to the message in both directions: a refusal without a message fails here,
        // and so does a message on a command line that was taken.
        EXPECT_EQ(command.mode == command_line_mode::refused, c.message[0] != '\0') << c.arguments[0];
    }
    // Picks the row by its index, so a row put in front of it would break the checks below.
    const program_command_line board = read(cases[1].arguments);
    EXPECT_TRUE(board.hall.address.tls);
    // The brackets around an IPv6 host belong to the address as typed and are gone from the host:
    // "[::1]:8884" gives "::1" and 8884.
    EXPECT_STREQ(board.hall.address.host, "::1");
    EXPECT_EQ(board.hall.address.port, 8884);
    EXPECT_STREQ(board.hall.address.hall, "main-hall");
    EXPECT_EQ(board.hall.board, 9999);
    // "Ann Lee,Bo Park" is split at the comma, and the space inside a name stays.
    EXPECT_STREQ(board.hall.names[1], "Bo Park");
    // The "s" that follows the hall's options still reaches the program's own options, so the two
    // kinds can stand on one command line.
    EXPECT_EQ(read(cases[0].arguments).options.word_game, 1);
    EXPECT_EQ(read(cases[0].arguments).hall.address.port, 1883);

    program_command_line in_browser = read(cases[0].arguments, hall_reach::websockets);
    EXPECT_EQ(in_browser.exit_code, exit_bad_command_line);
}

// The browser's page reaches the broker over its WebSockets, and nothing
// else does.
TEST(hall_options, a_browser_takes_a_websockets_address_and_only_it) {
    struct {
        const char* address;
        hall_reach reach;
        const char* message;  // "" when taken
        const char* written;  // the broker's address as written back
    } const cases[] = {
        {"ws://127.0.0.1:9001/h1", hall_reach::websockets, "", "ws://127.0.0.1:9001"},
        {"wss://hall.example/h1", hall_reach::websockets, "", "wss://hall.example:443"},
        {"ws://[::1]/h1", hall_reach::websockets, "", "ws://[::1]:80"},
        {"mqtt://127.0.0.1/h1", hall_reach::websockets,
         "--hall=mqtt://127.0.0.1/h1: a browser reaches the hall's broker over its WebSockets: the address begins "
         "with ws:// or wss://",
         ""},
        {"ws://127.0.0.1:9001/", hall_reach::websockets,
         "--hall=ws://127.0.0.1:9001/: the hall's name follows the host: 1 to 48 letters, digits, - or _ "
         "(ws://HOST:PORT/HALL)",
         ""},
        {"ws://127.0.0.1:9001/h1", hall_reach::mqtt,
         "--hall=ws://127.0.0.1:9001/h1: the address begins with mqtt:// or mqtts://", ""},
    };
    for (const auto& c : cases) {
        // The board's number is added to every row, so that a refusal can come from the address
        // alone.
        const program_command_line command = read({std::string("--hall=") + c.address, "--board=4"}, c.reach);
        EXPECT_STREQ(command.message, c.message) << c.address;
        // A refused row has no address to write back, and its last column is empty.
        if (c.message[0] != '\0') continue;
        char written[300];
        format_broker_address(command.hall.address, written, sizeof written);
        EXPECT_STREQ(written, c.written);
        EXPECT_TRUE(command.hall.address.websocket);
        EXPECT_STREQ(command.hall.address.hall, "h1");
    }
}

// The identity the writing tests share. Its hall "h1" and board 7 must agree with what those tests
// pass to the readers, or the messages come back as not_its_board.
board_identity who() {
    board_identity identity;
    identity.hall = "h1";
    identity.board = 7;
    // The quotation marks inside the name make the writer escape it and the reader undo that.
    identity.names[0] = "Ann \"the\" Lee";
    identity.names[1] = "Bo Park";
    identity.source = "host:1:abc";
    return identity;
}

// What a board writes, the recorder reads back: the record's columns in
// their order, a whole number as a number, an empty column as a text.
TEST(hall_messages, a_turn_goes_from_the_board_to_the_recorder_as_the_record_has_it) {
    // The column names and the values are two comma lists matched by position. The values end in a
    // comma, so the sixth, game_began, is empty.
    const std::string message =
        turn_message(who(), "2026-03-01T14:05:09Z", 3, "move,player,seconds_used,seconds_left,ended_by,game_began",
                     "2,Black,-1,5418,key,");
    turn_in turn;
    // ASSERT rather than EXPECT: after a failed read the fields below would say nothing useful.
    ASSERT_EQ(read_turn(message, "h1", 7, turn), ignore_reason::none) << message;
    // The game is known by the time text given to turn_message, and the sequence is the number
    // after it.
    EXPECT_EQ(turn.game, "2026-03-01T14:05:09Z");
    EXPECT_EQ(turn.sequence, 3);
    EXPECT_EQ(turn.move, 2);
    EXPECT_EQ(turn.player, "Black");
    EXPECT_EQ(turn.white_name, "Ann \"the\" Lee");
    EXPECT_EQ(turn.source, "host:1:abc");
    // Compared as text, so the order of the columns counts too. The -1 stays a signed number,
    // while the empty last value becomes "" and is not left out.
    EXPECT_EQ(turn.columns_json,
              "{\"move\":2,\"player\":\"Black\",\"seconds_used\":-1,\"seconds_left\":5418,\"ended_by\":\"key\","
              "\"game_began\":\"\"}");
    // The message is unchanged and one expectation at a time is wrong, first the hall and then the
    // board, so each is shown to be checked by itself.
    EXPECT_EQ(read_turn(message, "h2", 7, turn), ignore_reason::not_its_board);
    EXPECT_EQ(read_turn(message, "h1", 8, turn), ignore_reason::not_its_board);
}

TEST(hall_messages, what_the_recorder_cannot_take_is_ignored_with_its_reason) {
    // The members shared by most rows, without braces. Each row adds its own, which lets the
    // second row leave out the closing one.
    const std::string base = R"("hall":"h1","board":7,"source":"s")";
    // Malformed covers text that does not parse: an unclosed object, something after its end, half
    // of a surrogate pair, or 200 nested arrays even though their brackets balance. Wrong type
    // covers sound JSON with an unfit value, such as a sequence of 0, 1.5 or "1". The member "x"
    // is not refused for its name: the row with 5000 letters fails for its size.
    struct {
        std::string payload;
        ignore_reason reason;
    } const cases[] = {
        {"{" + base + R"(,"game":"g","sequence":1,"move":1})", ignore_reason::none},
        {"{" + base + R"(,"game":"g","sequence":1,"move":1)", ignore_reason::malformed},
        {"not json", ignore_reason::malformed},
        {"{" + base + R"(,"game":"g","sequence":1}  x)", ignore_reason::malformed},
        {"{" + base + R"(,"game":"g\ud800","sequence":1})", ignore_reason::malformed},
        {"{" + base + R"(,"game":"g","sequence":"1"})", ignore_reason::wrong_type},
        {"{" + base + R"(,"game":"g","sequence":0})", ignore_reason::wrong_type},
        {"{" + base + R"(,"game":"g","sequence":1.5})", ignore_reason::wrong_type},
        {"{" + base + R"(,"game":7,"sequence":1})", ignore_reason::wrong_type},
        {"{" + base + R"(,"game":"g","sequence":1,"move":[1]})", ignore_reason::wrong_type},
        {"{" + base + R"(,"game":"g","sequence":1,"move":"one"})", ignore_reason::wrong_type},
        {R"({"hall":"h1","board":"7","source":"s","game":"g","sequence":1})", ignore_reason::wrong_type},
        {"{" + base + R"(,"game":"g","sequence":1,"x":")" + std::string(5000, 'a') + "\"}", ignore_reason::too_large},
        {"{" + base + R"(,"game":"g","sequence":1,"x":)" + std::string(200, '[') + std::string(200, ']') + "}",
         ignore_reason::malformed},
    };
    for (const auto& c : cases) {
        // A fresh turn for each row, so nothing read from an earlier payload can linger.
        turn_in turn;
        // The payload is cut to 80 characters in a failure's text, as one row is over 5000 long.
        EXPECT_EQ(read_turn(c.payload, "h1", 7, turn), c.reason) << c.payload.substr(0, 80);
    }
    // Starts as false, so the check for true proves that read_online wrote it.
    bool online = false;
    EXPECT_EQ(read_online("true", online), ignore_reason::none);
    EXPECT_TRUE(online);
    EXPECT_EQ(read_online("yes", online), ignore_reason::malformed);
}

TEST(hall_messages, a_topic_is_a_boards_or_counted_as_foreign) {
    // A topic of the right shape with a bad number is board_out_of_range: 0, 10000, "07" with its
    // leading zero, and a word. A different hall, ending or shape is foreign_topic. Both kinds of
    // refusal leave the kind foreign and the board 0.
    struct {
        const char* topic;
        ignore_reason reason;
        topic_kind kind;
        int board;
    } const cases[] = {
        {"kalvendrome/h1/board/7/turns", ignore_reason::none, topic_kind::turns, 7},
        {"kalvendrome/h1/board/9999/state", ignore_reason::none, topic_kind::state, 9999},
        {"kalvendrome/h1/board/1/online", ignore_reason::none, topic_kind::online, 1},
        {"kalvendrome/h1/board/0/turns", ignore_reason::board_out_of_range, topic_kind::foreign, 0},
        {"kalvendrome/h1/board/10000/turns", ignore_reason::board_out_of_range, topic_kind::foreign, 0},
        {"kalvendrome/h1/board/07/turns", ignore_reason::board_out_of_range, topic_kind::foreign, 0},
        {"kalvendrome/h1/board/recorder/turns", ignore_reason::board_out_of_range, topic_kind::foreign, 0},
        {"kalvendrome/h1/board/7/moves", ignore_reason::foreign_topic, topic_kind::foreign, 0},
        {"kalvendrome/h1/screen", ignore_reason::foreign_topic, topic_kind::foreign, 0},
        {"kalvendrome/h2/board/7/turns", ignore_reason::foreign_topic, topic_kind::foreign, 0},
    };
    for (const auto& c : cases) {
        ignore_reason reason = ignore_reason::none;
        const hall_topic topic = read_hall_topic(c.topic, "h1", reason);
        EXPECT_EQ(reason, c.reason) << c.topic;
        EXPECT_EQ(topic.kind, c.kind) << c.topic;
        EXPECT_EQ(topic.board, c.board) << c.topic;
    }
}

// The state a board shows: its running clock's seconds alone are no news.
TEST(hall_messages, the_running_clocks_ticks_are_no_change_and_anything_else_is) {
    // White is on turn with the clock running, so seconds[0], White's, may change unnoticed while
    // seconds[1] may not.
    board_view before{};
    before.phase = board_phase::play;
    before.turn = side_white;
    before.running = true;
    before.move = 12;
    before.shown[0] = before.shown[1] = true;
    before.seconds[0] = 300;
    before.seconds[1] = 200;
    // One second passes on the running clock, 300 to 299, and nothing else changes.
    board_view ticked = before;
    ticked.seconds[0] = 299;
    EXPECT_FALSE(differs_beyond_running_time(before, ticked));
    // The waiting side's clock goes from 200 to 230, which running time cannot explain, so it
    // counts as a change.
    board_view waiting_changed = before;
    waiting_changed.seconds[1] = 230;
    EXPECT_TRUE(differs_beyond_running_time(before, waiting_changed));
    // Built on the ticked view, so the pause must be noticed even beside a tick that is ignored.
    board_view paused = ticked;
    paused.running = false;
    paused.paused = true;
    EXPECT_TRUE(differs_beyond_running_time(before, paused));

    const std::string state = state_message(who(), game_settings{}, before, "", 1500, 1700000000000);
    json_object object;
    // The lookups below dereference what find returns, so the test stops here if the object was
    // not read.
    ASSERT_TRUE(read_json_object(state, object)) << state;
    EXPECT_EQ(object.find("game")->kind, json_kind::null);
    EXPECT_EQ(object.find("turn")->text, "white");
    // A nested object is kept as its JSON text, so this compares the order of its members and the
    // escaped quotes as well. The 300 comes from seconds[0].
    EXPECT_EQ(object.find("white")->text,
              R"({"name":"Ann \"the\" Lee","seconds":300,"overtime_seconds":0,"penalty":0})");
    state_in read_back;
    // Closes the loop: the text state_message wrote is taken by read_state for the same hall and
    // board.
    EXPECT_EQ(read_state(state, "h1", 7, read_back), ignore_reason::none);
    EXPECT_EQ(read_back.source, "host:1:abc");
}

}  // namespace
