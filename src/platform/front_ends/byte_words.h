// Eight colour numbers at a time, as the bytes of a word: the screen's
// rows are long and the work on them a choice per pixel, which branches
// would guess wrong as often as right. For the platform and the front ends
// alike.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint64_t low_nibbles = 0x0F0F0F0F0F0F0F0Full;
constexpr uint64_t high_bits = 0x8080808080808080ull;
constexpr uint64_t low_bits = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t byte_ones = 0x0101010101010101ull;

inline uint64_t load_word(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline void store_word(uint8_t* bytes, uint64_t word) { std::memcpy(bytes, &word, sizeof word); }

// 0xFF in each byte where a and b hold the same number (both below 0x80).
inline uint64_t equal_bytes(uint64_t a, uint64_t b) {
    const uint64_t difference = a ^ b;
    const uint64_t nonzero = ((difference & low_bits) + low_bits) | difference;
    return ((~nonzero & high_bits) >> 7) * 0xFF;
}

// Where chosen is 0xFF, b; elsewhere a.
inline uint64_t select_bytes(uint64_t chosen, uint64_t a, uint64_t b) { return (b & chosen) | (a & ~chosen); }
