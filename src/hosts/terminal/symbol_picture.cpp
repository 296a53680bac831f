// Block symbols: the picture is first scaled to chafa's working size (8x8
// pixels a cell) with ink winning, then chafa picks a symbol and two
// colours a cell; the colours are snapped back to the 16 colour numbers, so
// the terminal gets them by number. Only the cells whose pixels changed are
// worked out again (chafa does each cell on its own), and only the cells
// that then look different are sent.
#include <chafa.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "hosts/terminal/ink_reduce.h"
#include "hosts/terminal/picture_layout.h"
#include "hosts/terminal/picture_output.h"
#include "platform/front_ends/byte_words.h"
#include "platform/front_ends/pc_model.h"

namespace terminal {

namespace {

constexpr int symbol_pixels = 8;  // chafa's symbols are 8x8 pixels
constexpr size_t most_remembered_cells = 8192;

// Four bytes a cell: a terminal of 160x48 keeps two of these pictures.
struct symbol_cell {
    char32_t character : 21;  // Unicode's range
    int ink : 5;              // a colour number or default_colour
    int paper : 5;
    bool known : 1;
    bool operator==(const symbol_cell& other) const {
        return known && other.known && character == other.character && ink == other.ink && paper == other.paper;
    }
};
static_assert(sizeof(symbol_cell) == 4);

int8_t nearest_colour_number(gint rgb) {
    const int red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    int best = 0;
    int best_distance = INT_MAX;
    for (int number = 0; number < 16; ++number) {
        const uint32_t palette = pc_palette_rgb[number];
        const int dr = red - static_cast<int>(palette >> 16), dg = green - static_cast<int>((palette >> 8) & 0xFF),
                  db = blue - static_cast<int>(palette & 0xFF);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = number;
        }
    }
    return static_cast<int8_t>(best);
}

// The block symbol that is the rest of the cell, where there is one: the
// same look with ink and paper exchanged.
char32_t complement_of(char32_t character) {
    switch (character) {
    case U'▀': return U'▄';
    case U'▄': return U'▀';
    case U'▌': return U'▐';
    case U'▐': return U'▌';
    case U'▖': return U'▜';
    case U'▜': return U'▖';
    case U'▗': return U'▛';
    case U'▛': return U'▗';
    case U'▘': return U'▟';
    case U'▟': return U'▘';
    case U'▝': return U'▙';
    case U'▙': return U'▝';
    case U'▚': return U'▞';
    case U'▞': return U'▚';
    default: return 0;
    }
}

// One form for what looks the same, so that unchanged cells compare equal:
// of a symbol and its complement, the one with the lower ink number.
symbol_cell normalised(char32_t character, int8_t ink, int8_t paper) {
    if (character == U'█') return {U' ', ink, ink, true};
    if (character == U' ' || ink == paper) return {U' ', paper, paper, true};
    const char32_t complement = complement_of(character);
    if (complement != 0 && ink > paper) return {complement, paper, ink, true};
    return {character, ink, paper, true};
}

// The form of a cell that needs the fewer colour changes after pen: a
// flashing square's pattern is often a symbol and its complement side by
// side, which then keep one pen.
symbol_cell form_for_pen(const symbol_cell& cell, const pen& current) {
    const char32_t complement = complement_of(cell.character);
    if (complement == 0) return cell;
    const int as_is = (cell.ink != current.ink) + (cell.paper != current.paper);
    const int exchanged = (cell.paper != current.ink) + (cell.ink != current.paper);
    if (exchanged >= as_is) return cell;
    return {complement, cell.paper, cell.ink, true};
}

// A cell's 8x8 colour numbers, four bits each: pixel x of row y at bits
// (y * 8 + x) * 4.
using cell_pixels = std::array<uint64_t, 4>;

// A cell of exactly two colours, as the shape of the higher one (15) on
// the lower (0). chafa's choice for such a cell then depends on the shape
// alone: in the cell's own colours its median colours can be blends
// neither colour has, and a flashing square's fill pattern would be worked
// out anew in each of its fifteen colours.
struct cell_colours {
    bool two = false;
    int8_t low = 0;
    int8_t high = 0;
    cell_pixels shape{};
};

constexpr uint64_t nibble_ones = 0x1111111111111111ull;

// Bit 0 of each nibble of word set where that nibble is not colour.
uint64_t other_nibbles(uint64_t word, uint64_t colour) {
    const uint64_t difference = word ^ (nibble_ones * colour);
    return (difference | difference >> 1 | difference >> 2 | difference >> 3) & nibble_ones;
}

cell_colours two_colour_shape(const cell_pixels& pixels) {
    cell_colours colours;
    const uint64_t first = pixels[0] & 0x0F;
    uint64_t second = 16;
    for (uint64_t part : pixels)
        if (const uint64_t others = other_nibbles(part, first); others != 0) {
            second = (part >> __builtin_ctzll(others)) & 0x0F;
            break;
        }
    if (second == 16) return colours;
    for (uint64_t part : pixels)
        if ((other_nibbles(part, first) & other_nibbles(part, second)) != 0) return colours;
    colours.two = true;
    colours.low = static_cast<int8_t>(std::min(first, second));
    colours.high = static_cast<int8_t>(std::max(first, second));
    for (size_t part = 0; part < pixels.size(); ++part)
        colours.shape[part] = (~other_nibbles(pixels[part], static_cast<uint64_t>(colours.high)) & nibble_ones) * 0x0F;
    return colours;
}

// A cell worked out as a shape, in the colours of the cell it stands for.
symbol_cell in_colours(const symbol_cell& cell, const cell_colours& colours) {
    if (!colours.two) return cell;
    const auto colour = [&](int number) {
        // Black and white come back; a blend would, lighter or darker.
        const uint32_t rgb = pc_palette_rgb[number & 0x0F];
        const int light =
            static_cast<int>((rgb >> 16) & 0xFF) + static_cast<int>((rgb >> 8) & 0xFF) + static_cast<int>(rgb & 0xFF);
        return light >= 3 * 0x80 ? colours.high : colours.low;
    };
    return normalised(cell.character, colour(cell.ink), colour(cell.paper));
}

class symbol_picture final : public picture_output {
public:
    symbol_picture(colour_depth depth, bool share_alike) : depth_(depth), share_alike_(share_alike) {
        chafa_set_n_threads(1);
        symbols_ = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(
            symbols_,
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SPACE));
        chafa_symbol_map_remove_by_tags(
            symbols_,
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS | CHAFA_SYMBOL_TAG_UGLY));
    }
    ~symbol_picture() override {
        if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
        chafa_symbol_map_unref(symbols_);
    }
    symbol_picture(const symbol_picture&) = delete;
    symbol_picture& operator=(const symbol_picture&) = delete;

    void begin(const terminal_size& size, screen_writer& writer) override {
        // Block symbols are square in chafa's eyes; the terminal's cells are
        // not, so the box keeps the picture's aspect in terminal pixels.
        box_ = fit_picture(size.columns, size.rows, size.cell_width, size.cell_height, screen_width, screen_height);
        columns_ = std::max(size.columns, 1);
        rows_ = std::max(size.rows, 1);
        picture_.assign(static_cast<size_t>(box_.columns) * box_.rows, symbol_cell{U' ', 0, 0, false});
        column_reads_.clear();
        row_reads_.clear();
        shown_.assign(static_cast<size_t>(columns_) * rows_, symbol_cell{U' ', 0, 0, false});
        everything_changed_ = true;
        writer.set_depth(depth_);
        // Row by row: a whole-screen clear pushes the screen into the
        // scrollback where there is no alternate screen (GNU screen).
        writer.set_pen(default_pen);
        for (int row = 0; row < rows_; ++row) writer.put_raw("\x1b[" + std::to_string(row + 1) + ";1H\x1b[2K");
        writer.forget();
    }

    cell_box box() const override { return box_; }

    void update(const uint8_t* frame, const row_span* changes, uint8_t paper, screen_writer& writer,
                const text_overlay* overlay) override {
        changes_ = changes;
        const indexed_picture source{frame, screen_width, screen_height};
        // Cleared as they are sent: a second of play looks at a few rows.
        const size_t cells = static_cast<size_t>(columns_) * rows_;
        if (worked_.size() != cells || worked_rows_.size() != static_cast<size_t>(rows_)) {
            worked_.assign(cells, 0);
            worked_rows_.assign(static_cast<size_t>(rows_), 0);
        }
        work_out_changed_cells(source, paper);
        const bool paper_changed = paper != paper_;
        paper_ = paper;
        // Texts that do not fit this terminal are not shown.
        overlay_ = overlay != nullptr && overlay->cells.size() == cells ? overlay : nullptr;
        if (everything_changed_ || paper_changed || (overlay != nullptr && !had_overlay_)) mark_around_box();
        mark_texts(overlay != nullptr);
        had_overlay_ = overlay_ != nullptr;
        had_texts_ = overlay != nullptr;
        everything_changed_ = false;
        send_changed_cells(writer, overlay != nullptr);
        overlay_ = nullptr;
    }

