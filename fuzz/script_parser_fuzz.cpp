// Any bytes as a key script: the parser must accept or refuse them without
// a fault, and what it accepts must keep the script's promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    parsed_script script;
    std::string error;
    if (!parse_script(text, script, error)) {
        if (error.find("malformed script: ") != 0) std::abort();
        return 0;
    }
    int64_t previous_ms = 0;
    for (const script_event& event : script.events) {
        if (event.time_ms < previous_ms || event.time_ms > script.end_ms) std::abort();
        previous_ms = event.time_ms;
        if (event.kind == script_event_kind::shot) {
            std::string_view name = event.shot_name;
            if (!name.ends_with(".png") && !name.ends_with(".txt")) std::abort();
            if (name.find('/') != std::string_view::npos) std::abort();
        }
    }
    if (script.end_ms < 0 || script.end_ms > max_script_ms) std::abort();
    // Stalls in order, apart, and with nothing of the script inside one.
    int64_t stall_floor_ms = 0;
    for (const script_stall& stall : script.stalls) {
        if (stall.start_ms < stall_floor_ms || stall.end_ms <= stall.start_ms || stall.end_ms > script.end_ms)
            std::abort();
        stall_floor_ms = stall.end_ms;
        for (const script_event& event : script.events)
            if (event.time_ms > stall.start_ms && event.time_ms < stall.end_ms) std::abort();
    }
    return 0;
}
