// The speaker's samples: switches land on their own samples, tones keep
// their frequency and length across buffers, a recording and a live device
// give the same samples, and a live device's lateness never shortens a tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hosts/sim/wav_writer.h"
#include "platform/front_ends/speaker_sound.h"

namespace {

constexpr int rate = speaker_sample_rate_hz;
constexpr int64_t ms = 1000000;

std::vector<int16_t> render(speaker_wave& wave, const std::vector<speaker_switch>& switches, size_t count,
                            size_t* used = nullptr) {
    std::vector<int16_t> out(count, 12345);
    size_t n = render_speaker(wave, switches.data(), switches.size(), out.data(), count);
    if (used != nullptr) *used = n;
    return out;
}

// Sign changes between neighbouring samples.
int sign_changes(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int changes = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((samples[i] > 0) != (samples[i - 1] > 0)) ++changes;
    return changes;
}

struct tone_span {
    size_t start, end;  // samples [start, end) are sound
};

std::vector<tone_span> tones_in(const std::vector<int16_t>& samples) {
    std::vector<tone_span> tones;
    for (size_t i = 0; i < samples.size();) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < samples.size() && samples[i] != 0) ++i;
        tones.push_back({start, i});
    }
    return tones;
}

TEST(speaker_sound, switches_land_on_their_samples) {
    struct switch_case {
        const char* name;
        int64_t at_ns;
        size_t first_sample;  // first sample the switch affects
    };
    // One sample is 22675.7 ns; 441 samples are exactly 10 ms.
    const switch_case cases[] = {
        {"before the origin", -5 * ms, 0},
        {"at the origin", 0, 0},
        {"just after it", 1, 1},
        {"on sample 441 exactly", 10 * ms, 441},
        {"a nanosecond past sample 441", 10 * ms + 1, 442},
        {"on the last sample", 20 * ms - 22676, 881},
    };
    for (const switch_case& c : cases) {
        speaker_wave wave;
        size_t used = 0;
        auto out = render(wave, {{c.at_ns, true, 900}}, 882, &used);
        EXPECT_EQ(used, 1u) << c.name;
        for (size_t i = 0; i < c.first_sample; ++i) ASSERT_EQ(out[i], 0) << c.name << " sample " << i;
        EXPECT_EQ(out[c.first_sample], speaker_amplitude) << c.name << ": a tone starts at the top of its wave";
    }
    // After the buffer, and far in the future (no overflow): the next call's.
    speaker_wave wave;
    size_t used = 9;
    auto out = render(wave, {{20 * ms, true, 900}, {int64_t{3600000} * 24 * 365 * ms, false, 0}}, 882, &used);
    EXPECT_EQ(used, 0u);
    for (int16_t sample : out) ASSERT_EQ(sample, 0);
}

TEST(speaker_sound, tones_have_their_frequency_and_length) {
    // The cues' tones: frequency and length in ms, from on to off.
    struct tone_case {
        uint16_t hz;
        int length_ms;
    };
    const tone_case cases[] = {{900, 100}, {700, 165}, {450, 110}, {42, 330}, {34, 220}};
    for (const tone_case& c : cases) {
        speaker_wave wave;
        size_t total = static_cast<size_t>(c.length_ms + 20) * rate / 1000;
        auto out = render(wave, {{10 * ms, true, c.hz}, {(10 + c.length_ms) * ms, false, 0}}, total);
        size_t on = 10 * rate / 1000;
        size_t off = (static_cast<size_t>(10 + c.length_ms) * rate + 999) / 1000;  // the first at or after
        for (size_t i = 0; i < total; ++i) ASSERT_EQ(out[i] != 0, i >= on && i < off) << c.hz << " Hz sample " << i;
        // Two sign changes a period; the count over the tone is exact to one.
        double periods = c.hz * c.length_ms / 1000.0;
        EXPECT_NEAR(sign_changes(out, on, off), 2 * periods, 1.0) << c.hz << " Hz";
    }
    // On to on at once (the tunes' second tones): the wave goes on, so no
    // extra half period at the join.
    speaker_wave wave;
    auto out = render(wave, {{0, true, 700}, {165 * ms, true, 450}, {275 * ms, false, 0}}, 275 * rate / 1000);
    EXPECT_NEAR(sign_changes(out, 0, out.size()), 2 * (700 * 0.165 + 450 * 0.110), 1.0);
    // 899 Hz for a minute: 53940 periods exactly, back at the start.
    speaker_wave minute;
    render(minute, {{0, true, 899}}, static_cast<size_t>(rate) * 60);
    EXPECT_EQ(minute.phase, 0u);
}

const std::vector<speaker_switch> cue_switches = {
    {3 * ms + 700, true, 700}, {168 * ms, true, 450}, {278 * ms, false, 0},
    {328 * ms, true, 42},      {658 * ms, true, 34},  {878 * ms, false, 0},
};

TEST(speaker_sound, buffers_of_any_length_join_without_a_seam) {
    speaker_wave whole_wave;
    auto whole = render(whole_wave, cue_switches, static_cast<size_t>(rate));
    for (size_t buffer : {128u, 441u, 1000u}) {
        speaker_wave wave;
        std::vector<int16_t> pieces;
        std::vector<speaker_switch> pending = cue_switches;
        while (pieces.size() < whole.size()) {
            size_t used = 0;
            auto piece = render(wave, pending, std::min(buffer, whole.size() - pieces.size()), &used);
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
            pieces.insert(pieces.end(), piece.begin(), piece.end());
        }
        EXPECT_TRUE(pending.empty()) << buffer;
        EXPECT_EQ(pieces, whole) << buffer;
    }
}

