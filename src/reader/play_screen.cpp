/*
 * Recovers the state of play from what was drawn. The text runs give the labels, times, notes and
 * notices, each recognised by its font, size, place, colour or wording; the pixels of the turn bar
 * then give the mover. The mover and the chosen side are looked for only once a player's label has
 * shown that this is the play screen. The other fields may be filled without it, so callers should
 * look at is_play first.
 */
#include "reader/play_screen.h"

#include <cstring>

#include "platform/program/graphics.h"

namespace {

// The turn marker: the part of the mover's patterned bar that the other
// side's cleared bar leaves, 60 pixels wide at the mover's end of the
// strip.
constexpr int marker_row = turn_bar_top;
constexpr int marker_width = turn_bar_left(1) - turn_bar_left(0);
// White's marker runs from the start of its own bar to where Black's begins; Black's starts one
// pixel past the end of White's. Neither stretch is covered by the other side's bar.
constexpr int marker_left[2] = {turn_bar_left(0), turn_bar_right(0) + 1};
// Labels and times: White's on the left half, Black's on the right.
constexpr int large_size = time_text_size;
constexpr int middle_x = screen_width / 2;

// Empty text is refused, so an empty run cannot wipe out the move number.
bool only_digits(const char* text) {
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// Two colons are required: 1:03:20 passes and 12:30 does not. A '-' is let through in any
// position, so a match is no promise that the text parses as a time.
bool is_time_text(const char* text) {
    int colons = 0;
    for (; *text != '\0'; ++text) {
        if (*text == ':')
            ++colons;
        else if ((*text < '0' || *text > '9') && *text != '-')
            return false;
    }
    return colons == 2;
}

// The length test comes first, as a shorter text would put the comparison before its start.
bool ends_with(const char* text, const char* end) {
    const size_t length = std::strlen(text);
    const size_t end_length = std::strlen(end);
    return length >= end_length && std::strcmp(text + length - end_length, end) == 0;
}

template <size_t size>
void copy_text(char (&to)[size], const char* from) {
    // A longer text is cut: no clock or notice is that long.
    size_t length = 0;
    for (; length + 1 < size && from[length] != '\0'; ++length) to[length] = from[length];
    to[length] = '\0';
}

// The line of the notes under a side's time that the run stands on, or -1.
int note_line_of(const screen_text_run& run) {
    // Place and style must match exactly, so a change to where or how notes are drawn has to reach
    // these constants too, or the notes go unread.
    if (run.font != triplex_font || run.size != note_size) return -1;
    if (run.origin_x != time_x(side_white) && run.origin_x != time_x(side_black)) return -1;
    for (int line = 0; line < note_lines; ++line)
        if (run.baseline == note_baseline(line)) return line;
    return -1;
}

}  // namespace

// Anything but side_black gives "White", no_side included, so callers must rule that out
// themselves.
const char* side_name(int side) { return side == side_black ? "Black" : "White"; }

int turn_marker_side(const pc_model& model) {
    const auto marked = [&model](int side) {
        const uint8_t* row = model.pixels + marker_row * screen_width;
        // The bar is patterned, so a single pixel could fall in a gap; one pixel of the bar's
        // colour anywhere along the stretch is enough.
        for (int x = marker_left[side]; x < marker_left[side] + marker_width; ++x)
            if (row[x] == turn_bar_colour) return true;
        return false;
    };
    const bool white = marked(side_white);
    const bool black = marked(side_black);
    // Both marked or neither marked tells nothing about whose turn it is.
    if (white == black) return no_side;
    return white ? side_white : side_black;
}

play_screen_reading read_play_screen(const pc_model& model, const screen_texts& texts) {
    play_screen_reading reading{};
    // Set by hand because a zeroed field would read as side 0, which is White.
    reading.mover = no_side;
    reading.chosen = no_side;
    if (model.mode != video_mode::graphics) return reading;
    // Kept off the stack: the browser's stack is small.
    static screen_text_run runs[screen_texts::capacity];
    // The buffer is shared by all calls, so each one overwrites the runs of the last and two must
    // not overlap; the texts needed are copied into the reading.
    const int count = screen_text_runs(texts, runs, screen_texts::capacity);
    for (int index = 0; index < count; ++index) {
        const screen_text_run& run = runs[index];
        const int side = run.origin_x < middle_x ? side_white : side_black;
        const bool large = run.font == triplex_font && run.size == large_size;
        const int note = note_line_of(run);
        // Notes are tested first, so whatever stands on a note line is kept as a note and not
        // tried as a label, time or notice.
        if (note >= 0) {
            copy_text(reading.notes[side][note], run.text);
        } else if (large && std::strcmp(run.text, stop_notice) == 0) {
            reading.stopped = true;
        } else if (large && std::strcmp(run.text, side_name(side)) == 0) {
            // The label must stand on its own half: "Black" starting left of the middle does not
            // make this the play screen.
            reading.is_play = true;
        } else if (large && is_time_text(run.text)) {
            shown_clock& clock = reading.clocks[side];
            clock.shown = true;
            // When several runs match for one side, the last in the list wins.
            copy_text(clock.time, run.text);
            clock.colour = run.colour;
        } else if (large && std::strcmp(run.text, "***paused***") == 0) {
            reading.paused = true;
        } else if (run.font == triplex_font && run.colour == move_colour && only_digits(run.text)) {
            // Size is not tested here, so the colour is what sets the move number apart from other
            // digits in this font.
            copy_text(reading.move, run.text);
        } else if (ends_with(run.text, " out of time.")) {
            copy_text(reading.flag_message, run.text);
        } else if (std::strcmp(run.text, "PRESS A KEY") == 0) {
            reading.press_a_key = true;
        } else if (std::strcmp(run.text, "Word Game Mode") == 0) {
            reading.word_game = true;
        }
    }
    if (!reading.is_play) return reading;
    reading.mover = turn_marker_side(model);
    reading.chosen = no_side;
    const size_t mark_length = std::strlen(chosen_mark);
    // The mark counts only while the clocks are stopped; if both sides carried it, Black, read
    // last, would be chosen.
    for (int side = side_white; side <= side_black && reading.stopped; ++side)
        if (std::strncmp(reading.notes[side][stop_note_line], chosen_mark, mark_length) == 0) reading.chosen = side;
    return reading;
}
