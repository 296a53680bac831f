/*
 * Keeps a copy of each note on the screen, by side and line, so that a note is redrawn only when
 * its text or colour changes and can be erased exactly. show_method_notes collects the texts from
 * the timing methods in use and passes them to show_side_note, which compares, erases, stores and
 * draws.
 */
#include "clock/side_notes.h"

#include <algorithm>
#include <cstring>

#include "clock/play_screen_layout.h"
#include "platform/program/graphics.h"

namespace {

// The enum's values serve both as indexes into shown and as row numbers for note_y, so they must
// match the layout.
static_assert(static_cast<int>(note_line::period) == period_note_line &&
                  static_cast<int>(note_line::delay) == delay_note_line &&
                  static_cast<int>(note_line::stop) == stop_note_line && stop_note_line + 1 == note_lines,
              "a place for each line");

struct shown_note {
    char text[side_note_size];
    int16_t colour;
};

shown_note shown[2][note_lines] = {};

void draw_note(int16_t side, int line, const char* text, int16_t colour) {
    setcolor(colour);
    outtextxy(time_x(side), note_y(line), text);
}

}  // namespace

// Clears the copies without touching the screen, so old notes still visible there would no longer
// be erased.
void forget_side_notes() { std::memset(shown, 0, sizeof shown); }

void show_side_note(int16_t side, note_line line, const char* text, int16_t colour) {
    shown_note& note = shown[side & 1][static_cast<int>(line)];
    // Two empty texts count as equal whatever their colours, since nothing would be drawn.
    if (std::strcmp(note.text, text) == 0 && (text[0] == '\0' || note.colour == colour)) return;
    settextstyle(triplex_font, horiz_dir, note_size);
    settextjustify(left_text, top_text);
    // Must come before the copy is overwritten, because the old text is what has to be drawn over.
    if (note.text[0] != '\0') draw_note(side, static_cast<int>(line), note.text, play_background_colour);
    // Keeps at most 31 characters; a longer text would never equal its copy and would be redrawn
    // at each call.
    std::strncpy(note.text, text, sizeof note.text - 1);
    note.text[sizeof note.text - 1] = '\0';
    note.colour = colour;
    if (note.text[0] != '\0') draw_note(side, static_cast<int>(line), note.text, colour);
    settextstyle(triplex_font, horiz_dir, time_text_size);
}

void show_method_notes(const player_clock& clock, bool running) {
    const std::span<const timing_method* const> methods = timing_methods_in_use();
    // The plain clock's screen has no notes: nothing to work out.
    if (std::none_of(methods.begin(), methods.end(),
                     [](const timing_method* method) { return method->note != nullptr; }))
        return;
    char texts[note_lines][side_note_size] = {};
    bool written[note_lines] = {};
    for (const timing_method* method : methods) {
        if (method->note == nullptr) continue;
        const int line = static_cast<int>(method->note_place);
        // The first method to write something keeps the line; one that left it empty lets the next
        // try.
        if (texts[line][0] != '\0') continue;
        method->note(clock, running, texts[line], sizeof texts[line]);
        // Set even for an empty text, so that an old note gets erased, while lines no method wrote
        // to are left alone.
        written[line] = true;
    }
    const int16_t colour = clock.side == 0 ? white_colour : black_colour;
    for (int line = 0; line < note_lines; ++line)
        if (written[line]) show_side_note(clock.side, static_cast<note_line>(line), texts[line], colour);
}
