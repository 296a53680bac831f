/*
 * Keeps the single PC model, resets it in place and turns colour numbers into RGB.
 */
#include "platform/front_ends/pc_model.h"

#include <cstring>

namespace {
pc_model the_pc;
}

pc_model& pc() { return the_pc; }

void reset_pc_model() {
    pc_model& model = the_pc;
    std::memset(&model, 0, sizeof model);
    model.mode = video_mode::text;
    for (text_cell& cell : model.cells) cell = {' ', default_text_attribute};
    model.cursor_visible = true;
    model.text_attribute = default_text_attribute;
    // Starts at 1 because a row's since of 0 means not known.
    model.screen_version = 1;
}

uint32_t shown_rgb(const pc_model& model, uint8_t colour_number) {
    colour_number &= 0x0F;
    // A background_colour of 0x14 shows entry 0 as 4, 0xAA0000.
    if (model.mode == video_mode::graphics && colour_number == 0) colour_number = model.background_colour & 0x0F;
    return pc_palette_rgb[colour_number];
}
