// The speaker's sound as samples: pure pieces of the audio component, kept
// apart from the device so they can be checked sample by sample.
#pragma once

#include <cstddef>
#include <cstdint>

// The speaker switched on at frequency_hz, or off, at at_ns of the
// monotonic clock.
struct speaker_switch {
    int64_t at_ns;
    bool on;
    uint16_t frequency_hz;
};

// The wave between buffers. phase counts in steps of frequency_hz per
// sample and wraps at the sample rate, so it never overflows and a tone
// never drifts from its frequency however long it sounds.
struct square_wave {
    bool on = false;
    uint16_t frequency_hz = 0;
    uint32_t phase = 0;  // 0 <= phase < sample_rate
};

// Renders count samples, sample i standing for start_ns + i / sample_rate
// seconds. Each switch takes effect at the first sample at or after its
// time (an earlier one at sample 0); switches must be in time order. A tone
// starts at the top of its wave. Returns how many switches fell inside the
// buffer and were used; the rest belong to later buffers.
size_t render_square_wave(square_wave& wave, const speaker_switch* switches, size_t switch_count, int64_t start_ns,
                          int sample_rate, int16_t amplitude, int16_t* out, size_t count);

// Where on the monotonic clock the buffer that a device asks for at now_ns
// begins. Buffers follow one another without a gap or an overlap, so tones
// keep their exact length; the time line drifts towards now_ns - buffer_ns
// (the newest stretch whose switches are all known) by an eighth of the
// difference per buffer, never runs ahead of it, and jumps to it at the
// first buffer or after a stall of more than four buffers.
struct audio_time_line {
    bool started = false;
    int64_t next_start_ns = 0;
};
int64_t next_buffer_start_ns(audio_time_line& line, int64_t now_ns, int64_t buffer_ns);
