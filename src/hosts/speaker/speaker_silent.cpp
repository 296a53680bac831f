// The speaker of a build without SDL's headers: no sound card to sound
// through, so the front end is silent, as with KALVENDROME_MUTE=1.
#include "hosts/speaker/speaker_audio.h"

bool speaker_audio_open() { return false; }
void speaker_audio_set(bool /*on*/, uint16_t /*frequency_hz*/) {}
void speaker_audio_close() {}
