/*
 * Encodes a 5 by 3 picture and takes the result apart again to show that nothing was lost.
 * read_chunks cuts the bytes into typed chunks with the help of read_u32 and checks their framing.
 * The test then checks the header and palette bytes, inflates the pixel data with zlib and
 * compares it with the indices it began with.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "hosts/sim/png_writer.h"

namespace {

uint32_t read_u32(const std::string& bytes, size_t at) {
    // Big-endian, as PNG stores its numbers. The inner cast to uint8_t keeps a byte of 0x80 or
    // more from being sign-extended into the higher bits where char is signed.
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

struct chunk {
    std::string type;
    std::string data;
};

// Splits a PNG into its chunks, checking the signature and every CRC.
std::vector<chunk> read_chunks(const std::string& png) {
    std::vector<chunk> chunks;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = read_u32(png, at);
        // The CRC covers the type and the data but not the length, so the two are cut out
        // together.
        std::string typed = png.substr(at + 4, 4 + length);
        uint32_t crc = read_u32(png, at + 8 + length);
        EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())))
            << typed.substr(0, 4);
        chunks.push_back({typed.substr(0, 4), typed.substr(4)});
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}

TEST(png_writer, writes_a_palette_picture_that_decodes_to_its_indices) {
    constexpr int width = 5;
    constexpr int height = 3;
    const uint8_t indices[width * height] = {0, 1, 2, 3, 4, 15, 14, 13, 12, 11, 7, 7, 7, 7, 0};
    const uint32_t palette[16] = {0xFFFFFF, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0x123456};
    std::vector<chunk> chunks = read_chunks(encode_indexed_png(width, height, indices, palette, 16));

    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "PLTE");
    EXPECT_EQ(chunks[2].type, "IDAT");
    EXPECT_EQ(chunks[3].type, "IEND");

    const std::string& header = chunks[0].data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(read_u32(header, 0), 5u);
    EXPECT_EQ(read_u32(header, 4), 3u);
    EXPECT_EQ(header.substr(8), std::string("\x08\x03\x00\x00\x00", 5));  // 8-bit palette, no interlace

    ASSERT_EQ(chunks[1].data.size(), 48u);
    EXPECT_EQ(chunks[1].data.substr(0, 3), "\xFF\xFF\xFF");
    // Entry 15 starts at 15 * 3 = 45; its three bytes differ, so swapped colour channels would
    // show.
    EXPECT_EQ(chunks[1].data.substr(45, 3), "\x12\x34\x56");

    std::vector<Bytef> raw(64);
    uLongf raw_size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(chunks[2].data.data()),
                         static_cast<uLong>(chunks[2].data.size())),
              Z_OK);
    // A row is one filter byte and 5 indices, so three rows take 6 * 3 = 18 bytes. Filter 0 stores
    // a row unchanged, which lets the indices be compared directly: x 2 of row 1 is at 6 + 1 + 2 =
    // 9.
    ASSERT_EQ(raw_size, static_cast<uLongf>((width + 1) * height));
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(raw[static_cast<size_t>(y * (width + 1))], 0) << "row " << y << " filter";
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(raw[static_cast<size_t>(y * (width + 1) + 1 + x)], indices[y * width + x]) << x << "," << y;
    }
}

}  // namespace
