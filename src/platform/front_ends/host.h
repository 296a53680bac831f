// The few things a front end provides to the modelled PC. The platform
// services are the only callers; the game code never sees this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/front_ends/announcement_kind.h"
#include "platform/front_ends/pc_keys.h"
#include "platform/front_ends/pc_model.h"

// The PC's keyboard buffer: 15 keys; the BIOS dropped what came on top.
constexpr uint16_t pc_keyboard_buffer_keys = 15;

class host {
public:
    virtual ~host() = default;

    // How many keys typed ahead the key queue holds before it drops more
    // (at most key_queue::capacity codes). Read at install_host.
    virtual uint16_t key_queue_keys() { return pc_keyboard_buffer_keys; }

    // Milliseconds of a monotonic clock; time_now is its whole seconds, so
    // the front end's second boundaries are the program's.
    virtual int64_t monotonic_ms() = 0;

    // Let time pass until deadline_ms, moving input into the model as it
    // arrives (push_pc_key, push_typed_character, end_input). With
    // until_key, return as soon as a key is queued or input has ended. A
    // deadline in the past just polls.
    virtual void wait_until(int64_t deadline_ms, bool until_key) = 0;

    // Show the model's screen. Called before waits when something changed.
    virtual void present(const pc_model& model) = 0;

    // The speaker's square wave on at frequency_hz, or off.
    virtual void speaker(bool on, uint16_t frequency_hz) = 0;

    // The program's standard output.
    virtual void write_stdout(const char* text, size_t length) = 0;
    // Whether standard output also appears on the text screen, as it does
    // on a PC whose output is not redirected.
    virtual bool stdout_on_screen() { return true; }

    // Notices for logs and front ends.
    virtual void mode_changed(video_mode /*mode*/, uint8_t /*background*/) {}
    virtual void key_taken(uint8_t /*code*/) {}
    // An announcement to say now, in place of any not yet spoken (only
    // with announcements on, from the screen's reader).
    virtual void announce(const char* /*text*/) {}
    // The same with its kind, which the reader always calls; a front end
    // that says every kind alike leaves it to announce.
    virtual void announce_as(const char* text, announcement_kind /*kind*/) { announce(text); }
    // The program asks that an ending signal end the input (reads give
    // Esc) rather than the program; a front end without signals ignores it.
    virtual void signals_end_the_game() {}
    // The signal that ended the input so (its number), 0 while none did.
    virtual int ending_signal() { return 0; }

    // The calendar's time now: seconds since 1970-01-01 UTC, and the local
    // offset from UTC. The system's clock and time zone unless overridden.
    virtual void calendar_now(int64_t& unix_seconds, int32_t& utc_offset_seconds);

    // The program ends with exit_code; never returns.
    [[noreturn]] virtual void end_program(int exit_code) = 0;
};

// The front end in use; set once before the program starts.
void install_host(host* front_end);
host& current_host();

// For front ends: input arriving. A key went down with modifiers (pc_shift,
// pc_ctrl, pc_alt bits), or a character was typed: each gives the PC's
// codes, and false when the PC has none for it.
bool push_pc_key(pc_key key, uint8_t modifiers);
bool push_typed_character(char32_t character);
// The PC's codes themselves, for input that names them: a script's key
// codes, a key button of the page.
void push_key(uint8_t code);
void push_extended_key(uint8_t scan_code);
void end_input();
// Whether a key code waits, input has ended, or the screen's watcher has
// a key of its own to answer: a wait for a key is over.
bool key_waiting();

// Everything the platform holds back to the state of a PC just switched
// on, so one process can run the program more than once.
void reset_platform();
