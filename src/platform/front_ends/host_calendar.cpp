// The calendar's time as the system has it: its clock and time zone.
#include <ctime>

#include "platform/front_ends/host.h"

void host::calendar_now(int64_t& unix_seconds, int32_t& utc_offset_seconds) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    unix_seconds = static_cast<int64_t>(now);
    utc_offset_seconds = static_cast<int32_t>(local.tm_gmtoff);
}
