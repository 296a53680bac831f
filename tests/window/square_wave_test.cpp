// The speaker's samples: switches land on their own samples, tones keep
// their frequency across buffers, and the time line follows the device.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/audio/square_wave.h"

namespace {

constexpr int rate = 48000;
constexpr int16_t level = 1000;
constexpr int64_t ms = 1000000;

std::vector<int16_t> render(square_wave& wave, const std::vector<speaker_switch>& switches, int64_t start_ns,
                            size_t count, size_t* used = nullptr) {
    std::vector<int16_t> out(count, 12345);
    size_t n = render_square_wave(wave, switches.data(), switches.size(), start_ns, rate, level, out.data(), count);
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

TEST(square_wave, switches_land_on_their_samples) {
    struct switch_case {
        const char* name;
        int64_t at_ns;
        size_t first_sample;  // first sample the switch affects
    };
    // One sample is 20833.3 ns at 48 kHz.
    const switch_case cases[] = {
        {"before the buffer", -5 * ms, 0},
        {"at its start", 0, 0},
        {"just after its start", 1, 1},
        {"on sample 48 exactly", 1 * ms, 48},
        {"a nanosecond past sample 48", 1 * ms + 1, 49},
        {"on the last sample", 4 * ms - 20834, 191},
    };
    for (const switch_case& c : cases) {
        square_wave wave;
        size_t used = 0;
        auto out = render(wave, {{c.at_ns, true, 900}}, 0, 192, &used);
        EXPECT_EQ(used, 1u) << c.name;
        for (size_t i = 0; i < c.first_sample; ++i) ASSERT_EQ(out[i], 0) << c.name << " sample " << i;
        EXPECT_EQ(out[c.first_sample], level) << c.name << ": a tone starts at the top of its wave";
    }
}

TEST(square_wave, switches_after_the_buffer_wait_for_the_next) {
    square_wave wave;
    size_t used = 9;
    // At the first sample of the next buffer, and far in the future.
    auto out = render(wave, {{4 * ms, true, 900}, {3600000 * ms, false, 0}}, 0, 192, &used);
    EXPECT_EQ(used, 0u);
    for (int16_t sample : out) ASSERT_EQ(sample, 0);
}

TEST(square_wave, tones_have_their_frequency_and_length) {
    // The cues' tones: frequency and length in ms, from on to off.
    struct tone_case {
        uint16_t hz;
        int length_ms;
    };
    const tone_case cases[] = {{900, 100}, {700, 165}, {450, 110}, {42, 330}, {34, 220}};
    for (const tone_case& c : cases) {
        square_wave wave;
        size_t total = static_cast<size_t>(c.length_ms + 20) * rate / 1000;
        auto out = render(wave, {{10 * ms, true, c.hz}, {(10 + c.length_ms) * ms, false, 0}}, 0, total);
        size_t on = 10 * rate / 1000;
        size_t off = static_cast<size_t>(10 + c.length_ms) * rate / 1000;
        for (size_t i = 0; i < total; ++i) ASSERT_EQ(out[i] != 0, i >= on && i < off) << c.hz << " Hz sample " << i;
        // Two sign changes a period; the count over the tone is exact to one.
        double periods = c.hz * c.length_ms / 1000.0;
        EXPECT_NEAR(sign_changes(out, on, off), 2 * periods, 1.0) << c.hz << " Hz";
    }
}

TEST(square_wave, buffers_join_without_a_seam) {
    // The same second of sound in one buffer and in 4 ms buffers, with
    // switches falling inside and across buffer edges.
    const std::vector<speaker_switch> switches = {
        {3 * ms + 700, true, 700}, {168 * ms, true, 450}, {278 * ms, false, 0}, {328 * ms, true, 42},
        {658 * ms, true, 34},      {878 * ms, false, 0},
    };
    square_wave whole_wave;
    auto whole = render(whole_wave, switches, 0, rate);

    square_wave wave;
    std::vector<int16_t> pieces;
    std::vector<speaker_switch> pending = switches;
    for (int buffer = 0; buffer < 250; ++buffer) {
        size_t used = 0;
        auto piece = render(wave, pending, buffer * 4 * ms, 192, &used);
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
        pieces.insert(pieces.end(), piece.begin(), piece.end());
    }
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(pieces, whole);
}

TEST(square_wave, a_new_frequency_keeps_the_wave_going) {
    // On to on at once (the tunes' second tones): no restart of the phase,
    // so no extra half period at the join.
    square_wave wave;
    auto out = render(wave, {{0, true, 700}, {165 * ms, true, 450}, {275 * ms, false, 0}}, 0, 275 * 48);
    EXPECT_NEAR(sign_changes(out, 0, out.size()), 2 * (700 * 0.165 + 450 * 0.110), 1.0);
}

TEST(square_wave, a_long_tone_keeps_its_phase_in_range) {
    square_wave wave;
    render(wave, {{0, true, 899}}, 0, static_cast<size_t>(rate) * 60);
    EXPECT_LT(wave.phase, static_cast<uint32_t>(rate));
    // 899 Hz for a minute: 53940 periods exactly, back at the start.
    EXPECT_EQ(wave.phase, 0u);
}

TEST(audio_time_line, buffers_follow_the_device) {
    const int64_t buffer = 4 * ms;
    struct step {
        const char* what;
        int64_t now_ns;
        int64_t expected_start_ns;
    };
    const step steps[] = {
        {"first buffer: the last 4 ms", 1000 * ms, 996 * ms},
        {"on time: joined to the last", 1004 * ms, 1000 * ms},
        {"0.8 ms late: joined, an eighth closer", 1008 * ms + 800000, 1004 * ms + 100000},
        {"early (a burst): never ahead of what is known", 1009 * ms, 1005 * ms},
        {"a stall of 30 ms: jump", 1043 * ms, 1039 * ms},
    };
    audio_time_line line;
    for (const step& s : steps) EXPECT_EQ(next_buffer_start_ns(line, s.now_ns, buffer), s.expected_start_ns) << s.what;
}

}  // namespace
