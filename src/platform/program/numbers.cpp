// Text formatting, number parsing and the random-number generator.
#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "platform/private/platform_internal.h"
#include "platform/program/services.h"

namespace {
// A fixed linear congruential generator: the same sequence for the same
// seed on every machine and compiler.
uint32_t random_state = 1;
}  // namespace

void reset_random_state() { random_state = 1; }

void seed_random(uint16_t seed) { random_state = seed; }

int16_t random_number() {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int16_t>((random_state >> 16) & 0x7FFF);
}

void format_text(char* buffer, size_t size, const char* format, ...) {
    if (size == 0) return;
    va_list values;
    va_start(values, format);
    std::vsnprintf(buffer, size, format, values);
    va_end(values);
}

int32_t parse_number(const char* text) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\v' || *at == '\f') ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    // Accumulated with wrapping, so an absurdly long number cannot overflow.
    uint32_t value = 0;
    while (*at >= '0' && *at <= '9') value = value * 10u + static_cast<uint32_t>(*at++ - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}
