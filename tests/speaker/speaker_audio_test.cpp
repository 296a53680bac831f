// The speaker through a real SDL audio device, recorded by SDL's disk
// driver: every cue's tone is there, at its frequency (counted by zero
// crossings), as long as it was switched on.
//
// The disk driver is no clock: it sleeps a buffer's length after writing
// each buffer, so on a busy machine it falls behind the wall clock by
// whatever the scheduler adds. Where a switch lands in the recording
// therefore says nothing; how long a tone lasts, in samples, does: the
// speaker keeps a sounding tone's buffers back to back. (Where switches
// land on a device's time line is checked exactly, with a simulated
// device, with the platform's speaker sound.)
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/speaker/speaker_audio.h"
#include "platform/front_ends/speaker_sound.h"

namespace {

constexpr int rate = speaker_sample_rate_hz;

int64_t now_ns() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void sleep_until_ns(int64_t deadline_ns) {
    timespec at{static_cast<time_t>(deadline_ns / 1000000000), static_cast<long>(deadline_ns % 1000000000)};
    while (clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

struct tone {
    double start_ms;
    double end_ms;
    double frequency_hz;
};

// Tones in a recording, by zero crossings: stretches of sound, split where
// the wave's half period changes for good (a tune's second tone follows at
// once). Positions in ms of the recording.
std::vector<tone> find_tones(const std::vector<int16_t>& samples) {
    std::vector<tone> tones;
    auto to_ms = [](size_t sample) { return static_cast<double>(sample) * 1000.0 / rate; };
    size_t i = 0;
    while (i < samples.size()) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        // Edges: the start, every sign change, the end.
        std::vector<size_t> edges{i};
        for (++i; i < samples.size() && samples[i] != 0; ++i)
            if ((samples[i] > 0) != (samples[i - 1] > 0)) edges.push_back(i);
        edges.push_back(i);

        auto run = [&](size_t k) { return static_cast<double>(edges[k + 1] - edges[k]); };
        auto differs = [&](size_t k, double reference) { return std::fabs(run(k) - reference) > 0.12 * reference; };
        size_t piece = 0;  // first edge of the current tone
        auto close_piece = [&](size_t last_edge) {
            // Whole runs only: from the second edge to the one before last.
            size_t first_inner = piece + 1;
            size_t last_inner = last_edge - 1;
            double frequency = 0;
            if (last_inner > first_inner)
                frequency = static_cast<double>(last_inner - first_inner) * rate /
                            (2.0 * static_cast<double>(edges[last_inner] - edges[first_inner]));
            tones.push_back({to_ms(edges[piece]), to_ms(edges[last_edge]), frequency});
        };
        const size_t runs = edges.size() - 1;
        // The run in which the frequency changed may have any length in
        // between: compare the two runs after it with the one before it.
        for (size_t k = piece + 2; k + 2 < runs; ++k) {
            double reference = run(k - 1);
            if (differs(k + 1, reference) && differs(k + 2, reference)) {
                close_piece(k + 1);
                piece = k + 1;
                k += 2;
            }
        }
        close_piece(edges.size() - 1);
    }
    return tones;
}

std::vector<int16_t> read_recording(const std::string& path) {
    std::vector<int16_t> samples;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return samples;
    int16_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, sizeof(int16_t), 4096, file)) > 0)
        samples.insert(samples.end(), buffer, buffer + got);
    std::fclose(file);
    return samples;
}

// A switch made by the test: the speaker stamps it somewhere between
// before_ms and after_ms.
struct made_switch {
    double before_ms, after_ms;
};

made_switch switch_speaker(bool on, uint16_t hz, int64_t origin_ns) {
    made_switch made{static_cast<double>(now_ns() - origin_ns) / 1e6, 0};
    speaker_audio_set(on, hz);
    made.after_ms = static_cast<double>(now_ns() - origin_ns) / 1e6;
    return made;
}

// A tone lasts from one stamp to the other, to a sample at either end.
void expect_length(const tone& heard, const made_switch& on, const made_switch& off) {
    const double length_ms = heard.end_ms - heard.start_ms;
    const double sample_ms = 1000.0 / rate;
    EXPECT_GE(length_ms, off.before_ms - on.after_ms - sample_ms);
    EXPECT_LE(length_ms, off.after_ms - on.before_ms + sample_ms);
}

