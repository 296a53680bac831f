// Time of day, waits and the speaker.
#include <cstdlib>

#include "platform/front_ends/host.h"
#include "platform/private/platform_internal.h"
#include "platform/program/services.h"

namespace {

int64_t floor_seconds(int64_t milliseconds) {
    int64_t seconds = milliseconds / 1000;
    if (milliseconds % 1000 < 0) --seconds;
    return seconds;
}

void wait_for_ms(int64_t length_ms) {
    host& front_end = current_host();
    watch_look(false);
    present_if_changed();
    int64_t deadline_ms = front_end.monotonic_ms() + length_ms;
    while (front_end.monotonic_ms() < deadline_ms) {
        front_end.wait_until(deadline_ms, false);
        // A front end whose input has ended for good (a closed window) cuts
        // waits short, so the program ends through its own paths at once;
        // the simulator keeps every wait's full length.
        if (pc().input_ended) break;
    }
    note_activity();
}

}  // namespace

int32_t time_now() {
    // Whole seconds of the front end's monotonic clock, kept to 32 bits by
    // wrapping: callers only ever subtract two readings.
    return static_cast<int32_t>(static_cast<uint32_t>(floor_seconds(current_host().monotonic_ms())));
}

void wait_ms(uint16_t milliseconds) { wait_for_ms(milliseconds); }

void wait_seconds(uint16_t seconds) { wait_for_ms(static_cast<int64_t>(seconds) * 1000); }

void speaker_on(uint16_t frequency_hz) {
    pc().speaker_sounding = true;
    pc().speaker_frequency_hz = frequency_hz;
    current_host().speaker(true, frequency_hz);
    note_activity();
}

void speaker_off() {
    pc().speaker_sounding = false;
    current_host().speaker(false, pc().speaker_frequency_hz);
    note_activity();
}

[[noreturn]] void exit_program(int16_t exit_code) {
    watch_look(false);
    present_if_changed();
    // Lost lines of the record make the whole run an I/O error, whatever
    // else ended it; a signal's ending stays the signal's (the front end's).
    if (!close_record_file()) exit_code = exit_record_lost;
    tell_program_ends(exit_code);
    current_host().end_program(exit_code);
    // A front end's end_program never comes back; should one ever, stop here.
    std::abort();
}
