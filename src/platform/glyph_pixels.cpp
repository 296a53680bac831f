#include "platform/glyph_pixels.h"

#include <algorithm>
#include <cstddef>

#include "platform/graphics_lines.h"

namespace {

constexpr int font_count = 2;  // triplex and gothic
constexpr int size_count = 11;
// Room for the offsets of the glyphs in use: a size-5 digit covers a few
// hundred pixels, so the clock's texts take a few thousand. Untouched
// room costs no memory.
constexpr int most_offsets = 1 << 16;

// A glyph's pixels are kept from its second drawing on: the title's large
// letters, drawn once, take no memory.
enum class state : uint8_t { unknown, drawn_once, kept, no_room };

struct kept_glyph {
    state known;
    glyph_pixel_offsets pixels;
};

kept_glyph kept[font_count][size_count][stroke_glyph_count];
int32_t offsets[most_offsets];
int used = 0;

}  // namespace

const glyph_pixel_offsets* glyph_pixels(const stroke_font& font, const stroke_glyph& glyph, int size,
                                        const int16_t* scaled) {
    if (size < 0 || size >= size_count) return nullptr;
    kept_glyph& entry = kept[&font == &triplex_stroke_font ? 0 : 1][size][&glyph - font.glyphs];
    if (entry.known == state::kept) return &entry.pixels;
    if (entry.known == state::no_room) return nullptr;
    if (entry.known == state::unknown) {
        entry.known = state::drawn_once;
        return nullptr;
    }
    int32_t* const first = offsets + used;
    int count = 0;
    bool room = true;
    for_each_glyph_segment(font, glyph, scaled, [&](int x1, int y1, int x2, int y2) {
        walk_inside_segment(x1, y1, x2, y2, [&](ptrdiff_t index) {
            if (used + count == most_offsets) {
                room = false;
                return;
            }
            first[count++] = static_cast<int32_t>(index);
        });
    });
    if (!room) {
        entry.known = state::no_room;
        return nullptr;
    }
    // Strokes meet and cross: each pixel once.
    std::sort(first, first + count);
    count = static_cast<int>(std::unique(first, first + count) - first);
    used += count;
    entry = {state::kept, {first, count}};
    return &entry.pixels;
}
