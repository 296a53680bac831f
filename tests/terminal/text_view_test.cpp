// The text screen on the terminal: where it begins below a line written
// after the cursor's place was asked (KALVENDROME_VERBOSE's), where the
// terminal wraps the line and scrolls at its bottom; and in terminals of
// fewer rows than it uses, where the setup dialog's lines all stay on the
// screen, in their order and columns, down to the smallest terminal that
// shows a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/size_notice.h"
#include "hosts/terminal/text_view.h"
#include "platform/front_ends/utf8.h"
#include "support/scenario.h"

namespace {

using namespace terminal;

// A cursor move at bytes[at] (an escape sequence): where it leaves the
// cursor, and the index past it.
size_t follow_sequence(const std::string& bytes, size_t at, int& row, int& column) {
    size_t end = at + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
    const std::string parameters = bytes.substr(at + 2, end - at - 2);
    const int first = parameters.empty() || parameters[0] == '?' ? 1 : std::stoi(parameters);
    if (bytes[end] == 'H') {
        row = first - 1;
        column =
            parameters.find(';') == std::string::npos ? 0 : std::stoi(parameters.substr(parameters.find(';') + 1)) - 1;
    } else if (bytes[end] == 'C') {
        column += first;
    }
    return end + 1;
}

// What a terminal of rows x 80 shows after the bytes the view writes: its
// cursor moves, characters and new lines at the bottom (colours aside).
std::vector<std::u32string> shown_lines(const std::string& bytes, int rows) {
    std::vector<std::u32string> lines(size_t(rows), std::u32string(text_columns, U' '));
    int row = 0, column = 0;
    for (size_t at = 0; at < bytes.size();) {
        if (bytes[at] == '\x1b') {
            at = follow_sequence(bytes, at, row, column);
        } else if (bytes[at] == '\n') {
            if (row == rows - 1) {
                lines.erase(lines.begin());
                lines.emplace_back(text_columns, U' ');
            } else {
                ++row;
            }
            ++at;
        } else {
            char32_t character = U'?';
            if (!utf8_next(bytes, at, character)) ++at;
            if (row >= 0 && row < rows && column >= 0 && column < text_columns)
                lines[size_t(row)][size_t(column)] = character;
            ++column;
        }
    }
    return lines;
}

std::u32string trimmed(std::u32string line) {
    while (!line.empty() && line.back() == U' ') line.pop_back();
    return line;
}

TEST(text_view, a_line_and_its_new_line_move_the_cursor_down_as_the_terminal_wraps) {
    struct line_case {
        const char* name;
        int row, column, length, expected;
    };
    const line_case cases[] = {
        {"short", 3, 1, 10, 4},
        {"filling its row: the wrap is pending, the new line the one step", 3, 1, 80, 4},
        {"one more", 3, 1, 81, 5},
        {"after text left of it", 3, 5, 76, 4},
        {"after text, one more", 3, 5, 77, 5},
        {"three rows", 3, 1, 240, 6},
        {"at the bottom the terminal scrolls", 24, 1, 10, 24},
        {"wrapping past the bottom", 23, 1, 200, 24},
    };
    for (const line_case& test : cases)
        EXPECT_EQ(terminal::row_after_line(test.row, test.column, test.length, 24, 80), test.expected) << test.name;
}

TEST(text_view, the_dialogs_lines_all_stay_on_a_short_terminal) {
    // Times typed, both options on: the start prompt on the 25th row.
    const scenario_outcome dialog = run_scenario("\"\\r1\\r0\\r1\\r0\\ryy3\\r\" @1 shot:dialog.txt @2 Esc");
    const pc_model& model = dialog.shot("dialog.txt");
    std::vector<std::u32string> texts;
    for (int row = 1; row <= text_rows; ++row) {
        const std::string line = text_row(model, row);
        if (!line.empty()) texts.push_back(std::u32string(line.begin(), line.end()));
    }
    ASSERT_EQ(texts.size(), 8u);
    for (int rows = least_rows; rows <= text_rows + 1; ++rows) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        std::string bytes;
        screen_writer writer(bytes, colour_depth::sixteen);
        text_view view;
        view.begin(0, rows, text_columns);
        view.update(model, writer);
        std::vector<std::u32string> on_screen;
        for (const std::u32string& line : shown_lines(bytes, rows))
            if (!trimmed(line).empty()) on_screen.push_back(trimmed(line));
        EXPECT_EQ(on_screen, texts);
    }
}

}  // namespace
