#include "hosts/web/web_table.h"

#include <string>

#include "clock/play_screen_layout.h"
#include "hosts/web/web_page.h"
#include "platform/front_ends/cp437_unicode.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/screen_texts.h"
#include "reader/play_screen.h"

namespace {

// A key read waits an hour at a time, a polling pass at most to the next
// second: anything longer than this is a read.
constexpr int64_t longest_poll_ms = 60'000;
constexpr uint8_t esc_code = 27;
// The play screen's colours and places are the program's own, from the
// one header that names them.
constexpr uint8_t play_background = play_background_colour;
// Where the play screen's texts are told apart, in pixels: its middle
// column, the line between the labels and the times, the rows below the
// times (the notes under them, then the out-of-time message), and the
// thirds of the shared texts (banner, pause notice, move number).
constexpr int middle_x = screen_width / 2;
constexpr int labels_above_y = 240;
constexpr int notes_from_y = note_top;
constexpr int shared_top_below_y = 160;
constexpr int shared_bottom_from_y = 320;
static_assert(side_name_y < labels_above_y && labels_above_y <= time_y, "labels above the line, times below");
static_assert(time_y < notes_from_y && note_baseline(note_lines - 1) < out_of_time_y,
              "the notes below the times, and the out-of-time message below them");
static_assert(banner_y < shared_top_below_y && pause_y < shared_top_below_y && move_y >= shared_bottom_from_y,
              "banner and pause notice in the top third, the move number in the bottom one");

// The table view's places on the play screen, in the page's order
// (table.js): each player's label, time and notes, then the shared texts.
enum place : int {
    white_label,
    black_label,
    white_time,
    black_time,
    white_notes,
    black_notes,
    shared_top,
    shared_middle,
    shared_bottom,
    place_count
};

struct shown_place {
    std::string text;
    int colour = -1;  // of its first text; -1 when empty
};

enum class program_state : int { reading_key = 0, playing = 1 };

struct table_state {
    bool sent = false;
    video_mode mode = video_mode::text;
    uint8_t background = 0;
    uint32_t texts_version = 0;
    uint32_t screen_version = 0;
    int turn_side = -1;
    // The key that ends the marked turn was read (or a tap queued one):
    // until the next turn is marked no tap passes it again.
    bool turn_passed = false;
    program_state state = program_state::reading_key;
    bool state_sent = false;
    // What the page's places show now.
    shown_place places[place_count];
};

table_state the_state;

int marked_turn(const pc_model& model) {
    if (model.mode != video_mode::graphics || model.background_colour != play_background) return -1;
    return turn_marker_side(model);
}

void append_code(std::string& out, uint8_t code) { append_utf8(out, code == 0 ? U' ' : cp437_code_point(code)); }

screen_text_run runs[screen_texts::capacity];

// The play screen's texts in their places: a second of play gives the page
// the one place that changed, nothing else.
void send_places(bool fresh, int turn_side) {
    const int count = screen_text_runs(shown_texts(), runs, screen_texts::capacity);
    shown_place now[place_count];
    for (int index = 0; index < count; ++index) {
        const screen_text_run& run = runs[index];
        int where;
        if (run.box.left < middle_x && run.box.right > middle_x) {
            where = run.baseline < shared_top_below_y     ? shared_top
                    : run.baseline < shared_bottom_from_y ? shared_middle
                                                          : shared_bottom;
        } else {
            const int side = run.box.right <= middle_x ? 0 : 1;
            // The out-of-time message stands below Black's time but is
            // about the player whose clock ran: it goes to that half. The
            // notes under a time go to their own.
            if (run.baseline >= notes_from_y)
                where = white_notes + (run.baseline > out_of_time_y && turn_side >= 0 ? turn_side : side);
            else
                where = (run.baseline < labels_above_y ? white_label : white_time) + side;
        }
        shown_place& shown = now[where];
        if (shown.colour < 0) {
            shown.colour = run.colour;
        } else {
            shown.text += where == white_notes || where == black_notes ? '\n' : ' ';
        }
        for (int i = 0; i < run.length; ++i) append_code(shown.text, static_cast<uint8_t>(run.text[i]));
    }
    for (int where = 0; where < place_count; ++where) {
        shown_place& shown = the_state.places[where];
        if (!fresh && shown.text == now[where].text && shown.colour == now[where].colour) continue;
        shown = now[where];
        kv_table_place(where, shown.colour, shown.text.data(), static_cast<int>(shown.text.size()));
    }
}

// "graphics BACKGROUND TURN" and a line for each text:
// "X BASELINE COLOUR SIZE LEFT RIGHT<tab>TEXT". The play screen's record
// is the first line alone: its texts go to their places.
std::string graphics_record(const pc_model& model, int turn_side) {
    std::string record = "graphics " + std::to_string(model.background_colour) + ' ' + std::to_string(turn_side);
    if (model.background_colour == play_background) return record;
    const int count = screen_text_runs(shown_texts(), runs, screen_texts::capacity);
    for (int index = 0; index < count; ++index) {
        const screen_text_run& run = runs[index];
        record += '\n' + std::to_string(run.origin_x) + ' ' + std::to_string(run.baseline) + ' ' +
                  std::to_string(run.colour) + ' ' + std::to_string(run.size) + ' ' + std::to_string(run.box.left) +
                  ' ' + std::to_string(run.box.right) + '\t';
        for (int i = 0; i < run.length; ++i) append_code(record, static_cast<uint8_t>(run.text[i]));
    }
    return record;
}

// "text ROW COLUMN CURSOR" (the cursor's cell, 1 when it shows) and a line
// for each row: the ink colour of its cells in hexadecimal, a tab, its
// characters.
std::string text_record(const pc_model& model) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string record = "text " + std::to_string(model.cursor_row) + ' ' + std::to_string(model.cursor_column) + ' ' +
                         (model.cursor_visible ? '1' : '0');
    for (int row = 0; row < text_rows; ++row) {
        record += '\n';
        const text_cell* cells = model.cells + row * text_columns;
        for (int column = 0; column < text_columns; ++column) record += hex[cells[column].attribute & 0x0F];
        record += '\t';
        for (int column = 0; column < text_columns; ++column) append_code(record, cells[column].character);
    }
    return record;
}

