/*
 * Turns timed speaker switches into samples by filling the runs between them. Each switch time
 * becomes a sample index, and the switch changes the wave there. The wave's phase carries over
 * from one buffer to the next, while the time line separately works out when each buffer starts.
 */
#include "hosts/audio/square_wave.h"

namespace {

constexpr int64_t ns_per_second = 1000000000;

// Index of the first sample at or after offset_ns, limited to [0, count]
// before multiplying so far-off switches cannot overflow.
size_t first_sample_at(int64_t offset_ns, int sample_rate, size_t count) {
    if (offset_ns <= 0) return 0;
    int64_t span_ns = static_cast<int64_t>(count) * ns_per_second / sample_rate + 1;
    if (offset_ns > span_ns) return count;
    // Rounds up: at 44100 Hz an offset of 1000000 ns is 44.1 samples, which gives index 45.
    int64_t index = (offset_ns * sample_rate + ns_per_second - 1) / ns_per_second;
    return index > static_cast<int64_t>(count) ? count : static_cast<size_t>(index);
}

void apply(square_wave& wave, const speaker_switch& change) {
    // Only a start from silence resets the phase; a new frequency in mid-tone carries on from the
    // phase already reached.
    if (change.on && !wave.on) wave.phase = 0;
    wave.on = change.on;
    if (change.on) wave.frequency_hz = change.frequency_hz;
}

}  // namespace

size_t render_square_wave(square_wave& wave, const speaker_switch* switches, size_t switch_count, int64_t start_ns,
                          int sample_rate, int16_t amplitude, int16_t* out, size_t count) {
    const uint32_t rate = static_cast<uint32_t>(sample_rate);
    size_t used = 0;
    size_t sample = 0;
    while (sample < count) {
        // Switches due at the same sample are all applied before it is drawn, so the last one wins
        // and the run below has at least one sample.
        while (used < switch_count &&
               first_sample_at(switches[used].at_ns - start_ns, sample_rate, count) <= sample) {
            apply(wave, switches[used]);
            ++used;
        }
        size_t run_end = used < switch_count ? first_sample_at(switches[used].at_ns - start_ns, sample_rate, count)
                                             : count;
        for (; sample < run_end; ++sample) {
            if (!wave.on) {
                out[sample] = 0;
                continue;
            }
            // With rate 8 and frequency 2 the phases 0, 2, 4, 6 give high, high, low, low.
            out[sample] = 2 * wave.phase < rate ? amplitude : static_cast<int16_t>(-amplitude);
            wave.phase = static_cast<uint32_t>((static_cast<uint64_t>(wave.phase) + wave.frequency_hz) % rate);
        }
    }
    return used;
}

int64_t next_buffer_start_ns(audio_time_line& line, int64_t now_ns, int64_t buffer_ns) {
    const int64_t newest_ns = now_ns - buffer_ns;
    int64_t start_ns = line.next_start_ns;
    if (!line.started || start_ns < newest_ns - 4 * buffer_ns) {
        start_ns = newest_ns;
    } else {
        // With 10 ms buffers, a planned start of 82 ms and newest_ns at 90 ms, this buffer starts
        // at 83 ms and the next is planned for 93 ms.
        start_ns += (newest_ns - start_ns) / 8;
        if (start_ns > newest_ns) start_ns = newest_ns;
    }
    line.started = true;
    line.next_start_ns = start_ns + buffer_ns;
    return start_ns;
}
