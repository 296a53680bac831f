/*
 * Sounds each cue by switching the speaker on, waiting in the caller and switching it off.
 */
#include "sound/beeps.h"

#include "platform/program/services.h"

void tone(uint16_t frequency_hz, uint16_t length_ms) {
    speaker_on(frequency_hz);
    wait_ms(length_ms);
    speaker_off();
}

void beep() {
    speaker_on(900);
    wait_ms(100);
    speaker_off();
}

// Takes 250 ms in all: 100 of tone, 50 of silence, 100 of tone.
void double_beep() {
    beep();
    wait_ms(50);
    beep();
}

void flag_fall_tune() {
    tone(700, 165);
    tone(450, 110);
}

// A low buzz: 42 and 34 Hz, not 420 and 340.
void warning_tune() {
    tone(42, 330);
    tone(34, 220);
}
