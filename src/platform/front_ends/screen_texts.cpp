/*
 * Keeps one shared record of the characters standing on the graphics screen and groups them into
 * runs of text on request. The note functions edit the record as drawing happens: a drawn
 * character replaces what stood at its place, a covering fill takes characters away, a clear
 * empties it. They bump the version so that a viewer can tell its copy is old. Grouping reads the
 * record without changing it, sorting pointers, joining neighbours and then ordering the runs for
 * reading.
 */
#include "platform/front_ends/screen_texts.h"

#include <algorithm>
#include <cstring>

#include "platform/front_ends/pc_model.h"

namespace {

screen_texts the_texts;

// Closes the gap, so the rest stay in the order drawn. Later entries move down by one, which is
// why loops that remove go from the end: the entries that move have already been looked at.
void remove_at(int index) {
    screen_texts& texts = the_texts;
    std::memmove(&texts.characters[index], &texts.characters[index + 1],
                 sizeof(screen_character) * static_cast<size_t>(texts.count - index - 1));
    --texts.count;
}

// Code and colour are left out on purpose: another letter or colour at the same place is still a
// match, and so replaces the old one.
bool same_place(const screen_character& character, const drawn_character& drawn) {
    return character.origin_x == drawn.origin_x && character.baseline == drawn.baseline &&
           character.font == drawn.font && character.size == drawn.size;
}

// All four edges count as inside, unlike a pixel_box, whose right and bottom lie just outside.
bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

pixel_box united(pixel_box a, pixel_box b) {
    // A box without width must not take part, or its coordinates would stretch the result towards
    // a place where nothing is.
    if (a.left >= a.right) return b;
    if (b.left >= b.right) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Run order: by line, then along it.
bool drawn_before(const screen_character* a, const screen_character* b) {
    // Whatever a run must share is compared before the position, so its characters end up next to
    // each other in the sorted order, from left to right.
    if (a->baseline != b->baseline) return a->baseline < b->baseline;
    if (a->font != b->font) return a->font < b->font;
    if (a->size != b->size) return a->size < b->size;
    if (a->colour != b->colour) return a->colour < b->colour;
    return a->origin_x < b->origin_x;
}

// Top to bottom, then left to right.
bool shown_before(const screen_text_run& a, const screen_text_run& b) {
    if (a.box.top != b.box.top) return a.box.top < b.box.top;
    return a.box.left < b.box.left;
}

// Stable, in place and without allocating: a screen holds a few runs, and
// they are put in order every time it changes.
void order_runs(screen_text_run* runs, int count) {
    for (int index = 1; index < count; ++index) {
        // The comparison is strict, so runs with equal corners keep their order.
        if (!shown_before(runs[index], runs[index - 1])) continue;
        const screen_text_run moving = runs[index];
        int place = index;
        for (; place > 0 && shown_before(moving, runs[place - 1]); --place) runs[place] = runs[place - 1];
        runs[place] = moving;
    }
}

}  // namespace

const screen_texts& shown_texts() { return the_texts; }

void note_character_drawn(const drawn_character& drawn) {
    screen_texts& texts = the_texts;
    // Whatever stood at the same place is overdrawn: in the background
    // colour that is its erasing, in another colour the new one replaces it.
    for (int index = texts.count - 1; index >= 0; --index)
        if (same_place(texts.characters[index], drawn)) remove_at(index);
    // Counted even if the character is not kept below, since drawing in the background colour may
    // just have erased one.
    ++texts.version;
    const pc_model& model = pc();
    const uint8_t colour = drawn.colour & 0x0F;
    // Colour 0 is shown as the background, so either way the character cannot be seen and only its
    // erasing counts.
    if (colour == 0 || colour == (model.background_colour & 0x0F)) return;
    if (texts.count == screen_texts::capacity) {
        // Stays set until the screen is cleared or the record reset; removing characters makes
        // room again but does not bring back the missed one.
        texts.overflowed = true;
        return;
    }
    texts.characters[texts.count++] = {drawn.cell,
                                       drawn.ink,
                                       static_cast<int16_t>(drawn.origin_x),
                                       static_cast<int16_t>(drawn.baseline),
                                       drawn.code,
                                       colour,
                                       drawn.font,
                                       drawn.size};
}

void note_area_covered(int left, int top, int right, int bottom) {
    screen_texts& texts = the_texts;
    // The corners may come in either order.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    bool changed = false;
    for (int index = texts.count - 1; index >= 0; --index) {
        const pixel_box& ink = texts.characters[index].ink;
        // A character with no ink (a space) goes with its cell's centre.
        const pixel_box& box = ink.left < ink.right ? ink : texts.characters[index].cell;
        // Right and bottom are exclusive, hence the - 1: a box from 8 to 16 has its centre at 11,
        // so a fill of columns 0..11 can take it and one of 0..10 leaves it.
        if (inside((box.left + box.right - 1) / 2, (box.top + box.bottom - 1) / 2, left, top, right, bottom)) {
            remove_at(index);
            changed = true;
        }
    }
    if (changed) ++texts.version;
}

void note_screen_cleared() {
    the_texts.count = 0;
    the_texts.overflowed = false;
    ++the_texts.version;
}

void note_console_cleared() { ++the_texts.console_clears; }

void reset_screen_texts() {
    const uint32_t version = the_texts.version;
    std::memset(&the_texts, 0, sizeof the_texts);
    // Viewers compare versions: a fresh record is still a change.
    the_texts.version = version + 1;
}

int screen_text_runs(const screen_texts& texts, screen_text_run* runs, int capacity) {
    // Pointers are sorted, not characters, so the record itself stays in the order drawn.
    const screen_character* order[screen_texts::capacity];
    for (int index = 0; index < texts.count; ++index) order[index] = &texts.characters[index];
    // Through a lambda, so that the comparison is inlined into the sort.
    std::sort(order, order + texts.count,
              [](const screen_character* a, const screen_character* b) { return drawn_before(a, b); });
    int count = 0;
    for (int index = 0; index < texts.count; ++index) {
        const screen_character& character = *order[index];
        screen_text_run* run = count > 0 ? &runs[count - 1] : nullptr;
        // The next cell must start exactly where the last one ended: after a cell from 8 to 16,
        // one starting at 16 joins the run and one at 17 starts another. A full run is also
        // followed by a new one.
        const bool continues = run != nullptr && run->baseline == character.baseline && run->font == character.font &&
                               run->size == character.size && run->colour == character.colour &&
                               run->end_x == character.cell.left && run->length < screen_text_run::most_characters;
        if (!continues) {
            // When there is no room, the runs left out are the last in sorting order, by baseline
            // first; ordering for reading comes after.
            if (count == capacity) break;
            run = &runs[count++];
            run->length = 0;
            run->colour = character.colour;
            run->font = character.font;
            run->size = character.size;
            run->origin_x = character.origin_x;
            run->baseline = character.baseline;
            run->box = character.cell;
        }
        run->text[run->length++] = static_cast<char>(character.code);
        run->text[run->length] = '\0';
        run->end_x = character.cell.right;
        // Ink may reach beyond its cell, so both are united; empty ink adds nothing.
        run->box = united(united(run->box, character.cell), character.ink);
    }
    order_runs(runs, count);
    return count;
}
