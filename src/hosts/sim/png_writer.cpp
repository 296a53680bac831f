/*
 * Builds a complete palette PNG in memory as a string: the signature, then the header, palette,
 * pixel data and end chunks, in the order the format requires. Each chunk's content is gathered
 * first, because its length is written ahead of it. A zlib failure is thrown as an exception.
 */
#include "hosts/sim/png_writer.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

#include <zlib.h>

namespace {

// Most significant byte first, as PNG stores its numbers: 640 becomes 00 00 02 80.
void put_u32(std::string& out, uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>((value >> 16) & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// The length counts the data alone, while the checksum covers the type as well: the 13 bytes of
// IHDR give a length of 13 and a CRC over 17 bytes.
void put_chunk(std::string& out, const char type[5], const std::string& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    put_u32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::string encode_indexed_png(int width, int height, const uint8_t* indices, const uint32_t* palette_rgb,
                               int palette_size) {
    std::string png = "\x89PNG\r\n\x1a\n";

    std::string header;
    put_u32(header, static_cast<uint32_t>(width));
    put_u32(header, static_cast<uint32_t>(height));
    header += '\x08';                // bits per index
    header += '\x03';                // palette colour
    // Built by count, because appending a literal would stop at its first zero byte.
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    put_chunk(png, "IHDR", header);

    std::string palette;
    for (int i = 0; i < palette_size; ++i) {
        palette += static_cast<char>((palette_rgb[i] >> 16) & 0xFF);
        palette += static_cast<char>((palette_rgb[i] >> 8) & 0xFF);
        palette += static_cast<char>(palette_rgb[i] & 0xFF);
    }
    put_chunk(png, "PLTE", palette);

    // Each row behind filter type 0 (none): flat-coloured screens compress
    // well without any filtering.
    const auto row_bytes = static_cast<size_t>(width);
    std::vector<Bytef> raw;
    // One extra byte per row for the filter type: 640 x 350 pixels need 641 * 350 = 224350 bytes.
    raw.reserve((row_bytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = indices + static_cast<size_t>(y) * row_bytes;
        raw.insert(raw.end(), row, row + row_bytes);
    }
    // Goes into compress2 as the room available and comes out as the bytes used, so only that many
    // are put into the chunk.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress a picture");
    put_chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packed_size));

    put_chunk(png, "IEND", "");
    return png;
}
