// The calendar's date and time, written as the record has it.
#include <ctime>

#include "platform/front_ends/host.h"
#include "platform/program/services.h"

void format_date_and_time(char* buffer, size_t size) {
    int64_t unix_seconds = 0;
    int32_t offset_seconds = 0;
    current_host().calendar_now(unix_seconds, offset_seconds);
    // The local time is UTC moved by the offset, taken apart as UTC.
    const std::time_t local_seconds = static_cast<std::time_t>(unix_seconds + offset_seconds);
    std::tm parts{};
    gmtime_r(&local_seconds, &parts);
    char offset[8] = "Z";
    if (offset_seconds != 0) {
        const int32_t minutes = (offset_seconds < 0 ? -offset_seconds : offset_seconds) / 60;
        format_text(offset, sizeof offset, "%c%02d:%02d", offset_seconds < 0 ? '-' : '+',
                    static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    }
    format_text(buffer, size, "%04d-%02d-%02dT%02d:%02d:%02d%s", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                parts.tm_hour, parts.tm_min, parts.tm_sec, offset);
}
