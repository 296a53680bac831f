#include "platform/front_ends/speaker_sound.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t ns_per_second = 1000000000;
constexpr uint32_t rate = speaker_sample_rate_hz;

// A tone that sounds this far behind the device's present is let go: the
// time line then jumps, rather than keep a backlog for ever.
constexpr int64_t most_lag_ns = ns_per_second / 2;
// A device that calls later than this behind its own earliest pace is
// taken to have slowed down for good.
constexpr int64_t most_behind_ns = ns_per_second / 25;

void apply(speaker_wave& wave, const speaker_switch& change) {
    if (change.on && !wave.on) wave.phase = 0;
    wave.on = change.on;
    if (change.on) wave.frequency_hz = change.frequency_hz;
}

// Duration of count samples, rounded down.
int64_t duration_ns(size_t count) {
    return static_cast<int64_t>(count / rate) * ns_per_second +
           static_cast<int64_t>(count % rate) * ns_per_second / rate;
}

// Moves the time line so that the next sample sounds at start_ns.
void restart_at(speaker_wave& wave, int64_t start_ns) {
    wave.origin_ns = start_ns;
    wave.next_sample = 0;
}

}  // namespace

int64_t speaker_sample_at(const speaker_wave& wave, int64_t at_ns) {
    if (at_ns <= wave.origin_ns) return 0;
    // Unsigned, so that the difference of any two int64 times fits.
    const uint64_t offset_ns = static_cast<uint64_t>(at_ns) - static_cast<uint64_t>(wave.origin_ns);
    const uint64_t seconds = offset_ns / ns_per_second;
    const uint64_t rest_ns = offset_ns % ns_per_second;
    const uint64_t samples = seconds * rate + (rest_ns * rate + ns_per_second - 1) / ns_per_second;
    return samples > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(samples);
}

size_t render_speaker(speaker_wave& wave, const speaker_switch* switches, size_t switch_count, int16_t* out,
                      size_t count) {
    size_t used = 0;
    size_t done = 0;
    while (done < count) {
        while (used < switch_count && speaker_sample_at(wave, switches[used].at_ns) <= wave.next_sample)
            apply(wave, switches[used++]);
        // The samples up to the next switch, or to the end of the buffer.
        size_t run = count - done;
        if (used < switch_count) {
            const int64_t until = speaker_sample_at(wave, switches[used].at_ns) - wave.next_sample;
            if (until < static_cast<int64_t>(run)) run = static_cast<size_t>(until);
        }
        int16_t* samples = out + done;
        if (!wave.on) {
            std::memset(samples, 0, run * sizeof(int16_t));
        } else {
            // The step reduced once, so that each sample costs a compare
            // rather than a division (a sound card asks for thousands at a
            // time).
            const uint32_t step = wave.frequency_hz % rate;
            uint32_t phase = wave.phase;
            for (size_t i = 0; i < run; ++i) {
                samples[i] = 2 * phase < rate ? speaker_amplitude : static_cast<int16_t>(-speaker_amplitude);
                phase += step;
                if (phase >= rate) phase -= rate;
            }
            wave.phase = phase;
        }
        done += run;
        wave.next_sample += static_cast<int64_t>(run);
    }
    return used;
}

void speaker_stream_switch(speaker_stream& stream, int64_t at_ns, bool on, uint16_t frequency_hz) {
    if (stream.pending_count == speaker_stream::capacity) {
        apply(stream.wave, stream.pending[0]);
        std::memmove(stream.pending, stream.pending + 1, (speaker_stream::capacity - 1) * sizeof(speaker_switch));
        --stream.pending_count;
    }
    stream.pending[stream.pending_count++] = speaker_switch{at_ns, on, frequency_hz};
}

void speaker_stream_fill(speaker_stream& stream, int64_t now_ns, int16_t* out, size_t count) {
    speaker_wave& wave = stream.wave;
    const int64_t buffer_ns = duration_ns(count);
    // A device calls at a steady pace or late, never early: the earliest
    // pace seen is its own clock. A late call then renders no further than
    // an on-time one would, and a burst that catches up finds every switch
    // of its stretch already made.
    stream.asked_ns += buffer_ns;
    const int64_t pace_ns = now_ns - stream.asked_ns;
    if (!stream.started) {
        stream.pace_ns = pace_ns;
    } else {
        // Creeping forward follows a device slower than the clock; a
        // device far behind is followed at once.
        stream.pace_ns = std::min(pace_ns, stream.pace_ns + buffer_ns / 64);
        stream.pace_ns = std::max(stream.pace_ns, pace_ns - most_behind_ns);
    }
    const int64_t newest_ns = stream.pace_ns + stream.asked_ns - buffer_ns;
    if (!stream.started || !wave.on) {
        // Silence: move to the present, but never past a switch still to
        // be heard; that one then lands on the buffer's first sample.
        int64_t start_ns = newest_ns;
        if (stream.pending_count > 0 && stream.pending[0].at_ns < start_ns) start_ns = stream.pending[0].at_ns;
        restart_at(wave, start_ns);
        stream.started = true;
    } else {
        const int64_t next_ns = wave.origin_ns + duration_ns(static_cast<size_t>(wave.next_sample));
        if (newest_ns - next_ns > most_lag_ns) restart_at(wave, newest_ns);
    }
    const size_t used = render_speaker(wave, stream.pending, stream.pending_count, out, count);
    std::memmove(stream.pending, stream.pending + used, (stream.pending_count - used) * sizeof(speaker_switch));
    stream.pending_count -= used;
}
