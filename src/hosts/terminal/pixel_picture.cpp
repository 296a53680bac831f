// Real pixels: the picture scaled to the box's pixels with ink winning, then
// sent whole whenever it changed, as sixels (chafa) or as a kitty image
// (compressed here: chafa's kitty output is raw and 6.6 MB a frame).
#include <chafa.h>
#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/terminal/graphics_choice.h"
#include "hosts/terminal/ink_reduce.h"
#include "hosts/terminal/picture_layout.h"
#include "hosts/terminal/picture_output.h"
#include "platform/front_ends/pc_model.h"

extern char** environ;

namespace terminal {

namespace {

// The most payload the kitty protocol takes in one escape sequence. As a multiple of four it also
// never splits a base64 group between chunks.
constexpr size_t kitty_chunk_bytes = 4096;
constexpr int64_t largest_width = 4 * screen_width;
constexpr int64_t largest_height = 4 * screen_height;

// zlib's compression, loaded on the first kitty picture: no other kind of
// picture needs it, and a library loaded is memory taken. Null when it
// cannot be loaded (the picture then goes uncompressed).
struct zlib_calls {
    // Gives the largest size the compressed data can reach, so the output buffer can be allocated
    // before compressing.
    uLong (*bound)(uLong source_length);
    int (*compress)(Bytef* out, uLongf* out_length, const Bytef* source, uLong source_length, int level);
};

// The lookup runs once, on the first call, and its result is kept, a failure included. The library
// is never closed, so the function pointers stay valid for the rest of the process.
const zlib_calls* zlib() {
    static const zlib_calls* const calls = []() -> const zlib_calls* {
        void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        // Static because its address is returned and has to outlive the lambda.
        static zlib_calls found{};
        found.bound = reinterpret_cast<uLong (*)(uLong)>(dlsym(library, "compressBound"));
        found.compress =
            reinterpret_cast<int (*)(Bytef*, uLongf*, const Bytef*, uLong, int)>(dlsym(library, "compress2"));
        return found.bound != nullptr && found.compress != nullptr ? &found : nullptr;
    }();
    return calls;
}

// Three bytes become four digits; a short last group is filled with zero bits and marked with '='.
// The single byte 0x4D, for instance, gives "TQ==".
void append_base64(std::string& out, const uint8_t* data, size_t length) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t at = 0; at < length; at += 3) {
        const uint32_t a = data[at], b = at + 1 < length ? data[at + 1] : 0, c = at + 2 < length ? data[at + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        out += digits[(triple >> 18) & 63];
        out += digits[(triple >> 12) & 63];
        out += at + 1 < length ? digits[(triple >> 6) & 63] : '=';
        out += at + 2 < length ? digits[triple & 63] : '=';
    }
}

class pixel_picture final : public picture_output {
public:
    pixel_picture(picture_kind kind, colour_depth depth) : kind_(kind), depth_(depth) {
        ChafaTermDb* database = chafa_term_db_get_default();
        term_info_ = chafa_term_db_detect(database, environ);
        ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(database);
        chafa_term_info_supplement(term_info_, fallback);
        chafa_term_info_unref(fallback);
    }
    ~pixel_picture() override { chafa_term_info_unref(term_info_); }
    pixel_picture(const pixel_picture&) = delete;
    pixel_picture& operator=(const pixel_picture&) = delete;

    void begin(const terminal_size& size, screen_writer& writer) override {
        // Sixels reaching the bottom row scroll the screen: keep it free.
        const int rows = kind_ == picture_kind::sixel && size.rows > 1 ? size.rows - 1 : size.rows;
        size_ = size;
        box_ = fit_picture(size.columns, rows, size.cell_width, size.cell_height, screen_width, screen_height);
        // More pixels than four times the screen's show nothing more: a
        // terminal of thousands of pixels gets the picture at that size.
        const int64_t wide = int64_t{box_.columns} * size.cell_width, high = int64_t{box_.rows} * size.cell_height;
        const int64_t shrink = std::max<int64_t>(
            {1, (wide + largest_width - 1) / largest_width, (high + largest_height - 1) / largest_height});
        cell_width_ = static_cast<int>(std::max<int64_t>(size.cell_width / shrink, 1));
        cell_height_ = static_cast<int>(std::max<int64_t>(size.cell_height / shrink, 1));
        width_ = box_.columns * cell_width_;
        height_ = box_.rows * cell_height_;
        fresh_ = true;
        writer.set_depth(depth_);
        writer.set_pen(default_pen);
        if (kind_ == picture_kind::kitty) writer.put_raw("\x1b_Ga=d,d=A,q=2\x1b\\");
        writer.put_raw("\x1b[2J");
    }

    cell_box box() const override { return box_; }

    void update(const uint8_t* frame, const row_span* changes, uint8_t paper, screen_writer& writer,
                const text_overlay* /*overlay*/) override {
        bool changed = fresh_;
        for (int y = 0; y < screen_height && !changed; ++y) changed = changes[y].left < changes[y].right;
        if (!changed) return;
        if (fresh_ || paper != margin_paper_) paint_margin(paper, writer);
        fresh_ = false;

        std::vector<uint8_t> numbers(static_cast<size_t>(width_ * height_));
        reduce_ink_wins({frame, screen_width, screen_height}, width_, height_, {0, 0, width_, height_}, paper,
                        numbers.data(), width_);
        writer.move_to(box_.top, box_.left);
        if (kind_ == picture_kind::kitty)
            send_kitty(numbers, writer.out());
        else
            send_sixels(numbers, writer.out());
        writer.forget();
    }

private:
    // Every cell in the screen's paper, each written: around the picture
    // and where its last pixel row falls short of the cells the terminal's
    // own background (or its erase) may be another colour.
    void paint_margin(uint8_t paper, screen_writer& writer) {
        margin_paper_ = paper;
        const int8_t colour = static_cast<int8_t>(paper & 0x0F);
        writer.set_pen({colour, colour, false});
        const std::string blank_row(static_cast<size_t>(std::max(size_.columns, 0)), ' ');
        for (int row = 0; row < size_.rows; ++row) {
            writer.move_to(row, 0);
            writer.put_raw(blank_row);
            // At the right edge the terminal may hold the cursor back.
            writer.cursor_now_at(-1, 0);
        }
    }