// A live device asking for 10 ms buffers; its calls come at the given
// offsets (ms) from where an exact device would call.
std::vector<int16_t> play_live(const std::vector<speaker_switch>& switches, int64_t boot_ns,
                               const std::vector<int64_t>& late_ns, size_t buffers) {
    speaker_stream stream;
    std::vector<int16_t> out;
    size_t next_switch = 0;
    for (size_t k = 0; k < buffers; ++k) {
        const int64_t now_ns = boot_ns + static_cast<int64_t>(k + 1) * 10 * ms + late_ns[k % late_ns.size()];
        // The program's thread has made every switch up to now.
        while (next_switch < switches.size() && switches[next_switch].at_ns + boot_ns <= now_ns) {
            const speaker_switch& s = switches[next_switch++];
            speaker_stream_switch(stream, s.at_ns + boot_ns, s.on, s.frequency_hz);
        }
        int16_t buffer[441];
        speaker_stream_fill(stream, now_ns, buffer, 441);
        out.insert(out.end(), buffer, buffer + 441);
    }
    return out;
}

TEST(speaker_sound, a_recording_holds_what_a_device_plays) {
    std::vector<int16_t> recorded;
    speaker_track track([&](const int16_t* s, size_t n) { recorded.insert(recorded.end(), s, s + n); });
    for (const speaker_switch& s : cue_switches) track.change(s.at_ns / ms, s.on, s.frequency_hz);
    track.finish(1000);
    // The switches at whole milliseconds, as the simulator makes them.
    std::vector<speaker_switch> whole_ms = cue_switches;
    for (speaker_switch& s : whole_ms) s.at_ns = s.at_ns / ms * ms;
    // Booted days ago: a clock far from 0 changes nothing.
    const auto played = play_live(whole_ms, int64_t{3} * 86400 * 1000 * ms, {0}, 100);
    ASSERT_EQ(recorded.size(), 44100u);
    EXPECT_EQ(played, recorded);
}

TEST(speaker_sound, a_late_or_early_device_never_changes_a_tone) {
    // Calls up to 9 ms late, each followed by a burst that catches up, and
    // a stall of 200 ms (longer than a tone) in the middle of the 42 Hz tone.
    std::vector<int64_t> jitter;
    for (int k = 0; k < 120; ++k) jitter.push_back(std::max(0, (k * 7919) % 19 - 9) * ms);
    for (int k = 35; k < 55; ++k) jitter[static_cast<size_t>(k)] = 200 * ms - (k - 35) * 10 * ms;
    const auto played = play_live(cue_switches, 5 * ms, jitter, 120);
    speaker_wave exact;
    const auto exact_samples = render(exact, cue_switches, static_cast<size_t>(rate));
    const auto expected = tones_in(exact_samples);
    const auto heard = tones_in(played);
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t t = 0; t < heard.size(); ++t) {
        // The same wave, sample for sample.
        ASSERT_EQ(heard[t].end - heard[t].start, expected[t].end - expected[t].start) << "tone " << t;
        EXPECT_TRUE(std::equal(played.begin() + static_cast<long>(heard[t].start),
                               played.begin() + static_cast<long>(heard[t].end),
                               exact_samples.begin() + static_cast<long>(expected[t].start)))
            << "tone " << t;
    }
}

TEST(speaker_sound, silence_brings_a_stalled_device_back_to_the_present) {
    speaker_stream stream;
    int16_t buffer[441];
    int64_t now_ns = 1000 * ms;
    auto line_end_ns = [&] { return stream.wave.origin_ns + stream.wave.next_sample * 10 * ms / 441; };
    auto fill = [&](int calls, int64_t late_ns) {
        for (int k = 0; k < calls; ++k) {
            now_ns += 10 * ms + (k == 0 ? late_ns : 0);
            speaker_stream_fill(stream, now_ns, buffer, 441);
        }
    };
    fill(1, 0);
    // A tone, and the device stalls 200 ms while it sounds, then goes on
    // at its new pace.
    speaker_stream_switch(stream, now_ns, true, 900);
    speaker_stream_switch(stream, now_ns + 100 * ms, false, 0);
    fill(5, 0);
    fill(20, 200 * ms);
    EXPECT_FALSE(stream.wave.on);
    EXPECT_GE(line_end_ns(), now_ns - 40 * ms);
    // A few seconds on, the stall is forgotten: a switch made now is heard
    // one buffer late.
    fill(300, 0);
    EXPECT_EQ(line_end_ns(), now_ns);

    // The pending store keeps the newest state when the device has stopped.
    for (int k = 0; k < 2 * static_cast<int>(speaker_stream::capacity) + 1; ++k)
        speaker_stream_switch(stream, now_ns + k, k % 2 == 0, 900);
    fill(1, 0);
    EXPECT_TRUE(stream.wave.on);
    EXPECT_EQ(stream.pending_count, 0u);
}

}  // namespace
