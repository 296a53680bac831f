// How many keys typed ahead the queue keeps: the PC's 15 on the real front
// ends, an extended key counting once; what the front end asks for elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "platform/front_ends/host.h"
#include "platform/program/services.h"

namespace {

class roomy_host : public fake_host {
public:
    uint16_t key_queue_keys() override { return key_queue::capacity; }
};

// Types: 'k' a key, 'x' an extended key, 'r' reads one code. Gives the
// codes read, then those still queued, as k/x letters per code: "k" for a
// key's code, "0" and "x" for an extended key's two.
std::string type_and_read(host& front_end, const std::string& actions) {
    reset_platform();
    install_host(&front_end);
    std::string read;
    auto letter = [](uint8_t code) { return code == 'k' ? "k" : code == 0 ? "0" : "x"; };
    for (char action : actions) {
        if (action == 'k') push_key('k');
        if (action == 'x') push_extended_key('x');
        if (action == 'r') read += letter(read_key());
    }
    read += "|";
    while (pc().keys.count > 0) read += letter(read_key());
    install_host(nullptr);
    return read;
}

std::string times(int count, const std::string& text) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

TEST(key_queue, holds_what_the_host_asks_and_drops_the_rest) {
    struct queue_case {
        std::string actions;
        bool roomy;
        std::string expected;
    };
    const queue_case cases[] = {
        {times(20, "k"), false, "|" + times(15, "k")},
        // An extended key takes one place, with both its codes.
        {times(20, "x"), false, "|" + times(15, "0x")},
        {times(14, "k") + "xxk", false, "|" + times(14, "k") + "0x"},
        // Read keys make room again; half an extended key read still holds its place.
        {times(15, "k") + "rrkkk", false, "kk|" + times(15, "k")},
        {"x" + times(14, "k") + "rkrk", false, "0x|" + times(15, "k")},
        // A front end that asks for more, as the simulator does: 256 codes.
        {times(300, "k"), true, "|" + times(256, "k")},
        {times(200, "x") + "k", true, "|" + times(128, "0x")},
    };
    for (const queue_case& c : cases) {
        fake_host pc_like;
        roomy_host roomy;
        EXPECT_EQ(type_and_read(c.roomy ? static_cast<host&>(roomy) : pc_like, c.actions), c.expected) << c.actions;
    }
}

// A front end hands over keys and typed characters; the PC's codes come
// from its table, and what has none is queued as nothing, so a browser can
// keep that key for itself.
TEST(key_queue, keys_and_characters_queue_their_pc_codes) {
    reset_platform();
    fake_host front_end;
    install_host(&front_end);
    EXPECT_TRUE(push_pc_key(pc_key::f1, pc_shift));
    EXPECT_TRUE(push_pc_key(pc_key::a, pc_ctrl));
    EXPECT_TRUE(push_typed_character(U'\u00e9'));
    EXPECT_FALSE(push_pc_key(pc_key::digit_5, pc_ctrl));
    EXPECT_FALSE(push_pc_key(pc_key::none, 0));
    EXPECT_FALSE(push_typed_character(U'\u20ac'));
    EXPECT_FALSE(push_typed_character(U'\x01'));
    std::vector<int> codes;
    while (pc().keys.count > 0) codes.push_back(read_key());
    EXPECT_EQ(codes, (std::vector<int>{0, 84, 1, 130}));
    install_host(nullptr);
}

}  // namespace
