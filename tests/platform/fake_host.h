// A front end for platform tests: time moves only when waited for, and it
// records what the platform tells it. end_program throws program_ended, so
// a test can catch the end of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/front_ends/host.h"
#include "platform/front_ends/pc_model.h"

struct program_ended {
    int exit_code;
};

struct mode_change {
    video_mode mode;
    uint8_t background;
    bool operator==(const mode_change&) const = default;
};

class fake_host : public host {
public:
    int64_t now_ms = 0;
    int presents = 0;
    bool output_on_screen = false;
    std::string stdout_text;
    std::vector<mode_change> mode_changes;
    std::vector<uint8_t> keys_taken;
    std::vector<uint16_t> speaker_log;  // the frequency for each change, 0 for off

    int64_t monotonic_ms() override { return now_ms; }
    void wait_until(int64_t deadline_ms, bool /*until_key*/) override {
        if (deadline_ms > now_ms) now_ms = deadline_ms;
    }
    void present(const pc_model& /*model*/) override { ++presents; }
    void speaker(bool on, uint16_t frequency_hz) override { speaker_log.push_back(on ? frequency_hz : 0); }
    void write_stdout(const char* text, size_t length) override { stdout_text.append(text, length); }
    bool stdout_on_screen() override { return output_on_screen; }
    void mode_changed(video_mode mode, uint8_t background) override { mode_changes.push_back({mode, background}); }
    void key_taken(uint8_t code) override { keys_taken.push_back(code); }
    [[noreturn]] void end_program(int exit_code) override { throw program_ended{exit_code}; }
};

// A fresh PC with a fresh fake front end installed for the scope's lifetime.
struct installed_fake_host {
    fake_host front_end;
    installed_fake_host() {
        reset_platform();
        install_host(&front_end);
    }
    ~installed_fake_host() { install_host(nullptr); }
    installed_fake_host(const installed_fake_host&) = delete;
    installed_fake_host& operator=(const installed_fake_host&) = delete;
};
