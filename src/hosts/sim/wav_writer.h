// The speaker as a recording: the platform's renderer on a time line that
// starts at virtual time 0, so the file holds what a sound card plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/front_ends/speaker_sound.h"

constexpr int64_t wav_sample_rate_hz = speaker_sample_rate_hz;

// Turns speaker changes into samples, handing them on in order.
class speaker_track {
public:
    using sink = std::function<void(const int16_t* samples, size_t count)>;
    explicit speaker_track(sink out) : out_(std::move(out)) {}

    // The speaker on at frequency_hz (or off) from time_ms on. Times never fall.
    void change(int64_t time_ms, bool on, uint16_t frequency_hz);
    // Renders up to end_ms; the recording ends there.
    void finish(int64_t end_ms);

private:
    void render_until(int64_t time_ms);

    sink out_;
    speaker_wave wave_;
    std::vector<speaker_switch> pending_;
    int64_t written_ = 0;
};

// The 44-byte header of a 16-bit mono PCM WAV of sample_count samples.
std::string wav_header(int64_t sample_count);

// A WAV file written as the samples come; close() fills in its sizes.
class wav_file {
public:
    wav_file() = default;
    wav_file(const wav_file&) = delete;
    wav_file& operator=(const wav_file&) = delete;
    ~wav_file();

    bool open(const std::string& path);
    void append(const int16_t* samples, size_t count);
    bool close();

private:
    std::FILE* file_ = nullptr;
    int64_t sample_count_ = 0;
    bool failed_ = false;
};
