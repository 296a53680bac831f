// The speaker's cues; each blocks until its last tone has ended.
#pragma once

#include <cstdint>

void tone(uint16_t frequency_hz, uint16_t length_ms);
void beep();
void double_beep();
void flag_fall_tune();
void warning_tune();
