/*
 * Reads CLOCK_BOOTTIME as 64-bit nanoseconds; the millisecond reading drops the fraction.
 */
#include "hosts/posix/boot_clock.h"

#include <time.h>

int64_t boot_clock_ns() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

int64_t boot_clock_ms() { return boot_clock_ns() / 1000000; }