TEST(speaker_audio, recorded_tones_last_as_they_were_switched) {
    // One file per process: test runs of other builds may share the folder.
    std::string path = ::testing::TempDir() + "kalvendrome_speaker_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    unsetenv("KALVENDROME_MUTE");
    ASSERT_TRUE(speaker_audio_open());

    // The cues: a click, a double click, the flag-fall and warning tunes,
    // 25 ms apart, well inside the rest the device keeps after a tone, so
    // it stays open for all of them (the disk driver starts a new
    // recording at each opening).
    struct step {
        double at_ms;
        bool on;
        uint16_t hz;
    };
    const step schedule[] = {
        {100, true, 900}, {200, false, 0},  {225, true, 900}, {325, false, 0}, {350, true, 900}, {450, false, 0},
        {475, true, 700}, {640, true, 450}, {750, false, 0},  {775, true, 42}, {1105, true, 34}, {1325, false, 0},
    };
    const int64_t origin_ns = now_ns();
    std::vector<made_switch> made;
    for (const step& s : schedule) {
        sleep_until_ns(origin_ns + static_cast<int64_t>(s.at_ms * 1e6));
        made.push_back(switch_speaker(s.on, s.hz, origin_ns));
    }
    sleep_until_ns(origin_ns + 1600 * 1000000LL);
    speaker_audio_close();

    const std::vector<int16_t> samples = read_recording(path);
    std::remove(path.c_str());
    ASSERT_FALSE(samples.empty());

    const std::vector<tone> tones = find_tones(samples);
    // Expected tones: start switch, end switch, frequency.
    struct expected_tone {
        size_t on_step, off_step;
        double hz;
    };
    const expected_tone expected[] = {{0, 1, 900}, {2, 3, 900}, {4, 5, 900}, {6, 7, 700},
                                      {7, 8, 450}, {9, 10, 42}, {10, 11, 34}};
    std::string heard;
    for (const tone& t : tones)
        heard += std::to_string(t.start_ms) + ".." + std::to_string(t.end_ms) + " ms " +
                 std::to_string(t.frequency_hz) + " Hz; ";
    ASSERT_EQ(tones.size(), std::size(expected)) << heard << "of " << samples.size() << " samples";
    for (size_t t = 0; t < tones.size(); ++t) {
        SCOPED_TRACE(::testing::Message() << "tone " << t << " at " << expected[t].hz << " Hz");
        EXPECT_NEAR(tones[t].frequency_hz, expected[t].hz, expected[t].hz * 0.01);
    }
    // Each stretch of sound (a tune's tones follow one another at once)
    // lasts from its first switch to its last. Where inside a stretch the
    // frequency changes is known only to a half period, by its edges.
    for (size_t first = 0; first < tones.size();) {
        size_t last = first;
        while (last + 1 < tones.size() && expected[last + 1].on_step == expected[last].off_step) {
            EXPECT_DOUBLE_EQ(tones[last + 1].start_ms, tones[last].end_ms) << "no gap inside a tune";
            ++last;
        }
        SCOPED_TRACE(::testing::Message() << "tones " << first << " to " << last);
        expect_length({tones[first].start_ms, tones[last].end_ms, 0}, made[expected[first].on_step],
                      made[expected[last].off_step]);
        first = last + 1;
    }
}

TEST(speaker_audio, a_tone_after_a_long_silence_sounds_whole) {
    // The device rests closed once a tone has played out; the next tone
    // opens it again (the disk driver then starts a new recording).
    std::string path = ::testing::TempDir() + "kalvendrome_speaker_rest_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    unsetenv("KALVENDROME_MUTE");
    ASSERT_TRUE(speaker_audio_open());
    const int64_t origin_ns = now_ns();
    sleep_until_ns(origin_ns + 600 * 1000000LL);
    const made_switch on = switch_speaker(true, 900, origin_ns);
    sleep_until_ns(origin_ns + 700 * 1000000LL);
    const made_switch off = switch_speaker(false, 0, origin_ns);
    sleep_until_ns(origin_ns + 800 * 1000000LL);
    speaker_audio_close();
    const std::vector<tone> tones = find_tones(read_recording(path));
    std::remove(path.c_str());
    ASSERT_EQ(tones.size(), 1u);
    expect_length(tones[0], on, off);
    EXPECT_NEAR(tones[0].frequency_hz, 900.0, 9.0);
    // Reopened as the tone began: the tone is near the recording's start,
    // within two buffers (of 2048 samples) of the time the opening took.
    EXPECT_LT(tones[0].start_ms, on.after_ms - on.before_ms + 2 * 2048 * 1000.0 / rate + 1.0);
}

int thread_count() {
    int threads = 0;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
    std::fclose(status);
    return threads;
}

// A click costs its own sound and no more: soon after it has played, the
// device and the thread that feeds it are gone.
TEST(speaker_audio, a_click_leaves_no_device_thread_behind) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("KALVENDROME_MUTE");
    ASSERT_TRUE(speaker_audio_open());
    // Down to what stays once the probe at the opening has closed.
    const auto settled = [](int threads) {
        const int64_t give_up_ns = now_ns() + 1000 * 1000000LL;
        while (thread_count() > threads && now_ns() < give_up_ns) sleep_until_ns(now_ns() + 10 * 1000000LL);
        return thread_count();
    };
    const int resting = settled(0);
    speaker_audio_set(true, 900);
    EXPECT_GT(thread_count(), resting);
    sleep_until_ns(now_ns() + 100 * 1000000LL);
    speaker_audio_set(false, 900);
    EXPECT_EQ(settled(resting), resting);
    speaker_audio_close();
}

TEST(speaker_audio, mute_opens_nothing) {
    setenv("KALVENDROME_MUTE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(speaker_audio_open());
    speaker_audio_set(true, 900);  // harmless when closed
    speaker_audio_close();
    unsetenv("KALVENDROME_MUTE");
}

}  // namespace
