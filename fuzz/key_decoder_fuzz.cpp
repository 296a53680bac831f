// Any bytes from a terminal, with any timing: the key decoder must give
// only whole PC keys, no more keys than bytes, never a report or an answer
// it was not asked for, and the same keys whether or not the front end looks
// at the time between bytes; and whatever is pending resolves once time
// passes.
//
// Input: bytes for the decoder, except that 0xFF followed by a byte lets
// that many milliseconds pass. A first byte 0xFE has the terminal's answers
// awaited for two seconds, a position report among them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "platform/front_ends/pc_keys.h"

namespace {

using terminal::decoded_key;
using terminal::decoded_keys;

constexpr uint8_t time_marker = 0xFF;
constexpr uint8_t awaiting_marker = 0xFE;

void check(const decoded_keys& keys, bool awaiting, std::vector<decoded_key>& all) {
    for (int index = 0; index < keys.count; ++index) {
        const decoded_key& key = keys.keys[index];
        const bool answer = key.type != decoded_key::kind::key && key.type != decoded_key::kind::character;
        if (answer && !awaiting) std::abort();
        if (key.type == decoded_key::kind::key && pc_code_for(key.key, key.modifiers).what == pc_code::kind::none)
            std::abort();
        if (key.type == decoded_key::kind::character && key.character < 0x20) std::abort();
        all.push_back(key);
    }
}

// Runs the input; with looking, the front end also calls take_time before each
// byte, as a poll loop does.
std::vector<decoded_key> run(const uint8_t* data, size_t size, bool looking, size_t& bytes_fed) {
    terminal::key_decoder decoder;
    std::vector<decoded_key> all;
    int64_t now_ms = 1000;
    bytes_fed = 0;
    const bool awaiting = size > 0 && data[0] == awaiting_marker;
    if (awaiting) {
        decoder.expect_position_report();
        decoder.await_answers(decoded_key::kind::device_attributes, now_ms + 2000);
    }
    for (size_t at = awaiting ? 1 : 0; at < size; ++at) {
        if (data[at] == time_marker && at + 1 < size) {
            now_ms += data[++at];
            continue;
        }
        decoded_keys keys;
        if (looking) decoder.take_time(now_ms, keys);
        decoder.take_byte(data[at], now_ms, keys);
        ++bytes_fed;
        check(keys, awaiting, all);
        if (!decoder.idle() && decoder.deadline_ms() <= now_ms) std::abort();
    }
    decoded_keys keys;
    decoder.take_time(now_ms + 3000, keys);
    check(keys, awaiting, all);
    if (!decoder.idle()) std::abort();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t bytes_fed = 0;
    const std::vector<decoded_key> keys = run(data, size, false, bytes_fed);
    if (keys.size() > bytes_fed) std::abort();
    size_t again = 0;
    const std::vector<decoded_key> looked = run(data, size, true, again);
    if (looked.size() != keys.size()) std::abort();
    for (size_t index = 0; index < keys.size(); ++index)
        if (looked[index] != keys[index]) std::abort();
    return 0;
}
