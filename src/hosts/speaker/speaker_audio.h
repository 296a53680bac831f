// The PC speaker through the sound card: a square wave at the tone's
// frequency, shared by the front ends that have a real sound device.
//
// Each switch is stamped with the monotonic clock when it is made and
// placed at its own sample in the output, so tones start, stop and last as
// the program timed them, however the audio thread is scheduled.
#pragma once

#include <cstdint>

// Makes the speaker ready to sound through the sound card (only SDL's audio
// subsystem). Returns false, silently, when KALVENDROME_MUTE is set to
// anything but "0", or, where SDL is loaded already, when there is no
// device; the other calls then do nothing. Elsewhere SDL is loaded, and the
// device tried, at the first tone, so a front end that never sounds never
// loads the sound libraries. Nothing a sound library says while probing
// reaches standard error, and SDL installs no signal handlers. The threads
// started here (one that closes the device when it has been silent) and at
// a tone (SDL's audio thread) inherit their starter's signal mask.
bool speaker_audio_open();

// The speaker on at frequency_hz, or off, from now on.
void speaker_audio_set(bool on, uint16_t frequency_hz);

// Stops the sound and closes the device; safe to call when not open.
void speaker_audio_close();
