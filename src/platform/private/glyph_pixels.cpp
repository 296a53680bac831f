#include "platform/private/glyph_pixels.h"

#include <algorithm>
#include <cstddef>

#include "platform/private/graphics_lines.h"

namespace {

constexpr int font_count = 2;  // triplex and gothic
constexpr int size_count = 11;
// Room for the offsets of the glyphs drawn more than once: a size-5 digit
// covers a hundred or two pixels, so the clock's texts take a few
// thousand. Untouched room costs no memory.
constexpr int most_offsets = 1 << 16;
constexpr int most_kept = 1024;

enum state : uint8_t { unknown, drawn_once, kept, no_room };

glyph_facts facts[font_count][size_count][stroke_glyph_count];
glyph_pixel_offsets kept_pixels[most_kept];
int kept_count = 0;
int32_t offsets[most_offsets];
int used = 0;

}  // namespace

glyph_facts& facts_of(const stroke_font& font, const stroke_glyph& glyph, int size) {
    return facts[&font == &triplex_stroke_font ? 0 : 1][size][&glyph - font.glyphs];
}

const glyph_pixel_offsets* glyph_pixels(glyph_facts& record, const stroke_font& font, const stroke_glyph& glyph,
                                        const int16_t* scaled) {
    if (record.pixels_state == kept) return &kept_pixels[record.pixels_entry];
    if (record.pixels_state == no_room) return nullptr;
    if (record.pixels_state == unknown) {
        record.pixels_state = drawn_once;
        return nullptr;
    }
    int32_t* const first = offsets + used;
    int count = 0;
    bool room = kept_count < most_kept;
    for_each_glyph_segment(font, glyph, scaled, [&](int x1, int y1, int x2, int y2) {
        walk_inside_segment(x1, y1, x2, y2, [&](ptrdiff_t index) {
            if (used + count == most_offsets) {
                room = false;
                return;
            }
            if (room) first[count++] = static_cast<int32_t>(index);
        });
    });
    if (!room) {
        record.pixels_state = no_room;
        return nullptr;
    }
    // Strokes meet and cross: each pixel once.
    std::sort(first, first + count);
    count = static_cast<int>(std::unique(first, first + count) - first);
    used += count;
    kept_pixels[kept_count] = {first, count};
    record.pixels_entry = static_cast<uint16_t>(kept_count++);
    record.pixels_state = kept;
    return &kept_pixels[record.pixels_entry];
}
