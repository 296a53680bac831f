// The speaker through a real SDL audio device, recorded by SDL's disk
// driver: the cues' tones start and stop within 5 ms of when they were
// switched, at their frequencies, counted by zero crossings.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/audio/speaker_audio.h"

namespace {

constexpr int rate = 48000;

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
        for (size_t k = piece + 2; k + 2 < runs; ++k) {
            double reference = run(k - 1);
            if (differs(k, reference) && differs(k + 1, reference)) {
                close_piece(k);
                piece = k;
                ++k;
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
    while ((got = std::fread(buffer, sizeof(int16_t), 4096, file)) > 0) samples.insert(samples.end(), buffer, buffer + got);
    std::fclose(file);
    return samples;
}

TEST(speaker_audio, recorded_tones_follow_their_switches) {
    // One file per process: test runs of other builds may share the folder.
    std::string path = ::testing::TempDir() + "kalvendrome_speaker_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    unsetenv("KALVENDROME_MUTE");
    const int64_t opened_ns = now_ns();
    ASSERT_TRUE(speaker_audio_open());

    // The cues: a click, a double click, the flag-fall and warning tunes.
    struct step {
        double at_ms;
        bool on;
        uint16_t hz;
    };
    const step schedule[] = {
        {100, true, 900}, {200, false, 0}, {300, true, 900},  {400, false, 0},  {450, true, 900},
        {550, false, 0},  {650, true, 700}, {815, true, 450}, {925, false, 0},  {1050, true, 42},
        {1380, true, 34}, {1600, false, 0},
    };
    const size_t schedule_size = std::size(schedule);
    const int64_t origin_ns = now_ns();
    std::vector<double> switched_ms;
    for (const step& s : schedule) {
        sleep_until_ns(origin_ns + static_cast<int64_t>(s.at_ms * 1e6));
        switched_ms.push_back(static_cast<double>(now_ns() - origin_ns) / 1e6);
        speaker_audio_set(s.on, s.hz);
    }
    sleep_until_ns(origin_ns + 1800 * 1000000LL);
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
    ASSERT_EQ(tones.size(), std::size(expected));

    // Each switch against the edge it made, both on the wall clock from
    // the device's opening (ms).
    std::vector<double> wall_ms(schedule_size, 0);
    std::vector<double> recorded_ms(schedule_size, 0);
    const double origin_ms = static_cast<double>(origin_ns - opened_ns) / 1e6;
    for (size_t t = 0; t < tones.size(); ++t) {
        SCOPED_TRACE(::testing::Message() << "tone " << t << " at " << expected[t].hz << " Hz");
        EXPECT_NEAR(tones[t].frequency_hz, expected[t].hz, expected[t].hz * 0.01);
        recorded_ms[expected[t].on_step] = tones[t].start_ms;
        recorded_ms[expected[t].off_step] = tones[t].end_ms;
    }
    for (size_t i = 0; i < schedule_size; ++i) wall_ms[i] = origin_ms + switched_ms[i];

    // The disk driver's clock runs a few per cent slow (it sleeps a whole
    // buffer after each one), so the recording is set against the wall
    // clock by a straight line fitted through all edges; every edge must
    // then lie within 5 ms of its switch.
    double mean_wall = 0, mean_recorded = 0;
    for (size_t i = 0; i < schedule_size; ++i) {
        mean_wall += wall_ms[i] / schedule_size;
        mean_recorded += recorded_ms[i] / schedule_size;
    }
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < schedule_size; ++i) {
        covariance += (wall_ms[i] - mean_wall) * (recorded_ms[i] - mean_recorded);
        variance += (wall_ms[i] - mean_wall) * (wall_ms[i] - mean_wall);
    }
    const double pace = covariance / variance;
    const double delay_ms = mean_recorded - pace * mean_wall;
    EXPECT_GT(pace, 0.9);
    EXPECT_LT(pace, 1.01);
    // The recording starts as the device opens; a switch is heard one
    // buffer (4 ms) later.
    EXPECT_GT(delay_ms, -1.0);
    EXPECT_LT(delay_ms, 10.0);
    for (size_t i = 0; i < schedule_size; ++i)
        EXPECT_NEAR(recorded_ms[i], delay_ms + pace * wall_ms[i], 5.0) << "switch " << i << " at " << switched_ms[i];
    double shortest = 1e9, longest = 0;
    for (size_t t = 0; t < tones.size(); ++t) {
        double length = (tones[t].end_ms - tones[t].start_ms) / pace;
        double wanted = switched_ms[expected[t].off_step] - switched_ms[expected[t].on_step];
        shortest = std::min(shortest, length - wanted);
        longest = std::max(longest, length - wanted);
    }
    std::printf("pace %.4f, delay %.2f ms, tone lengths off by %.2f..%.2f ms\n", pace, delay_ms, shortest, longest);
}

TEST(speaker_audio, a_tone_after_a_long_silence_sounds_whole) {
    // The device rests closed after three seconds of silence; the next
    // tone opens it again (the disk driver then starts a new recording).
    std::string path = ::testing::TempDir() + "kalvendrome_speaker_rest_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    unsetenv("KALVENDROME_MUTE");
    ASSERT_TRUE(speaker_audio_open());
    const int64_t start_ns = now_ns();
    sleep_until_ns(start_ns + 3600 * 1000000LL);
    speaker_audio_set(true, 900);
    const int64_t on_ns = now_ns();
    sleep_until_ns(on_ns + 100 * 1000000LL);
    speaker_audio_set(false, 900);
    sleep_until_ns(on_ns + 200 * 1000000LL);
    speaker_audio_close();
    const std::vector<tone> tones = find_tones(read_recording(path));
    std::remove(path.c_str());
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].end_ms - tones[0].start_ms, 100.0, 5.0);
    EXPECT_NEAR(tones[0].frequency_hz, 900.0, 9.0);
    // Reopened as the tone began: the recording is short, the tone near
    // its start.
    EXPECT_LT(tones[0].start_ms, 20.0);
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
