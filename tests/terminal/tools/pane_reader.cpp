// Reads what a terminal shows, as `tmux capture-pane -p -e -N` gives it on
// standard input, and prints the texts found there, one a line:
//   plain ROW COLUMN COLUMNS ROWS COLOUR TEXT   characters, one a cell
//   block ROW COLUMN COLUMNS ROWS COLOUR TEXT   letters of block characters
// or, with --papers, each row's backgrounds.
// ROW and COLUMN are 0-based, of the text's top-left cell, COLUMNS and ROWS
// the cells it covers ("?" for block letters that do not read); COLOUR is the
// colour number (0..15) the ink's 256-colour index stands for, -1 for the
// terminal's own. Block letters are read back by their shapes alone, at
// whatever size they were drawn: each font pixel a rectangle of cells or
// half cells, the ink a half block's or a space's background in the
// text's colour (the screen's paper, the commonest background, is no ink).
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/terminal/block_font.h"
#include "hosts/terminal/screen_writer.h"

namespace {

struct cell {
    char32_t character = U' ';
    int colour = -1;  // of the ink
    int paper = -1;
};

int colour_of_256(int index) {
    for (int number = 0; number < 16; ++number)
        if (terminal::nearest_256_index(static_cast<uint8_t>(number)) == index) return number;
    return -2;
}

int colour_of_ansi(int ansi, bool bright) {
    for (int number = 0; number < 8; ++number)
        if (terminal::ansi_number(static_cast<uint8_t>(number)) == ansi) return number + (bright ? 8 : 0);
    return -2;
}

// The colours number index of an SGR sequence sets, into ink and paper;
// how many numbers after it belong to it.
size_t take_colour(const std::vector<int>& numbers, size_t index, int& ink, int& paper) {
    const int number = numbers[index];
    if (number == 0 || number == 39) ink = -1;
    if (number == 0 || number == 49) paper = -1;
    if ((number >= 30 && number <= 37) || (number >= 90 && number <= 97))
        ink = colour_of_ansi(number % 10, number >= 90);
    if ((number >= 40 && number <= 47) || (number >= 100 && number <= 107))
        paper = colour_of_ansi(number % 10, number >= 100);
    if (number != 38 && number != 48) return 0;
    if (index + 2 < numbers.size() && numbers[index + 1] == 5) {
        (number == 38 ? ink : paper) = colour_of_256(numbers[index + 2]);
        return 2;
    }
    // Direct colours are passed over: they stand for no colour number.
    if (index + 4 < numbers.size() && numbers[index + 1] == 2) return 4;
    return 0;
}

// The control sequence at line[at] (ESC [), taking the colours of an SGR
// one; where the text goes on after it.
size_t take_sequence(const std::string& line, size_t at, int& ink, int& paper) {
    size_t end = at + 2;
    while (end < line.size() && (line[end] < 0x40 || line[end] > 0x7e)) ++end;
    if (end < line.size() && line[end] == 'm') {
        std::vector<int> numbers;
        std::stringstream parameters(line.substr(at + 2, end - at - 2));
        std::string part;
        while (std::getline(parameters, part, ';')) numbers.push_back(part.empty() ? 0 : std::stoi(part));
        if (numbers.empty()) numbers.push_back(0);
        for (size_t index = 0; index < numbers.size(); ++index) index += take_colour(numbers, index, ink, paper);
    }
    return end + 1;
}

// The UTF-8 character at line[at]; at moves past it.
char32_t take_character(const std::string& line, size_t& at) {
    const unsigned char byte = static_cast<unsigned char>(line[at]);
    char32_t code_point = byte;
    int length = 1;
    if (byte >= 0xf0) {
        code_point = byte & 0x07;
        length = 4;
    } else if (byte >= 0xe0) {
        code_point = byte & 0x0f;
        length = 3;
    } else if (byte >= 0xc0) {
        code_point = byte & 0x1f;
        length = 2;
    }
    for (int more = 1; more < length && at + static_cast<size_t>(more) < line.size(); ++more)
        code_point = (code_point << 6) | (static_cast<unsigned char>(line[at + static_cast<size_t>(more)]) & 0x3f);
    at += static_cast<size_t>(length);
    return code_point;
}

// One line of the capture: SGR colour changes and UTF-8 characters.
std::vector<cell> parse_line(const std::string& line, int& ink, int& paper) {
    std::vector<cell> cells;
    for (size_t at = 0; at < line.size();) {
        if (line[at] == 0x1b && at + 1 < line.size() && line[at + 1] == '[') {
            at = take_sequence(line, at, ink, paper);
            continue;
        }
        const char32_t code_point = take_character(line, at);
        cells.push_back({code_point, ink, paper});
    }
    return cells;
}

struct screen {
    std::vector<std::vector<cell>> rows;
    int columns = 0;
    int paper = -1;  // the commonest background
    const cell& at(int row, int column) const {
        static const cell blank;
        if (row < 0 || row >= int(rows.size()) || column < 0 || column >= int(rows[size_t(row)].size())) return blank;
        return rows[size_t(row)][size_t(column)];
    }
    // Ink of half cells: half row 2r is the top of row r.
    bool ink(int half_row, int column, int colour) const {
        const cell& c = at(half_row / 2, column);
        const bool top = half_row % 2 == 0;
        if (c.colour == colour && (c.character == U'█' || c.character == (top ? U'▀' : U'▄'))) return true;
        if (colour == paper || c.paper != colour) return false;
        return c.character == U' ' || c.character == (top ? U'▄' : U'▀');
    }
    bool block(int row, int column, int colour) const {
        return ink(2 * row, column, colour) || ink(2 * row + 1, column, colour);
    }
};

// The glyphs' columns of pixels, bit r for row r.
std::vector<std::pair<char, std::vector<int>>> glyph_columns() {
    std::vector<std::pair<char, std::vector<int>>> glyphs;
    for (int code = 33; code < 127; ++code) {
        const terminal::block_glyph glyph = terminal::glyph_of(static_cast<uint8_t>(code));
        std::vector<int> columns(size_t(glyph.width), 0);
        for (int x = 0; x < glyph.width; ++x)
            for (int row = 0; row < terminal::block_glyph_rows; ++row)
                if (glyph.rows[row] & (1u << (glyph.width - 1 - x))) columns[size_t(x)] |= 1 << row;
        glyphs.emplace_back(static_cast<char>(code), columns);
    }
    return glyphs;
}

using glyph_pixel_columns = std::pair<char, std::vector<int>>;

// The widest glyph whose columns are pixel_columns' from x on, with a blank
// column or the end after it; null when none is.
const glyph_pixel_columns* glyph_at(const std::vector<glyph_pixel_columns>& glyphs,
                                    const std::vector<int>& pixel_columns, size_t x) {
    const glyph_pixel_columns* found = nullptr;
    for (const auto& glyph : glyphs) {
        const size_t width = glyph.second.size();
        if (x + width > pixel_columns.size()) continue;
        if (x + width < pixel_columns.size() && pixel_columns[x + width] != 0) continue;
        if (!std::equal(glyph.second.begin(), glyph.second.end(), pixel_columns.begin() + long(x))) continue;
        if (found == nullptr || width > found->second.size()) found = &glyph;
    }
    return found;
}

// Font pixel columns back to characters; empty when they do not read.
std::string decode(const std::vector<int>& pixel_columns) {
    static const auto glyphs = glyph_columns();
    std::string text;
    size_t x = 0;
    while (x < pixel_columns.size()) {
        size_t blank = 0;
        while (x + blank < pixel_columns.size() && pixel_columns[x + blank] == 0) ++blank;
        if (blank > 0) {
            if (blank >= 3) text += ' ';
            x += blank;
            continue;
        }
        const glyph_pixel_columns* found = glyph_at(glyphs, pixel_columns, x);
        if (found == nullptr) return "";
        text += found->first;
        x += found->second.size();
    }
    return text;
}

// The cells one text of block letters covers.
struct cell_area {
    int top, bottom, left, right;
};

// The cells of one text: block cells of its colour, joined across gaps of
// up to six cells and from row to row, from the one at row, column on.
cell_area text_cells(const screen& shown, int colour, std::vector<std::vector<bool>>& seen, int row, int column) {
    const int rows = int(shown.rows.size());
    cell_area area{row, row, column, column};
    std::vector<std::pair<int, int>> todo{{row, column}};
    seen[size_t(row)][size_t(column)] = true;
    while (!todo.empty()) {
        const auto [r, c] = todo.back();
        todo.pop_back();
        area.top = std::min(area.top, r);
        area.bottom = std::max(area.bottom, r);
        area.left = std::min(area.left, c);
        area.right = std::max(area.right, c);
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -6; dc <= 6; ++dc) {
                const int nr = r + dr, nc = c + dc;
                if (nr < 0 || nr >= rows || nc < 0 || nc >= shown.columns) continue;
                if (seen[size_t(nr)][size_t(nc)]) continue;
                if (!shown.block(nr, nc, colour)) continue;
                seen[size_t(nr)][size_t(nc)] = true;
                todo.emplace_back(nr, nc);
            }
    }
    return area;
}

