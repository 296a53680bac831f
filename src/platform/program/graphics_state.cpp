// Entering and leaving graphics, and the settings the drawing calls use.
#include <cstring>

#include "platform/front_ends/host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/private/fill_patterns.h"
#include "platform/private/graphics_internal.h"
#include "platform/program/graphics.h"
#include "platform/program/services.h"

namespace {

constexpr int user_line = 4;
constexpr int thick_width = 3;

// Bit 15 first. A style it does not know draws solid.
uint16_t line_pattern_of(int16_t style, uint16_t user_pattern) {
    switch (style) {
    case 1: return 0xCCCC;  // dotted
    case 2: return 0xFF18;  // centre: long dash, short dash
    case 3: return 0xF8F8;  // dashed
    case user_line: return user_pattern;
    default: return 0xFFFF;
    }
}

uint8_t colour_number(int16_t colour) { return static_cast<uint8_t>(colour & 0x0F); }

constexpr graphics_settings start_up_settings = {
    /*colour=*/15,
    /*fill_pattern=*/solid_fill,
    /*fill_colour=*/15,
    /*line_style=*/solid_line,
    /*line_pattern=*/0xFFFF,
    /*line_thickness=*/norm_width,
    /*font=*/default_font,
    /*direction=*/horiz_dir,
    /*size=*/1,
    /*justify_horizontal=*/left_text,
    /*justify_vertical=*/top_text,
};

}  // namespace

void require_graphics() {
    if (pc().graphics_initialized) return;
    print_stdout("BGI Error: Graphics not initialized (use 'initgraph')\n");
    exit_program(255);
}

void start_graphics(int16_t background_colour) {
    pc_model& model = pc();
    model.mode = video_mode::graphics;
    model.graphics_initialized = true;
    std::memset(model.pixels, 0, sizeof model.pixels);
    for (uint32_t& version : model.row_versions) version = model.screen_version;
    for (drawn_columns& columns : model.row_columns) columns.since = 0;
    note_screen_cleared();
    model.graphics = start_up_settings;
    setbkcolor(background_colour);
    current_host().mode_changed(video_mode::graphics, model.background_colour);
    mark_screen_changed();
}

void setbkcolor(int16_t colour) {
    require_graphics();
    // Sixteen palette entries: only the low four bits name one.
    pc().background_colour = colour_number(colour);
    mark_screen_changed();
}

void closegraph() {
    require_graphics();
    pc_model& model = pc();
    model.mode = video_mode::text;
    model.graphics_initialized = false;
    note_screen_cleared();
    // Setting the mode again clears the text screen and homes the cursor,
    // in the console's own colours.
    for (text_cell& cell : model.cells) cell = {' ', default_text_attribute};
    model.cursor_row = 0;
    model.cursor_column = 0;
    model.cursor_visible = true;
    model.text_attribute = default_text_attribute;
    current_host().mode_changed(video_mode::text, 0);
    mark_screen_changed();
}

void setcolor(int16_t colour) {
    require_graphics();
    pc().graphics.colour = colour_number(colour);
}

void setfillstyle(int16_t pattern, int16_t colour) {
    require_graphics();
    pc().graphics.fill_pattern = known_fill_pattern(pattern);
    pc().graphics.fill_colour = colour_number(colour);
}

void setlinestyle(int16_t style, uint16_t pattern, int16_t thickness) {
    require_graphics();
    graphics_settings& settings = pc().graphics;
    settings.line_style = (style >= solid_line && style <= user_line) ? static_cast<uint8_t>(style) : solid_line;
    settings.line_pattern = line_pattern_of(style, pattern);
    settings.line_thickness = thickness == thick_width ? thick_width : norm_width;
}
