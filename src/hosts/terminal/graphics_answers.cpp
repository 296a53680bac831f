#include "hosts/terminal/graphics_answers.h"

#include <string_view>

namespace terminal {

namespace {

constexpr uint8_t escape = 0x1B;
constexpr uint8_t bell = 0x07;

bool is_attributes_answer(std::string_view sequence, uint8_t final_byte) {
    return final_byte == 'c' && sequence.size() >= 3 && sequence[2] == '?';
}

// CSI ? class ; attribute ; ... c: the first number is the terminal's
// class, the others what it has.
bool has_sixel(std::string_view sequence) {
    std::string_view numbers = sequence.substr(3, sequence.size() - 4);
    bool first = true;
    while (!numbers.empty()) {
        const size_t end = numbers.find(';');
        const std::string_view number = numbers.substr(0, end);
        if (!first && number == "4") return true;
        first = false;
        if (end == std::string_view::npos) break;
        numbers.remove_prefix(end + 1);
    }
    return false;
}

// ESC _ G keys ; message: the answer to image 31 is OK, or an error.
bool kitty_ok(std::string_view sequence) {
    if (sequence.size() < 3 || sequence[2] != 'G') return false;
    const size_t separator = sequence.find(';');
    if (separator == std::string_view::npos) return false;
    const std::string_view keys = sequence.substr(3, separator - 3);
    return keys.find("i=31") != std::string_view::npos && sequence.substr(separator + 1, 2) == "OK";
}

}  // namespace

void answer_reader::take(uint8_t byte) {
    switch (state_) {
    case state::ground:
        if (byte == escape) {
            state_ = state::escape;
            sequence_.assign(1, static_cast<char>(byte));
        } else {
            other_ += static_cast<char>(byte);
        }
        return;
    case state::escape:
        sequence_ += static_cast<char>(byte);
        if (byte == '[') {
            state_ = state::csi;
        } else if (byte == '_') {
            state_ = state::apc;
        } else if (byte == escape) {
            // Esc pressed, then a sequence or another Esc.
            other_ += static_cast<char>(escape);
            sequence_.assign(1, static_cast<char>(byte));
        } else {
            other_ += sequence_;
            state_ = state::ground;
        }
        return;
    case state::csi:
        sequence_ += static_cast<char>(byte);
        if (byte >= 0x40 && byte <= 0x7E) {
            end_csi(byte);
        } else if (byte < 0x20 || sequence_.size() > longest_sequence) {
            other_ += sequence_;
            state_ = state::ground;
        }
        return;
    case state::apc:
    case state::apc_escape:
        if (byte == bell || (state_ == state::apc_escape && byte == '\\')) {
            end_apc();
            return;
        }
        if (state_ == state::apc_escape) sequence_ += static_cast<char>(escape);
        state_ = byte == escape ? state::apc_escape : state::apc;
        if (byte != escape && sequence_.size() <= longest_sequence) sequence_ += static_cast<char>(byte);
        return;
    }
}

void answer_reader::end_csi(uint8_t final_byte) {
    state_ = state::ground;
    if (!is_attributes_answer(sequence_, final_byte)) {
        // A key's sequence (an arrow typed meanwhile): the keys' own.
        other_ += sequence_;
        return;
    }
    answers_.attributes = true;
    answers_.sixel = has_sixel(sequence_);
}

void answer_reader::end_apc() {
    state_ = state::ground;
    // Nothing typed makes an APC string: it is the terminal's, whatever it says.
    if (kitty_ok(sequence_)) answers_.kitty = true;
}

void answer_reader::finish() {
    if (state_ == state::escape || state_ == state::csi) other_ += sequence_;
    state_ = state::ground;
    sequence_.clear();
}

size_t drop_late_answers(uint8_t* bytes, size_t length, bool& waiting) {
    if (!waiting) return length;
    size_t kept = 0;
    for (size_t at = 0; at < length;) {
        if (bytes[at] == escape && at + 1 < length && bytes[at + 1] == '_') {
            at += 2;
            while (at < length && bytes[at] != bell &&
                   !(bytes[at] == escape && at + 1 < length && bytes[at + 1] == '\\'))
                ++at;
            at += at < length && bytes[at] == bell ? 1 : 2;
            continue;
        }
        if (bytes[at] == escape && at + 2 < length && bytes[at + 1] == '[' && bytes[at + 2] == '?') {
            size_t end = at + 3;
            while (end < length && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
            if (end < length && bytes[end] == 'c') {
                waiting = false;
                at = end + 1;
                continue;
            }
        }
        bytes[kept++] = bytes[at++];
    }
    return kept;
}

}  // namespace terminal