// The letters of half rows first_half..last_half of the area's columns,
// each font pixel a rectangle of half cells; empty when they do not read.
std::string read_letters(const screen& shown, int colour, const cell_area& area, int first_half, int last_half) {
    const int height = last_half - first_half + 1;
    std::string text;
    if (height % terminal::block_glyph_rows != 0) return text;
    const int half_rows = height / terminal::block_glyph_rows;
    for (int pixel_columns = half_rows; pixel_columns >= 1 && text.empty(); --pixel_columns) {
        const int width = area.right - area.left + 1;
        if (width % pixel_columns != 0) continue;
        std::vector<int> columns(size_t(width / pixel_columns), 0);
        for (size_t x = 0; x < columns.size(); ++x)
            for (int y = 0; y < terminal::block_glyph_rows; ++y)
                if (shown.ink(first_half + y * half_rows + half_rows / 2,
                              area.left + int(x) * pixel_columns + pixel_columns / 2, colour))
                    columns[x] |= 1 << y;
        text = decode(columns);
    }
    return text;
}

// Prints the text of block letters whose cells are area.
void print_block_text(const screen& shown, int colour, const cell_area& area) {
    int first_half = 2 * area.top, last_half = 2 * area.bottom + 1;
    auto half_row_empty = [&](int half) {
        for (int c = area.left; c <= area.right; ++c)
            if (shown.ink(half, c, colour)) return false;
        return true;
    };
    while (first_half < last_half && half_row_empty(first_half)) ++first_half;
    while (last_half > first_half && half_row_empty(last_half)) --last_half;
    const std::string text = read_letters(shown, colour, area, first_half, last_half);
    std::printf("block %d %d %d %d %d %s\n", first_half / 2, area.left, area.right - area.left + 1,
                last_half / 2 - first_half / 2 + 1, colour, text.empty() ? "?" : text.c_str());
}

