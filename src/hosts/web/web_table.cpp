#include "hosts/web/web_table.h"

#include <string>

#include "hosts/web/web_page.h"
#include "platform/cp437_unicode.h"
#include "platform/host.h"
#include "platform/screen_texts.h"

namespace {

// A key read waits an hour at a time, a polling pass at most to the next
// second: anything longer than this is a read.
constexpr int64_t longest_poll_ms = 60'000;
constexpr uint8_t play_background = 15;
constexpr uint8_t turn_marker_colour = 12;
// A row of the turn strip, and the first columns of each end's patterned
// block (its pattern sets half the pixels of every row).
constexpr int turn_strip_row = 40;
constexpr int white_block_x = 26;
constexpr int black_block_x = 607;
constexpr int block_probe_width = 8;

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
};

table_state the_state;

bool marker_at(const pc_model& model, int x) {
    const uint8_t* row = model.pixels + turn_strip_row * screen_width;
    for (int i = 0; i < block_probe_width; ++i)
        if ((row[x + i] & 0x0F) == turn_marker_colour) return true;
    return false;
}

int marked_turn(const pc_model& model) {
    if (model.mode != video_mode::graphics || model.background_colour != play_background) return -1;
    const bool white = marker_at(model, white_block_x);
    const bool black = marker_at(model, black_block_x);
    if (white == black) return -1;
    return white ? 0 : 1;
}

void append_code(std::string& out, uint8_t code) {
    append_utf8(out, code == 0 ? U' ' : cp437_code_point(code));
}

// "graphics BACKGROUND TURN" and a line for each text:
// "X BASELINE COLOUR SIZE LEFT RIGHT<tab>TEXT".
std::string graphics_record(const pc_model& model, int turn_side) {
    static screen_text_run runs[screen_texts::capacity];
    const int count = screen_text_runs(shown_texts(), runs, screen_texts::capacity);
    std::string record = "graphics " + std::to_string(model.background_colour) + ' ' + std::to_string(turn_side);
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
    std::string record = "text " + std::to_string(model.cursor_row) + ' ' + std::to_string(model.cursor_column) +
                         ' ' + (model.cursor_visible ? '1' : '0');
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
        const std::string record = graphics_record(model, turn_side);
        kv_table_screen(record.data(), static_cast<int>(record.size()));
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
    if (pc().mode != video_mode::graphics || state.turn_side < 0 || state.turn_passed) return;
    state.turn_passed = true;
    send_state();
}

bool table_tap_counts(int half) {
    const table_state& state = the_state;
    const pc_model& model = pc();
    const bool in_play = model.mode == video_mode::graphics && model.background_colour == play_background &&
                         state.state == program_state::playing;
    if (!in_play) return true;
    return half == state.turn_side && !state.turn_passed && !key_waiting();
}
