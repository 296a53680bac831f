#include "hosts/terminal/screen_writer.h"

#include <array>
#include <climits>

#include "platform/front_ends/cp437_unicode.h"
#include "platform/front_ends/pc_model.h"

namespace terminal {

namespace {

void append_number(std::string& out, int value) { out += std::to_string(value); }

void append_colour(std::string& out, int8_t colour, colour_depth depth, bool is_paper) {
    if (colour == default_colour) {
        out += is_paper ? "49" : "39";
        return;
    }
    const uint8_t number = static_cast<uint8_t>(colour & 0x0F);
    switch (depth) {
    case colour_depth::sixteen: {
        const int base = is_paper ? (number >= 8 ? 100 : 40) : (number >= 8 ? 90 : 30);
        append_number(out, base + ansi_number(number));
        return;
    }
    case colour_depth::indexed_256:
        out += is_paper ? "48;5;" : "38;5;";
        append_number(out, nearest_256_index(number));
        return;
    case colour_depth::direct: {
        const uint32_t rgb = pc_palette_rgb[number];
        out += is_paper ? "48;2;" : "38;2;";
        append_number(out, static_cast<int>(rgb >> 16));
        out += ';';
        append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
        out += ';';
        append_number(out, static_cast<int>(rgb & 0xFF));
        return;
    }
    }
}

// The cube's uneven steps: 0, 95, 135, 175, 215, 255.
int cube_level(int index) { return index == 0 ? 0 : 55 + 40 * index; }

}  // namespace

// Swaps bits 0 and 2 and drops bit 3, so brightness is left to the caller: 1 becomes 4, 6 becomes
// 3.
int ansi_number(uint8_t colour_number) {
    // The PC counts blue, green, red from bit 0; ANSI counts red, green, blue.
    return ((colour_number & 1) << 2) | (colour_number & 2) | ((colour_number & 4) >> 2);
}

namespace {

int search_nearest_256_index(uint8_t colour_number) {
    const uint32_t rgb = pc_palette_rgb[colour_number & 0x0F];
    const int red = static_cast<int>(rgb >> 16), green = static_cast<int>((rgb >> 8) & 0xFF),
              blue = static_cast<int>(rgb & 0xFF);
    int best = 16;
    int best_distance = INT_MAX;
    // Starts at 16 because terminals let themes redefine the first sixteen entries. Index 110 is
    // 94 into the cube, levels 2, 3 and 4, so 135, 175, 215. On a tie the lower index stays.
    for (int index = 16; index < 256; ++index) {
        int r, g, b;
        if (index < 232) {
            r = cube_level((index - 16) / 36);
            g = cube_level((index - 16) / 6 % 6);
            b = cube_level((index - 16) % 6);
        } else {
            r = g = b = 8 + 10 * (index - 232);
        }
        const int distance = (r - red) * (r - red) + (g - green) * (g - green) + (b - blue) * (b - blue);
        if (distance < best_distance) {
            best_distance = distance;
            best = index;
        }
    }
    return best;
}

}  // namespace

int nearest_256_index(uint8_t colour_number) {
    static const auto table = [] {
        std::array<int, 16> indexes{};
        for (int number = 0; number < 16; ++number)
            indexes[number] = search_nearest_256_index(static_cast<uint8_t>(number));
        return indexes;
    }();
    return table[colour_number & 0x0F];
}

void append_ink(std::string& out, int8_t colour, colour_depth depth) { append_colour(out, colour, depth, false); }
void append_paper(std::string& out, int8_t colour, colour_depth depth) { append_colour(out, colour, depth, true); }

void screen_writer::move_to(int row, int column) {
    if (row == row_ && column == column_) return;
    // Along the row, right over cells that stay: three or four bytes
    // rather than eight, and a flashing square skips every other cell.
    if (row == row_ && column > column_) {
        out_ += "\x1b[";
        // A missing count means one: column 5 to 6 sends ESC[C, 5 to 9 sends ESC[4C.
        if (column - column_ > 1) append_number(out_, column - column_);
        out_ += 'C';
        column_ = column;
        return;
    }
    out_ += "\x1b[";
    // Terminal positions count from 1, the writer's from 0.
    append_number(out_, row + 1);
    out_ += ';';
    append_number(out_, column + 1);
    out_ += 'H';
    row_ = row;
    column_ = column;
}

// Always by colours, never by reverse video: some terminals reverse
// their own default colours, not the ones set, and keep them after it.
void screen_writer::set_pen(pen wanted) {
    if (pen_known_ && wanted == pen_) return;
    // Written straight into the output: a flashing square changes pen a
    // few hundred times a second.
    out_ += "\x1b[";
    bool first = true;
    const auto separate = [this, &first] {
        if (!first) out_ += ';';
        first = false;
    };
    // From an unknown state, everything else (bold, underline, reverse ...)
    // off too.
    if (!pen_known_) {
        separate();
        out_ += '0';
    }
    if (!pen_known_ || wanted.ink != pen_.ink) {
        separate();
        append_ink(out_, wanted.ink, depth_);
    }
    if (!pen_known_ || wanted.paper != pen_.paper) {
        separate();
        append_paper(out_, wanted.paper, depth_);
    }
    if (!pen_known_ || wanted.blink != pen_.blink) {
        separate();
        out_ += wanted.blink ? "5" : "25";
    }
    out_ += 'm';
    pen_ = wanted;
    pen_known_ = true;
}

// Counts one column for each character, so it must be one cell wide. A negative row means the
// position is unknown, and then there is no column to advance.
void screen_writer::put(char32_t character) {
    append_utf8(out_, character);
    if (row_ >= 0) ++column_;
}

}  // namespace terminal
