// Output to the terminal: cursor moves, colours and characters, sending
// only what differs from what the terminal already has.
#pragma once

#include <cstdint>
#include <string>

namespace terminal {

enum class colour_depth : uint8_t { sixteen, indexed_256, direct };

// A colour number 0..15, or the terminal's own default.
constexpr int8_t default_colour = -1;

struct pen {
    int8_t ink;
    int8_t paper;
    bool blink;
    bool operator==(const pen&) const = default;
};

constexpr pen default_pen = {default_colour, default_colour, false};

// SGR parameters: the 16 colours by number (1 blue, 4 red as on the PC, not
// the terminal's nearest), or their RGB in the 256-colour cube, or direct.
void append_ink(std::string& out, int8_t colour, colour_depth depth);
void append_paper(std::string& out, int8_t colour, colour_depth depth);
// The 256-colour index (16..255) nearest to a colour number's RGB.
int nearest_256_index(uint8_t colour_number);
// The ANSI number (0..7) of the low three bits of a colour number.
int ansi_number(uint8_t colour_number);

class screen_writer {
public:
    screen_writer(std::string& out, colour_depth depth) : out_(out), depth_(depth) {}

    void set_depth(colour_depth depth) {
        if (depth != depth_) pen_known_ = false;
        depth_ = depth;
    }
    // 0-based row and column.
    void move_to(int row, int column);
    void set_pen(pen wanted);
    // One character of width 1 at the cursor, which then moves right.
    void put(char32_t character);
    void put_raw(const std::string& bytes) { out_ += bytes; }
    // After output of others (chafa, a shell): nothing is known.
    void forget() {
        pen_known_ = false;
        row_ = -1;
    }
    // The cursor left at row, column by output written through put_raw.
    void cursor_now_at(int row, int column) {
        row_ = row;
        column_ = column;
    }
    const pen& current_pen() const { return pen_; }
    std::string& out() { return out_; }

private:
    std::string& out_;
    colour_depth depth_;
    pen pen_ = default_pen;
    bool pen_known_ = false;
    int row_ = -1;
    int column_ = 0;
};

}  // namespace terminal