private:
    // The cells of a row whose pixels, or the pixel left of them or the two
    // above them (the thickening looks there too), changed: columns
    // first..end-1 (the changed pixels of a band of rows are taken as one
    // span); false when none did. Cleared again as they are worked out.
    bool mark_dirty_cells(int row, std::vector<bool>& dirty, int& first, int& end) {
        const source_reads& rows = row_reads_[static_cast<size_t>(row)];
        int left = screen_width, right = 0;
        if (everything_changed_) {
            left = 0;
            right = screen_width;
        }
        for (int y = std::max<int>(rows.first, 0); y < rows.end && !everything_changed_; ++y) {
            const row_span& span = changes_[y];
            if (span.left >= span.right) continue;
            left = std::min<int>(left, span.left);
            right = std::max<int>(right, span.right);
        }
        if (left >= right) return false;
        first = 0;
        while (first < box_.columns && column_reads_[static_cast<size_t>(first)].end <= left) ++first;
        end = first;
        while (end < box_.columns && column_reads_[static_cast<size_t>(end)].first < right)
            dirty[static_cast<size_t>(end++)] = true;
        return first < end;
    }

    // The picture's cells whose pixels changed, worked out again.
    void work_out_changed_cells(const indexed_picture& source, uint8_t paper) {
        const int target_width = box_.columns * symbol_pixels;
        const int target_height = box_.rows * symbol_pixels;
        std::vector<bool>& dirty = dirty_;
        dirty.resize(static_cast<size_t>(box_.columns));
        prepare_reads(source, target_width, target_height);
        ++alike_generation_;
        for (int row = 0; row < box_.rows; ++row) {
            int first_dirty = 0, end_dirty = 0;
            if (!mark_dirty_cells(row, dirty, first_dirty, end_dirty)) continue;
            if (share_alike_) take_out_alike_cells(source, row, dirty, first_dirty, end_dirty);
            for (int column = first_dirty; column < end_dirty;) {
                if (!dirty[static_cast<size_t>(column)]) {
                    ++column;
                    continue;
                }
                int end = column;
                while (end < end_dirty && dirty[static_cast<size_t>(end)]) dirty[static_cast<size_t>(end++)] = false;
                look_up_cells(source, target_width, target_height, row, column, end, paper);
                column = end;
            }
        }
        work_out_unknown_cells();
    }

    // Around the picture the terminal shows the screen's paper, not its own
    // background.
    void mark_around_box() {
        for (int row = 0; row < rows_; ++row)
            for (int column = 0; column < columns_; ++column)
                if (!inside_box(row, column)) mark_worked(row, column);
    }

    // The cells the texts change: all of them when texts come or go (or
    // stop fitting), else where they changed (a new second changes one).
    void mark_texts(bool texts_given) {
        if ((overlay_ != nullptr) != had_overlay_ || texts_given != had_texts_) {
            std::fill(worked_.begin(), worked_.end(), 1);
            std::fill(worked_rows_.begin(), worked_rows_.end(), 1);
            return;
        }
        if (overlay_ == nullptr) return;
        const cell_box& changed = overlay_->changed;
        const int left = std::max(changed.left, 0), right = std::min(changed.left + changed.columns, columns_);
        for (int row = std::max(changed.top, 0); row < std::min(changed.top + changed.rows, rows_) && left < right;
             ++row) {
            std::fill(worked_.begin() + row * columns_ + left, worked_.begin() + row * columns_ + right, uint8_t{1});
            worked_rows_[static_cast<size_t>(row)] = 1;
        }
    }

    // The source pixels each column and row of cells is made from, and how
    // (kind: cells of one kind map alike; -1 at the picture's edge).
    struct source_reads {
        int16_t first;
        int16_t end;
        int16_t kind;
    };
    // What each column and row of cells is made from: the source pixels its
    // target pixels take (with the pixel left of them and the two rows
    // above, where the thickening looks), and a number for how its target
    // pixels map onto them. Two cells with the same numbers whose source
    // pixels there are the same come out the same.
    void prepare_reads(const indexed_picture& source, int target_width, int target_height) {
        if (column_reads_.size() == static_cast<size_t>(box_.columns) &&
            row_reads_.size() == static_cast<size_t>(box_.rows))
            return;
        const auto axis_reads = [](int cells, int source_size, auto footprint_of, std::vector<source_reads>& reads,
                                   int before) {
            reads.clear();
            std::vector<std::array<int16_t, 2 * symbol_pixels>> mappings;
            for (int cell = 0; cell < cells; ++cell) {
                std::array<int16_t, 2 * symbol_pixels> mapping{};
                int first = source_size, end = 0;
                for (int pixel = 0; pixel < symbol_pixels; ++pixel) {
                    const auto [from, to] = footprint_of(cell * symbol_pixels + pixel);
                    first = std::min(first, from);
                    end = std::max(end, to);
                    mapping[2 * static_cast<size_t>(pixel)] = static_cast<int16_t>(from);
                    mapping[2 * static_cast<size_t>(pixel) + 1] = static_cast<int16_t>(to);
                }
                first -= before;
                for (int16_t& at : mapping) at = static_cast<int16_t>(at - first);
                // At the picture's edge the thickening has less to look at.
                const bool whole = first >= 0 && end <= source_size;
                size_t kind = 0;
                while (kind < mappings.size() && mappings[kind] != mapping) ++kind;
                if (kind == mappings.size()) mappings.push_back(mapping);
                reads.push_back(
                    {static_cast<int16_t>(first), static_cast<int16_t>(end), static_cast<int16_t>(whole ? kind : -1)});
            }
        };
        axis_reads(
            box_.columns, source.width,
            [&](int x) {
                const pixel_rect read = source_footprint(source, target_width, target_height, {x, 0, x + 1, 1});
                return std::pair<int, int>{read.left, read.right};
            },
            column_reads_, 1);
        axis_reads(
            box_.rows, source.height,
            [&](int y) {
                const pixel_rect read = source_footprint(source, target_width, target_height, {0, y, 1, y + 1});
                return std::pair<int, int>{read.top, read.bottom};
            },
            row_reads_, 2);
    }

    // The source pixels a cell is made from, a row at a time as up to two
    // words (at most 16 pixels a row; wider cells are not shared).
    struct read_words {
        uint64_t low;
        uint64_t high;
    };
    // The pixels of a row's low word that belong to the cell.
    static uint64_t low_word_mask(const source_reads& columns) {
        const int width = columns.end - columns.first;
        return width < 8 ? (uint64_t{1} << (8 * width)) - 1 : ~uint64_t{0};
    }
    static read_words words_at(const indexed_picture& source, int y, const source_reads& columns) {
        const uint8_t* row = source.pixels + static_cast<ptrdiff_t>(y) * source.width;
        const int width = columns.end - columns.first;
        uint64_t low;
        if (columns.first + 8 <= source.width) {
            std::memcpy(&low, row + columns.first, sizeof low);
        } else {
            // Not past the row's end: the last eight pixels, moved down.
            std::memcpy(&low, row + source.width - 8, sizeof low);
            low >>= 8 * (columns.first + 8 - source.width);
        }
        low &= low_word_mask(columns);
        uint64_t high = 0;
        if (width > 8) std::memcpy(&high, row + columns.end - 8, sizeof high);
        return {low, high};
    }

    bool sharable(int row, int column) const {
        const source_reads& columns = column_reads_[static_cast<size_t>(column)];
        return columns.kind >= 0 && row_reads_[static_cast<size_t>(row)].kind >= 0 && columns.end - columns.first <= 16;
    }

    // A cell's reads that are one word a row, taken where they start: the
    // usual case (a cell a few pixels wide, away from the right edge), read
    // without words_at's tests at every row.
    static bool one_word_reads(const indexed_picture& source, const source_reads& columns) {
        return columns.end - columns.first <= 8 && columns.first + 8 <= source.width;
    }

    uint64_t reads_hash(const indexed_picture& source, int row, int column) const {
        const source_reads& columns = column_reads_[static_cast<size_t>(column)];
        const source_reads& rows = row_reads_[static_cast<size_t>(row)];
        // Rows summed rather than chained, so their products overlap in
        // time: a collision only costs a comparison.
        uint64_t sum = static_cast<uint64_t>(columns.kind) << 32 | static_cast<uint64_t>(rows.kind);
        // One row's part: both ways of reading give the same, so cells read
        // either way find each other.
        const auto row_part = [](read_words words, uint64_t weight) {
            return (words.low ^ weight) * (weight | 1) + (words.high ^ (weight >> 7)) * 0xff51afd7ed558ccdull;
        };
        uint64_t weight = 0x9e3779b97f4a7c15ull;
        if (one_word_reads(source, columns)) {
            const uint64_t mask = low_word_mask(columns);
            const uint8_t* at = source.pixels + static_cast<ptrdiff_t>(rows.first) * source.width + columns.first;
            for (int y = rows.first; y < rows.end; ++y, at += source.width, weight += 0x6a09e667f3bcc909ull) {
                uint64_t low;
                std::memcpy(&low, at, sizeof low);
                sum += row_part({low & mask, 0}, weight);
            }
        } else {
            for (int y = rows.first; y < rows.end; ++y, weight += 0x6a09e667f3bcc909ull)
                sum += row_part(words_at(source, y, columns), weight);
        }
        return (sum ^ (sum >> 29)) * 0xc4ceb9fe1a85ec53ull;
    }

    bool same_reads(const indexed_picture& source, int row, int column, int other_row, int other_column) const {
        const source_reads& columns = column_reads_[static_cast<size_t>(column)];
        const source_reads& other_columns = column_reads_[static_cast<size_t>(other_column)];
        const source_reads& rows = row_reads_[static_cast<size_t>(row)];
        const source_reads& other_rows = row_reads_[static_cast<size_t>(other_row)];
        if (columns.kind != other_columns.kind || rows.kind != other_rows.kind) return false;
        // One kind: the same widths, so both are one word a row or neither.
        if (one_word_reads(source, columns) && one_word_reads(source, other_columns)) {
            const uint64_t mask = low_word_mask(columns);
            const uint8_t* one = source.pixels + static_cast<ptrdiff_t>(rows.first) * source.width + columns.first;
            const uint8_t* other =
                source.pixels + static_cast<ptrdiff_t>(other_rows.first) * source.width + other_columns.first;
            for (int y = rows.first; y < rows.end; ++y, one += source.width, other += source.width) {
                uint64_t a, b;
                std::memcpy(&a, one, sizeof a);
                std::memcpy(&b, other, sizeof b);
                if (((a ^ b) & mask) != 0) return false;
            }
            return true;
        }
        for (int y = rows.first, other_y = other_rows.first; y < rows.end; ++y, ++other_y) {
            const read_words one = words_at(source, y, columns), other = words_at(source, other_y, other_columns);
            if (one.low != other.low || one.high != other.high) return false;
        }
        return true;
    }

    // Cells of this update made from the same source pixels as one before
    // them in it (a fill pattern repeats every few cells) take that cell's
    // result once it is known, rather than be reduced and looked up again.
    void take_out_alike_cells(const indexed_picture& source, int row, std::vector<bool>& dirty, int first, int end) {
        if (alike_table_.empty()) alike_table_.resize(alike_slots);
        for (int column = first; column < end; ++column) {
            if (!dirty[static_cast<size_t>(column)] || !sharable(row, column)) continue;
            const uint64_t hash = reads_hash(source, row, column);
            for (size_t probe = 0, at = hash % alike_slots; probe < most_alike_probes;
                 ++probe, at = (at + 1) % alike_slots) {
                alike_slot& slot = alike_table_[at];
                if (slot.generation != alike_generation_) {
                    slot = {hash, static_cast<int16_t>(row), static_cast<int16_t>(column), alike_generation_};
                    break;
                }
                if (slot.hash == hash && same_reads(source, row, column, slot.row, slot.column)) {
                    alike_cells_.push_back(
                        {static_cast<int16_t>(row), static_cast<int16_t>(column), slot.row, slot.column});
                    dirty[static_cast<size_t>(column)] = false;
                    ++looked_at_;
                    break;
                }
            }
        }
    }

    // A canvas of one cell. chafa's canvases copy the symbols each (about
    // 40 KB), and a call costs little beside the cell it works out.
    ChafaCanvas* one_cell_canvas() {
        if (canvas_ != nullptr) return canvas_;
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, 1, 1);
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        chafa_canvas_config_set_symbol_map(config, symbols_);
        chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        // More work finds no better symbols for these pictures, at five
        // times the cost.
        chafa_canvas_config_set_work_factor(config, 0.3f);
        canvas_ = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        return canvas_;
    }

    struct cell_pixels_hash {
        size_t operator()(const cell_pixels& pixels) const {
            uint64_t hash = 0x9e3779b97f4a7c15ull;
            for (uint64_t part : pixels) hash = (hash ^ part) * 0x100000001b3ull;
            return static_cast<size_t>(hash ^ (hash >> 29));
        }
    };

    // Each row's eight numbers folded into 32 bits, pairs of nibbles first.
    cell_pixels pixels_of(int column) const {
        cell_pixels pixels{};
        const int width = static_cast<int>(numbers_.size()) / symbol_pixels;
        for (int y = 0; y < symbol_pixels; ++y) {
            uint64_t row;
            std::memcpy(&row, &numbers_[static_cast<size_t>(y) * width + static_cast<size_t>(column) * symbol_pixels],
                        sizeof row);
            row &= low_nibbles;
            row = (row | (row >> 4)) & 0x00FF00FF00FF00FFull;
            row = (row | (row >> 8)) & 0x0000FFFF0000FFFFull;
            row = (row | (row >> 16)) & 0x00000000FFFFFFFFull;
            pixels[static_cast<size_t>(y / 2)] |= row << (32 * (y % 2));
        }
        return pixels;
    }

    // chafa picks each cell's symbol from that cell's pixels alone, so a
    // cell seen before (a fill pattern repeats every few cells, a flashing
    // square comes back in the same patterns) is not worked out again, and
    // cells alike that are new in one update are worked out once.
    void look_up_cells(const indexed_picture& source, int target_width, int target_height, int row, int first, int end,
                       uint8_t paper) {
        const int columns = end - first;
        const int width = columns * symbol_pixels;
        numbers_.resize(static_cast<size_t>(width) * symbol_pixels);
        reduce_ink_wins(source, target_width, target_height,
                        {first * symbol_pixels, row * symbol_pixels, end * symbol_pixels, (row + 1) * symbol_pixels},
                        paper, numbers_.data(), width);
        looked_at_ += static_cast<size_t>(columns);
        for (int column = 0; column < columns; ++column) {
            const cell_pixels pixels = pixels_of(column);
            // A cell of one colour is that colour's blank, whatever symbol
            // chafa would pick for it: a solid square or the paper.
            const uint64_t one_colour = (pixels[0] & 0x0F) * 0x1111111111111111ull;
            if (pixels[0] == one_colour && pixels[1] == one_colour && pixels[2] == one_colour &&
                pixels[3] == one_colour) {
                const int8_t colour = static_cast<int8_t>(pixels[0] & 0x0F);
                set_cell(row, first + column, normalised(U' ', colour, colour));
                continue;
            }
            // Two colours are a shape: worked out once in black and white
            // and shown in the cell's own, whatever the pair.
            const cell_colours colours = two_colour_shape(pixels);
            const cell_pixels& key = colours.two ? colours.shape : pixels;
            const auto known = worked_out_.find(key);
            if (known != worked_out_.end()) {
                set_cell(row, first + column, in_colours(known->second, colours));
                continue;
            }
            const auto [unknown, added] = unknown_.try_emplace(key, unknown_.size());
            if (added) unknown_pixels_.push_back(key);
            waiting_.push_back({row, first + column, unknown->second, colours});
        }
    }

    void work_out_unknown_cells() {
        // A whole new picture looks at thousands of cells, a second of play
        // at a few: what the first needed is given back.
        constexpr size_t most_kept = 1024;
        const bool large = looked_at_ > most_kept;
        looked_at_ = 0;
        if (unknown_pixels_.empty()) {
            copy_alike_cells();
            if (large) give_back_memory();
            return;
        }
        if (worked_out_.size() + unknown_pixels_.size() > most_remembered_cells) worked_out_.clear();
        worked_now_.resize(unknown_pixels_.size());
        for (size_t unknown = 0; unknown < unknown_pixels_.size(); ++unknown) work_out(unknown);
        for (const waiting_cell& cell : waiting_)
            set_cell(cell.row, cell.column, in_colours(worked_now_[cell.unknown], cell.colours));
        unknown_.clear();
        unknown_pixels_.clear();
        waiting_.clear();
        copy_alike_cells();
        if (large) give_back_memory();
    }

    void copy_alike_cells() {
        for (const alike_cell& cell : alike_cells_)
            set_cell(cell.row, cell.column,
                     picture_[static_cast<size_t>(cell.like_row) * box_.columns + cell.like_column]);
        alike_cells_.clear();
    }

    void give_back_memory() {
        decltype(unknown_)().swap(unknown_);
        decltype(unknown_pixels_)().swap(unknown_pixels_);
        decltype(waiting_)().swap(waiting_);
        decltype(worked_now_)().swap(worked_now_);
        decltype(alike_cells_)().swap(alike_cells_);
#ifdef __GLIBC__
        // The allocator keeps freed pages inside its heap: these go back.
        malloc_trim(0);
#endif
    }

    // chafa's symbol for unknown_pixels_[unknown].
    void work_out(size_t unknown) {
        const cell_pixels& pixels = unknown_pixels_[unknown];
        rgba_.resize(size_t{symbol_pixels} * symbol_pixels * 4);
        for (int y = 0; y < symbol_pixels; ++y)
            for (int x = 0; x < symbol_pixels; ++x) {
                const int bit = (y * symbol_pixels + x) * 4;
                const uint8_t number = (pixels[static_cast<size_t>(bit / 64)] >> (bit % 64)) & 0x0F;
                const uint32_t rgb = pc_palette_rgb[number];
                uint8_t* out = &rgba_[(static_cast<size_t>(y) * symbol_pixels + x) * 4];
                out[0] = static_cast<uint8_t>(rgb >> 16);
                out[1] = static_cast<uint8_t>(rgb >> 8);
                out[2] = static_cast<uint8_t>(rgb);
                out[3] = 0xFF;
            }
        ChafaCanvas* canvas = one_cell_canvas();
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), symbol_pixels, symbol_pixels,
                                     symbol_pixels * 4);
        gint ink_rgb = 0, paper_rgb = 0;
        chafa_canvas_get_colors_at(canvas, 0, 0, &ink_rgb, &paper_rgb);
        const char32_t character = chafa_canvas_get_char_at(canvas, 0, 0);
        const symbol_cell cell =
            normalised(character, nearest_colour_number(ink_rgb), nearest_colour_number(paper_rgb));
        worked_out_[pixels] = cell;
        worked_now_[unknown] = cell;
    }

    void set_cell(int row, int column, const symbol_cell& cell) {
        picture_[static_cast<size_t>(row) * box_.columns + column] = cell;
        mark_worked(box_.top + row, box_.left + column);
    }

    void mark_worked(int row, int column) {
        worked_[static_cast<size_t>(row) * columns_ + column] = 1;
        worked_rows_[static_cast<size_t>(row)] = 1;
    }

    bool inside_box(int row, int column) const {
        return row >= box_.top && row < box_.top + box_.rows && column >= box_.left &&
               column < box_.left + box_.columns;
    }

    // What a terminal cell shows: the texts over the picture over the paper.
    symbol_cell composed(int row, int column, bool with_overlay) const {
        if (with_overlay && overlay_ != nullptr) {
            const overlay_cell& text = overlay_->cells[static_cast<size_t>(row) * columns_ + column];
            if (text.set)
                return text.character == U' ' ? normalised(U' ', text.paper, text.paper)
                                              : symbol_cell{text.character, text.ink, text.paper, true};
        }
        if (inside_box(row, column))
            return picture_[static_cast<size_t>(row - box_.top) * box_.columns + column - box_.left];
        return {U' ', static_cast<int8_t>(paper_), static_cast<int8_t>(paper_), true};
    }

    void send_changed_cells(screen_writer& writer, bool with_overlay) {
        for (int row = 0; row < rows_; ++row) {
            if (!worked_rows_[static_cast<size_t>(row)]) continue;
            worked_rows_[static_cast<size_t>(row)] = 0;
            const uint8_t* worked_row = worked_.data() + static_cast<size_t>(row) * columns_;
            for (int column = 0; column < columns_; ++column) {
                // A changed row has a few changed cells among many: eight
                // unchanged ones are passed at a time.
                if (column + 8 <= columns_ && load_word(worked_row + column) == 0) {
                    column += 7;
                    continue;
                }
                const size_t index = static_cast<size_t>(row) * columns_ + column;
                if (!worked_[index]) continue;
                worked_[index] = 0;
                const symbol_cell cell = composed(row, column, with_overlay);
                if (!cell.known || cell == shown_[index]) continue;
                writer.move_to(row, column);
                // Block letters keep their form, ink in the text's colour
                // (the top or bottom half) and the rest in its paper, so that
                // a capture of the terminal reads as text by its colours.
                const bool letter = with_overlay && overlay_ != nullptr && overlay_->cells[index].set;
                const symbol_cell form = letter ? cell : form_for_pen(cell, writer.current_pen());
                pen wanted{static_cast<int8_t>(form.ink), static_cast<int8_t>(form.paper), false};
                if (form.character == U' ') wanted.ink = writer.current_pen().ink;
                writer.set_pen(wanted);
                writer.put(form.character);
                shown_[index] = cell;
            }
        }
    }

    colour_depth depth_;
    ChafaSymbolMap* symbols_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    cell_box box_{0, 0, 1, 1};
    int columns_ = 1;
    int rows_ = 1;
    uint8_t paper_ = 0;
    std::vector<symbol_cell> picture_;       // the box's cells as chafa drew them
    std::vector<symbol_cell> shown_;         // the terminal's cells as sent
    std::vector<uint8_t> worked_;            // terminal cells to compose again (1)
    std::vector<uint8_t> worked_rows_;       // rows that have such cells (1)
    const text_overlay* overlay_ = nullptr;  // the texts, during an update
    bool had_overlay_ = false;               // at the last update: texts shown
    bool had_texts_ = false;                 // texts given (shown or not)
    const row_span* changes_ = nullptr;
    bool everything_changed_ = true;  // from begin to the first update
    std::vector<uint8_t> numbers_, rgba_;
    std::vector<bool> dirty_;
    bool share_alike_;
    std::vector<source_reads> column_reads_, row_reads_;
    // Cells seen in this update, by the hash of their source pixels: slots
    // of an older update (generation) are free. A few pages, however large
    // the update: when full, cells are worked out each on its own.
    struct alike_slot {
        uint64_t hash;
        int16_t row;
        int16_t column;
        uint32_t generation;
    };
    static constexpr size_t alike_slots = 512;
    static constexpr size_t most_alike_probes = 8;
    std::vector<alike_slot> alike_table_;
    uint32_t alike_generation_ = 0;
    struct alike_cell {
        int16_t row;
        int16_t column;
        int16_t like_row;
        int16_t like_column;
    };
    std::vector<alike_cell> alike_cells_;
    std::unordered_map<cell_pixels, symbol_cell, cell_pixels_hash> worked_out_;
    // The cells of this update not worked out before: each new content
    // once, and the cells that wait for it.
    struct waiting_cell {
        int row;
        int column;
        size_t unknown;
        cell_colours colours;
    };
    std::unordered_map<cell_pixels, size_t, cell_pixels_hash> unknown_;
    std::vector<cell_pixels> unknown_pixels_;
    size_t looked_at_ = 0;  // cells looked up in this update
    std::vector<waiting_cell> waiting_;
    std::vector<symbol_cell> worked_now_;
};

}  // namespace

std::unique_ptr<picture_output> make_symbol_picture(colour_depth depth, bool share_alike_cells) {
    return std::make_unique<symbol_picture>(depth, share_alike_cells);
}

}  // namespace terminal