    std::vector<uint8_t> rgb_bytes(const std::vector<uint8_t>& numbers, int channels) const {
        std::vector<uint8_t> bytes(numbers.size() * static_cast<size_t>(channels));
        for (size_t index = 0; index < numbers.size(); ++index) {
            // Palette entries hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The
            // mask keeps the index within the sixteen colours.
            const uint32_t rgb = pc_palette_rgb[numbers[index] & 0x0F];
            bytes[index * channels + 0] = static_cast<uint8_t>(rgb >> 16);
            bytes[index * channels + 1] = static_cast<uint8_t>(rgb >> 8);
            bytes[index * channels + 2] = static_cast<uint8_t>(rgb);
            // Fully opaque: chafa treats pixels of low alpha as transparent.
            if (channels == 4) bytes[index * channels + 3] = 0xFF;
        }
        return bytes;
    }

    void send_sixels(const std::vector<uint8_t>& numbers, std::string& out) const {
        const std::vector<uint8_t> rgba = rgb_bytes(numbers, 4);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        // Cells times cell size equals width_ by height_ exactly, so chafa gets a picture already
        // at its output size and has no reason to blur it by scaling.
        chafa_canvas_config_set_geometry(config, box_.columns, box_.rows);
        chafa_canvas_config_set_cell_geometry(config, cell_width_, cell_height_);
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
        // Sixels have a palette: with the 256-colour one every colour of the
        // picture is there (the true-colour mode's own palette of a dozen
        // lost some, dark grey and green among them).
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_256);
        // Preprocessing would adjust contrast and saturation, shifting the palette's exact
        // colours.
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        ChafaCanvas* canvas = chafa_canvas_new(config);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width_, height_, width_ * 4);
        GString* printed = chafa_canvas_print(canvas, term_info_);
        out.append(printed->str, printed->len);
        // The printed string belongs to the caller; TRUE frees its characters along with the
        // GString, after they have been copied into out.
        g_string_free(printed, TRUE);
        chafa_canvas_unref(canvas);
        chafa_canvas_config_unref(config);
    }

    void send_kitty(const std::vector<uint8_t>& numbers, std::string& out) const {
        const std::vector<uint8_t> rgb = rgb_bytes(numbers, 3);
        std::string encoded;
        const zlib_calls* compression = zlib();
        if (compression != nullptr) {
            uLongf packed_size = compression->bound(static_cast<uLong>(rgb.size()));
            std::vector<uint8_t> packed(packed_size);
            if (compression->compress(packed.data(), &packed_size, rgb.data(), static_cast<uLong>(rgb.size()), 1) !=
                Z_OK)
                return;
            append_base64(encoded, packed.data(), packed_size);
        } else {
            append_base64(encoded, rgb.data(), rgb.size());
        }
        // Image 1 is replaced each time; the cursor stays where it is.
        for (size_t at = 0; at < encoded.size() || at == 0; at += kitty_chunk_bytes) {
            const bool last = at + kitty_chunk_bytes >= encoded.size();
            out += "\x1b_G";
            if (at == 0)
                out += std::string("a=T,f=24,") + (compression != nullptr ? "o=z," : "") +
                       "i=1,q=2,C=1,s=" + std::to_string(width_) + ",v=" + std::to_string(height_) +
                       ",c=" + std::to_string(box_.columns) + ",r=" + std::to_string(box_.rows) + ",";
            out += last ? "m=0;" : "m=1;";
            out.append(encoded, at, kitty_chunk_bytes);
            out += "\x1b\\";
            if (encoded.empty()) break;
        }
    }

    picture_kind kind_;
    colour_depth depth_;  // of the margin's colour
    uint8_t margin_paper_ = 0;
    ChafaTermInfo* term_info_ = nullptr;
    terminal_size size_{80, 24, 8, 16};
    cell_box box_{0, 0, 1, 1};
    // After begin these can be smaller than the terminal's own cell, which stays in size_.
    int cell_width_ = 8;  // pixels of the picture a cell
    int cell_height_ = 16;
    int width_ = 1;
    int height_ = 1;
    bool fresh_ = true;  // begun, nothing sent yet
};

}  // namespace

std::unique_ptr<picture_output> make_pixel_picture(picture_kind kind, colour_depth depth) {
    return std::make_unique<pixel_picture>(kind, depth);
}

environment_graphics graphics_of_environment() {
    ChafaTermDb* database = chafa_term_db_get_default();
    ChafaTermInfo* info = chafa_term_db_detect(database, environ);
    environment_graphics found{false, false, colour_depth::sixteen, {}};
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
        found.depth = colour_depth::direct;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
        found.depth = colour_depth::indexed_256;
    found.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    found.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    chafa_term_info_unref(info);
    if (const char* term = std::getenv("TERM"); term != nullptr) found.term = term;
    return found;
}

}  // namespace terminal
