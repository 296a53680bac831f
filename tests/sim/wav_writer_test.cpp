/*
 * Checks the speaker's sound first as bare samples and then as a finished file. One test gathers
 * what speaker_track passes to its callback in a vector and compares it with positions worked out
 * by hand at 44100 samples a second. The other passes the same callback's samples on to a
 * wav_file, closes it, and reads the header and samples back at fixed byte offsets. Both end a
 * track with finish, whose time sets the total length.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/sim/wav_writer.h"

namespace {

// The callback holds this, so a recording has to be used where it was built. samples stands before
// track, so it exists first and is destroyed last.
struct recording {
    std::vector<int16_t> samples;
    speaker_track track{[this](const int16_t* s, size_t n) { samples.insert(samples.end(), s, s + n); }};
};

// The sample before index 0 counts as silence, so a tone starting there has its first edge counted
// too.
int count_rising_edges(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int edges = 0;
    for (size_t i = from; i < to; ++i) {
        int16_t before = i == 0 ? 0 : samples[i - 1];
        if (before <= 0 && samples[i] > 0) ++edges;
    }
    return edges;
}

TEST(speaker_track, a_tone_sits_on_its_exact_samples_with_its_frequency) {
    recording r;
    r.track.change(1235, true, 900);
    r.track.change(1335, false, 900);
    r.track.finish(1500);

    // An event at t ms falls on the first sample at or after it.
    const size_t start = 54464;  // 1235 * 44.1 = 54463.5
    const size_t stop = 58874;   // 1335 * 44.1 = 58873.5
    // finish fills the time after the last switch with silence: 1500 * 44.1 = 66150.
    ASSERT_EQ(r.samples.size(), 66150u);
    EXPECT_EQ(r.samples[start - 1], 0);
    EXPECT_EQ(r.samples[start], speaker_amplitude);
    EXPECT_EQ(r.samples[stop - 1], -speaker_amplitude);  // 4410 samples: 90 whole periods of 49
    EXPECT_EQ(r.samples[stop], 0);
    EXPECT_EQ(count_rising_edges(r.samples, 0, r.samples.size()), 90);
    // The wave jumps between the two amplitudes and has no zero sample, so a zero here would mean
    // a gap in the tone.
    for (size_t i = start; i < stop; ++i) ASSERT_NE(r.samples[i], 0) << i;
    for (size_t i = stop; i < r.samples.size(); ++i) ASSERT_EQ(r.samples[i], 0) << i;
}

TEST(wav_file, holds_the_samples_behind_a_header_giving_their_count) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kalvendrome_sim_wav_test_" + std::to_string(getpid()) + ".wav");
    {
        // The track is declared after the file its callback writes to, so it is gone first; the
        // file is closed before it is read back.
        wav_file file;
        ASSERT_TRUE(file.open(path.string()));
        speaker_track track([&file](const int16_t* s, size_t n) { file.append(s, n); });
        track.change(0, true, 900);
        track.finish(1000);
        ASSERT_TRUE(file.close());
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);

    // The casts to uint8_t keep bytes above 0x7F from being sign-extended: 0x44 and 0xAC give
    // 0xAC44, which is 44100.
    auto u16 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16; };
    ASSERT_EQ(bytes.size(), 44u + 2 * 44100);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 2u * 44100);
    EXPECT_EQ(static_cast<int16_t>(u16(44)), speaker_amplitude);  // little-endian
    // A period is 49 samples (44100 / 900), so sample 30 lies in the first period's negative half.
    EXPECT_EQ(static_cast<int16_t>(u16(44 + 2 * 30)), -speaker_amplitude);
}

}  // namespace
