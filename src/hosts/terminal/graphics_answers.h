// What a terminal answers when asked which pictures it can show: the kitty
// graphics query, then the primary device attributes (DA1), which every
// terminal answers, so that its answer marks the end of the answers.
// Pure: bytes in, answers and the other bytes (keys typed meanwhile) out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace terminal {

// A one-pixel image that is only checked (a=q), never shown, and DA1.
inline constexpr char kitty_and_attributes_query[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// tmux and screen take an APC string for a title: there DA1 alone.
inline constexpr char attributes_query[] = "\x1b[c";

struct graphics_answers {
    bool attributes = false;  // the DA1 answer came: every answer is in
    bool sixel = false;       // attribute 4 among them
    bool kitty = false;       // the kitty query was answered OK
};

class answer_reader {
public:
    void take(uint8_t byte);
    // The wait is over: a sequence begun and not finished is no answer.
    void finish();
    bool done() const { return answers_.attributes; }
    const graphics_answers& answers() const { return answers_; }
    // Everything that was no answer, in the order it came.
    const std::string& other_bytes() const { return other_; }

private:
    enum class state : uint8_t { ground, escape, csi, apc, apc_escape };
    void end_csi(uint8_t final_byte);
    void end_apc();

    static constexpr size_t longest_sequence = 256;
    state state_ = state::ground;
    std::string sequence_;  // the bytes of the sequence being read
    std::string other_;
    graphics_answers answers_;
};

// An answer that comes after the wait would reach the key decoder as keys:
// the APC strings (the kitty answer) in a chunk the terminal sent are taken
// out of it, and a DA1 answer too, which ends the watch (waiting false).
// Gives the new length. An APC string ends with the chunk at the latest, so
// keys typed after an Alt+_ still count.
size_t drop_late_answers(uint8_t* bytes, size_t length, bool& waiting);

}  // namespace terminal
