// Terminal bytes to the keys of a PC keyboard and typed characters (the
// platform gives their codes), and to the terminal's answers to what it was
// asked, which come among the keys. Pure: the bytes come one at a time with
// the time they arrived, and time passing is told explicitly, so the same
// input always gives the same keys.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/front_ends/pc_keys.h"
#include "platform/front_ends/utf8.h"

namespace terminal {

struct decoded_key {
    enum class kind : uint8_t {
        key,        // a key of the PC's keyboard with modifiers: Enter, Ctrl with a letter ...
        character,  // a character typed
        // The terminal's answers, never keys.
        position_report,    // to a cursor position query
        device_attributes,  // to DA1 (primary device attributes)
        graphics_answer,    // an APC string: the kitty graphics query's answer
    };
    kind type;
    pc_key key = pc_key::none;  // key only
    uint8_t modifiers = 0;      // key only: pc_shift, pc_ctrl, pc_alt
    char32_t character = 0;     // character only
    uint16_t row = 0;           // position_report only, 1-based
    uint16_t column = 0;        // position_report only, 1-based
    bool sixel = false;         // device_attributes only: attribute 4 among them
    bool kitty_ok = false;      // graphics_answer only: the query's image was found fine
    friend bool operator==(const decoded_key&, const decoded_key&) = default;
};

// The keys one step of the decoder completes (a step completes at most two:
// an Esc that timed out and the byte after it).
struct decoded_keys {
    static constexpr int capacity = 4;
    decoded_key keys[capacity];
    int count = 0;
    void add(decoded_key key) {
        if (count < capacity) keys[count++] = key;
    }
};

struct key_decoder_timing {
    // A lone Esc and Esc starting a sequence differ only in timing.
    int64_t lone_escape_ms = 30;
    // A sequence left unfinished this long is broken and dropped.
    int64_t unfinished_sequence_ms = 100;
};

class key_decoder {
public:
    explicit key_decoder(key_decoder_timing timing = {}) : timing_(timing) {}

    // One byte that arrived at now_ms; what is pending and already timed out
    // by now_ms resolves first.
    void take_byte(uint8_t byte, int64_t now_ms, decoded_keys& out);

    // Resolves what is pending once now_ms reaches deadline_ms().
    void take_time(int64_t now_ms, decoded_keys& out);

    // When the pending input resolves by itself; the maximum when idle.
    int64_t deadline_ms() const;

    bool idle() const { return state_ == state::ground; }

    // The next CSI row;column R is the answer to a query, not a key (the
    // same bytes are F3 with modifiers otherwise).
    void expect_position_report() { position_report_expected_ = true; }

    // The terminal has been asked, last for an answer of the kind last (it
    // answers in order: that one comes after the others). Until it comes,
    // or until until_ms, answers are no keys however late and split they
    // come: Esc _ G begins the kitty graphics answer (not Alt+_), and Esc or
    // the start of a possible answer waits for the rest up to until_ms.
    // Esc followed later by anything but [ or _ is still Esc alone. Asked
    // again, the later kind and time hold.
    void await_answers(decoded_key::kind last, int64_t until_ms);

private:
    enum class state : uint8_t { ground, escape, csi, csi_bracket, ss3, discard, utf8, apc_start, apc, apc_escape };

    void ground_byte(uint8_t byte, int64_t now_ms, decoded_keys& out);
    void escape_byte(uint8_t byte, int64_t now_ms, decoded_keys& out);
    void sequence_byte(uint8_t byte, int64_t now_ms, decoded_keys& out);
    void parameter_byte(uint8_t byte);
    void finish_csi(uint8_t final_byte, decoded_keys& out);
    void finish_ss3(uint8_t final_byte, decoded_keys& out);
    void utf8_byte(uint8_t byte, int64_t now_ms, decoded_keys& out);
    void string_byte(uint8_t byte, int64_t now_ms, decoded_keys& out);
    void finish_string(decoded_keys& out);
    void add_underscore(decoded_keys& out) const;
    void start_sequence(state next, int64_t now_ms);
    void close_parameter();
    bool held_for_answer() const;
    void answer_came(decoded_key::kind kind);

    static constexpr int max_parameters = 4;
    static constexpr int max_sequence_length = 32;
    // DA1 lists everything the terminal has: xterm's takes 33 bytes.
    static constexpr int max_answer_length = 128;
    static constexpr int max_string_kept = 64;

    key_decoder_timing timing_;
    state state_ = state::ground;
    int64_t last_byte_ms_ = 0;
    // Sequence being read.
    uint16_t parameters_[max_parameters] = {};
    int parameter_count_ = 0;
    int sequence_length_ = 0;
    bool private_marker_ = false;
    bool intermediate_ = false;
    bool parameter_open_ = false;
    uint16_t value_ = 0;           // of the parameter being read
    bool question_first_ = false;  // CSI ?: a DA1 answer
    bool attribute_4_ = false;     // 4 after the first parameter: sixel
    bool position_report_expected_ = false;
    // The answers awaited (see await_answers).
    bool awaiting_ = false;
    decoded_key::kind last_awaited_ = decoded_key::kind::device_attributes;
    int64_t awaiting_until_ms_ = 0;
    // The APC string being read, as much of it as tells the answer.
    char string_[max_string_kept] = {};
    int string_length_ = 0;
    bool escape_waited_ = false;  // the _ came long after its Esc
    // UTF-8 character being read.
    utf8_decoder utf8_;
};

}  // namespace terminal