void read_blocks(const screen& shown, int colour, std::vector<std::vector<bool>>& seen) {
    const int rows = int(shown.rows.size());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < shown.columns; ++column) {
            if (seen[size_t(row)][size_t(column)]) continue;
            if (!shown.block(row, column, colour)) continue;
            print_block_text(shown, colour, text_cells(shown, colour, seen, row, column));
        }
}

// --papers: each row's backgrounds, a character a cell: the colour number
// in hex, - for the terminal's own, ? for another.
void print_papers(const screen& shown) {
    for (const std::vector<cell>& row : shown.rows) {
        std::string backgrounds;
        for (const cell& one : row)
            backgrounds += one.paper >= 0 ? "0123456789abcdef"[one.paper] : one.paper == -1 ? '-' : '?';
        std::puts(backgrounds.c_str());
    }
}

// Plain texts: printable characters of one colour, words apart by at most
// one space.
void print_plain_texts(const screen& shown) {
    for (int row = 0; row < int(shown.rows.size()); ++row) {
        const std::vector<cell>& cells = shown.rows[size_t(row)];
        for (size_t column = 0; column < cells.size();) {
            const cell& first = cells[column];
            if (first.character <= U' ' || first.character > U'~') {
                ++column;
                continue;
            }
            size_t end = column;
            std::string text;
            // A blank shows no ink: its colour is whatever the terminal had.
            auto printable = [&](size_t index) {
                return index < cells.size() && cells[index].colour == first.colour && cells[index].character > U' ' &&
                       cells[index].character <= U'~';
            };
            while (printable(end) || (end < cells.size() && cells[end].character == U' ' && printable(end + 1))) {
                text += static_cast<char>(cells[end].character);
                ++end;
            }
            std::printf("plain %d %zu %zu 1 %d %s\n", row, column, text.size(), first.colour, text.c_str());
            column = end;
        }
    }
}

// The capture on standard input, with its commonest background.
screen read_screen() {
    screen shown;
    std::string line;
    int ink = -1, paper = -1;
    std::map<int, int> papers;
    while (std::getline(std::cin, line)) {
        shown.rows.push_back(parse_line(line, ink, paper));
        shown.columns = std::max(shown.columns, int(shown.rows.back().size()));
        for (const cell& one : shown.rows.back()) ++papers[one.paper];
    }
    for (const auto& [colour, count] : papers)
        if (count > papers[shown.paper]) shown.paper = colour;
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    const bool papers_only = argc > 1 && std::string(argv[1]) == "--papers";
    const screen shown = read_screen();
    if (papers_only) {
        print_papers(shown);
        return 0;
    }
    print_plain_texts(shown);
    std::vector<std::vector<bool>> seen(shown.rows.size(), std::vector<bool>(size_t(shown.columns), false));
    for (int colour = -1; colour < 16; ++colour) read_blocks(shown, colour, seen);
    return 0;
}
