// The simulated PC's front end: virtual time that moves only while the
// program waits, keys and shots from the script, and a log of events.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sim/script.h"
#include "hosts/sim/sim_options.h"
#include "hosts/sim/wav_writer.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/screen_log.h"

// Thrown by end_program and caught by run_simulation: the program's own
// code never catches, so this unwinds it whole.
struct simulation_ended {
    int exit_code;
};

class sim_host final : public host {
public:
    // The host fills in result's log and stdout_text as the run goes.
    sim_host(parsed_script script, const sim_options& options, sim_result& result);
    ~sim_host() override;
    sim_host(const sim_host&) = delete;
    sim_host& operator=(const sim_host&) = delete;

    // Opens the log and WAV files; false with error when one cannot be made.
    bool open_outputs(std::string& error);
    // What stands at virtual time 0: its keys, and the end of an empty script.
    void start();

    // Scripts were written for a queue that holds 256 codes.
    uint16_t key_queue_keys() override { return key_queue::capacity; }
    int64_t monotonic_ms() override;
    // The time of day read as a date in 1970, in UTC: a run's record is
    // the same on every machine.
    void calendar_now(int64_t& unix_seconds, int32_t& utc_offset_seconds) override;
    void wait_until(int64_t deadline_ms, bool until_key) override;
    void present(const pc_model& model) override;
    void speaker(bool on, uint16_t frequency_hz) override;
    void write_stdout(const char* text, size_t length) override;
    bool stdout_on_screen() override { return true; }
    void mode_changed(video_mode mode, uint8_t background) override;
    void key_taken(uint8_t code) override;
    void announce(const char* text) override;
    [[noreturn]] void end_program(int exit_code) override;

    int64_t virtual_ms() const { return now_ms_; }
    // Shots the run ended before (their names), once it has ended.
    std::vector<std::string> shots_not_taken() const;
    // Whether some output file could not be written; result's error says which.
    bool write_failed() const { return write_failed_; }

private:
    void log(const std::string& line);
    void log_lost(int error_number);
    void close_log();
    void cannot_write(const std::string& what);
    void log_screen_texts();
    void deliver_due();
    // The shots due by time_ms, up to one with keys still to come before it
    // in the script; at_end, every one due.
    void take_shots_through(int64_t time_ms, bool at_end = false);
    void take_shot(const script_event& shot);
    int64_t next_event_ms() const;
    bool stall_due() const;
    bool stand_still_through_stall();
    [[noreturn]] void finish(int exit_code);

    parsed_script script_;
    const sim_options& options_;
    sim_result& result_;
    int64_t origin_ms_;
    int64_t now_ms_ = 0;
    size_t next_key_ = 0;    // first key event not yet pushed
    size_t next_shot_ = 0;   // first shot event not yet taken
    size_t next_stall_ = 0;  // first stall not yet passed
    std::vector<size_t> key_events_;
    std::vector<size_t> shot_events_;
    bool input_ended_ = false;
    bool stdout_lost_ = false;
    bool write_failed_ = false;
    screen_log screen_log_;
    std::FILE* log_file_ = nullptr;
    std::unique_ptr<wav_file> wav_;
    std::unique_ptr<speaker_track> track_;
};
