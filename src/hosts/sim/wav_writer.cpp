/*
 * Renders timed speaker switches into 16-bit samples and stores samples as a WAV file.
 * speaker_track renders up to the time of each switch before queueing it, and passes the samples
 * to its sink in blocks. wav_file starts with a header for zero samples, appends the data and
 * rewrites the header on closing, when the count is known.
 */
#include "hosts/sim/wav_writer.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int64_t ns_per_ms = 1000000;

}  // namespace

void speaker_track::change(int64_t time_ms, bool on, uint16_t frequency_hz) {
    render_until(time_ms);
    pending_.push_back(speaker_switch{time_ms * ns_per_ms, on, frequency_hz});
}

void speaker_track::finish(int64_t end_ms) {
    render_until(end_ms);
    pending_.clear();
}

void speaker_track::render_until(int64_t time_ms) {
    constexpr int64_t block = 4096;
    int16_t buffer[block];
    // This is a position counted from time 0, like written_, so rounding does not add up over
    // calls, and a time already reached renders nothing.
    const int64_t end = speaker_sample_at(wave_, time_ms * ns_per_ms);
    while (written_ < end) {
        const int64_t count = std::min(block, end - written_);
        size_t used = render_speaker(wave_, pending_.data(), pending_.size(), buffer, static_cast<size_t>(count));
        // Switches the renderer has used leave the queue; the others wait for a later block.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
        out_(buffer, static_cast<size_t>(count));
        written_ += count;
    }
}

namespace {

void put_u16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put_u32(std::string& out, uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

}  // namespace

std::string wav_header(int64_t sample_count) {
    // The RIFF size covers 36 header bytes plus the data and must fit 32 bits: 4294967295 - 36 =
    // 4294967259, which the mask below lowers to 4294967258, a whole number of samples.
    constexpr int64_t max_data_bytes = std::numeric_limits<uint32_t>::max() - 36;
    // Past 4 GiB the format has no way to say the size: the header then
    // claims the most it can.
    auto data_bytes = static_cast<uint32_t>(std::min(sample_count * 2, max_data_bytes) & ~int64_t{1});
    std::string header = "RIFF";
    put_u32(header, 36 + data_bytes);
    header += "WAVEfmt ";
    put_u32(header, 16);
    put_u16(header, 1);  // PCM
    put_u16(header, 1);  // mono
    put_u32(header, static_cast<uint32_t>(wav_sample_rate_hz));
    put_u32(header, static_cast<uint32_t>(wav_sample_rate_hz * 2));  // bytes per second
    put_u16(header, 2);                                              // bytes per frame
    put_u16(header, 16);                                             // bits per sample
    header += "data";
    put_u32(header, data_bytes);
    return header;
}

wav_file::~wav_file() { close(); }

bool wav_file::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return false;
    sample_count_ = 0;
    failed_ = false;
    std::string header = wav_header(0);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    return !failed_;
}

void wav_file::append(const int16_t* samples, size_t count) {
    if (file_ == nullptr) return;
    // WAV samples are little-endian whatever the machine.
    std::vector<unsigned char> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        auto value = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<unsigned char>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(value >> 8);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    sample_count_ += static_cast<int64_t>(count);
}

bool wav_file::close() {
    if (file_ == nullptr) return !failed_;
    std::string header = wav_header(sample_count_);
    // The header is 44 bytes for any count, so rewriting it in place leaves the samples untouched.
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        failed_ = true;
    // Closing flushes what stdio still buffers, so a full disk may first show here.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}