void send_state() {
    table_state& state = the_state;
    kv_table_state(static_cast<int>(state.state), state.turn_side, state.turn_passed ? 1 : 0);
}

// A key waits for the program to read it (the screen watcher's answer,
// which also ends a wait, is no key).
bool key_in_queue() { return pc().keys.count > 0; }

// The play screen with its clocks running (not a pause, nor the key after
// a flag fall).
bool in_play() {
    const pc_model& model = pc();
    return model.mode == video_mode::graphics && model.background_colour == play_background &&
           the_state.state == program_state::playing;
}

}  // namespace

void table_screen_shown(const pc_model& model) {
    table_state& state = the_state;
    const int turn_side = marked_turn(model);
    const bool turn_changed = turn_side != state.turn_side;
    if (turn_changed) {
        state.turn_side = turn_side;
        state.turn_passed = false;
        send_state();
    }
    const bool fresh = !state.sent || model.mode != state.mode || model.background_colour != state.background;
    if (model.mode == video_mode::graphics) {
        if (!fresh && !turn_changed && shown_texts().version == state.texts_version) return;
        state.texts_version = shown_texts().version;
        if (fresh || model.background_colour != play_background) {
            const std::string record = graphics_record(model, turn_side);
            kv_table_screen(record.data(), static_cast<int>(record.size()));
        }
        if (model.background_colour == play_background) send_places(fresh, turn_side);
    } else {
        if (!fresh && model.screen_version == state.screen_version) return;
        const std::string record = text_record(model);
        kv_table_screen(record.data(), static_cast<int>(record.size()));
    }
    state.sent = true;
    state.mode = model.mode;
    state.background = model.background_colour;
    state.screen_version = model.screen_version;
}

void table_program_waits(bool until_key, int64_t length_ms) {
    table_state& state = the_state;
    const program_state now =
        until_key && length_ms > longest_poll_ms ? program_state::reading_key : program_state::playing;
    if (now == state.state && state.state_sent) return;
    state.state = now;
    state.state_sent = true;
    send_state();
}

void table_key_taken() {
    table_state& state = the_state;
    // The screen as it is now, not as last shown: a key that came during
    // the click is read as the next turn starts, before that turn's marker
    // is ever shown, and it passes that turn.
    const int turn_side = marked_turn(pc());
    if (turn_side < 0) return;
    if (turn_side == state.turn_side && state.turn_passed) return;  // it ends the pause, not a turn
    state.turn_side = turn_side;
    state.turn_passed = true;
    send_state();
}

bool table_tap_counts(int half) {
    const table_state& state = the_state;
    if (!in_play()) return true;
    // A key already waiting ends the coming turn: a second one would end
    // the turn after it.
    if (state.turn_side < 0 || key_in_queue()) return false;
    // Once the running turn has passed, during the click before the next
    // one, the next player's tap is that player's key, as a key typed then
    // is; the player who just passed passes nothing more.
    const int ending_side = state.turn_passed ? 1 - state.turn_side : state.turn_side;
    return half == ending_side;
}

bool table_key_button_counts(uint8_t code) {
    const table_state& state = the_state;
    if (!in_play() || code == esc_code) return true;
    return state.turn_side >= 0 && !state.turn_passed && !key_in_queue();
}
