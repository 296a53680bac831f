// The PC speaker's sound: a square wave at the tone's frequency while the
// speaker is on, silence while it is off, placed to the sample by the time
// of each switch. One renderer for every front end, so a recording and a
// sound card give the very same samples. Pure: no device, no clock, no
// allocation.
//
// A front end that records (the simulator) renders its switches on a time
// line that starts at 0 and never moves. A front end with a live device
// (a sound card thread, a browser's audio callback) keeps a speaker_stream:
// it stamps each switch with its monotonic clock, and the device's
// callback fills its buffer for the stretch of time just behind "now".
#pragma once

#include <cstddef>
#include <cstdint>

// 16-bit mono at 44.1 kHz, at a quarter of full scale: a square wave at
// full scale is painfully loud.
constexpr int speaker_sample_rate_hz = 44100;
constexpr int16_t speaker_amplitude = 8000;

// The speaker switched on at frequency_hz, or off, at at_ns.
struct speaker_switch {
    int64_t at_ns;
    bool on;
    uint16_t frequency_hz;
};

// The wave and where its next sample stands in time: sample k after the
// origin sounds at origin_ns + k / speaker_sample_rate_hz seconds, so
// buffers of any length follow one another without rounding. phase counts
// in steps of frequency_hz per sample and wraps at the sample rate: it never
// overflows, and a tone never drifts from its frequency however long it
// sounds.
struct speaker_wave {
    bool on = false;
    uint16_t frequency_hz = 0;
    uint32_t phase = 0;       // 0 <= phase < speaker_sample_rate_hz
    int64_t origin_ns = 0;    // time of sample 0
    int64_t next_sample = 0;  // the next sample to render, counted from the origin
};

// The first sample at or after at_ns, counted from the wave's origin (0 or
// less for a time at or before the origin). Exact for any int64 times.
int64_t speaker_sample_at(const speaker_wave& wave, int64_t at_ns);

// Renders the next count samples. Each switch takes effect at its first
// sample (one already past, at the first sample rendered); switches must
// be in time order. A tone starts at the top of its wave; a new frequency
// while on keeps the wave going. Returns how many switches were used: the
// rest fall after the rendered samples and belong to the next call.
size_t render_speaker(speaker_wave& wave, const speaker_switch* switches, size_t switch_count, int16_t* out,
                      size_t count);

// A speaker heard through a live device: the switches not yet rendered and
// the wave. The caller keeps one thread at a time inside these functions.
struct speaker_stream {
    static constexpr size_t capacity = 64;
    speaker_switch pending[capacity];
    size_t pending_count = 0;
    speaker_wave wave;
    bool started = false;
    int64_t asked_ns = 0;  // length of all the buffers the device asked for
    int64_t pace_ns = 0;   // the device calls at pace_ns + asked_ns, or later
};

// A switch stamped at at_ns (times never fall). When the device has stalled
// for so many switches that none is free, the oldest is applied at once:
// the newest state always wins.
void speaker_stream_switch(speaker_stream& stream, int64_t at_ns, bool on, uint16_t frequency_hz);

// Fills the device's buffer of count samples asked for at now_ns. The
// buffer stands for the stretch of its own length just before the device's
// present, whose switches are all known, so each switch lands on its own
// sample a buffer late. The present is where the device's calls would come
// at their steadiest pace, so a late call or a burst that catches up moves
// nothing. While a tone sounds the buffers follow one another exactly, so
// a tone lasts to the sample as long as it was switched on; in silence the
// stream moves to the device's present again (skipping or repeating only
// silence, never a switch). A device that stalled and goes on at a later
// pace is heard at most 40 ms later than before, for a few seconds.
void speaker_stream_fill(speaker_stream& stream, int64_t now_ns, int16_t* out, size_t count);
