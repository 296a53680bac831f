// The speaker on an SDL audio device. The program's thread stamps each
// switch; the audio thread renders it with the platform's speaker stream,
// which places it at its sample one buffer behind the present.
//
// A device wakes its thread every buffer, which costs more than the whole
// waiting clock; so the device is open only while it sounds: the first
// buffer that finds a tone's last sample rendered and a cue's gap passed
// has it closed, and the next tone opens it again (a few milliseconds,
// kept out of the tone's length). SDL lets the last buffers play out
// before the device goes.
#include "hosts/speaker/speaker_audio.h"

#include "hosts/sdl/sdl_library.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/posix/boot_clock.h"
#include "hosts/posix/quiet_stderr.h"
#include "platform/front_ends/speaker_sound.h"

namespace {

// 2048 samples, 46 ms: each buffer wakes the device's thread, and a
// click with its rest costs five of them where 10 ms buffers cost twenty.
// A power of two, which SDL keeps as it is, so no rebuffering stage is
// added. A switch is heard a buffer after it is made, each in its place.
constexpr int buffer_samples = 2048;
// A switch is rendered by the first buffer asked for after it, at most a
// buffer later. The buffer that finds every switch rendered, the speaker
// off and a cue's gap (a double click's 50 ms) passed since the last one
// has the device closed: a cue opens it once, and the thread that closes
// it wakes once a cue.
constexpr int64_t shortest_rest_ns = 60 * 1000000LL;

// What the audio thread reads.
struct render_state {
    std::mutex lock;
    speaker_stream stream;
    int64_t last_switch_ns = 0;
    bool close_asked = false;  // since the last switch
};

// The audio thread asks for the closing through this, never through
// device_state: the device is closed with that lock held, and the closing
// waits for the audio thread.
struct close_request {
    std::mutex lock;  // nothing else is taken while it is held
    std::condition_variable rung;
    bool ringing = false;
};

// What the program's thread and the closing thread share.
struct device_state {
    std::mutex lock;            // taken before render_state's lock, never after
    bool available = false;     // wanted, and not found missing
    bool audio_ready = false;   // SDL's audio subsystem is up
    bool audio_failed = false;  // ... and cannot come up
    SDL_AudioDeviceID id = 0;
    bool sounding = false;
    // How late the switches of this opening are stamped: the time the
    // device took to open, so the first tone keeps its length and every
    // later switch its place after it.
    int64_t opening_delay_ns = 0;
    bool quitting = false;
    std::thread closer;
};

render_state render;
close_request request;
device_state device;

void ring_closer() {
    {
        std::lock_guard<std::mutex> guard(request.lock);
        request.ringing = true;
    }
    request.rung.notify_one();
}

// Called with render.lock held: every switch made has been rendered, the
// speaker is off in the last buffer, and a cue's gap has passed.
bool rested(int64_t now_ns) {
    return render.stream.pending_count == 0 && !render.stream.wave.on &&
           now_ns - render.last_switch_ns >= shortest_rest_ns;
}

void fill_buffer(void*, Uint8* stream, int length_bytes) {
    const int64_t now_ns = boot_clock_ns();
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const size_t count = static_cast<size_t>(length_bytes) / sizeof(int16_t);
    bool close = false;
    {
        std::lock_guard<std::mutex> guard(render.lock);
        speaker_stream_fill(render.stream, now_ns, samples, count);
        close = !render.close_asked && rested(now_ns);
        render.close_asked = render.close_asked || close;
    }
    if (close) ring_closer();
}

bool muted() {
    const char* mute = std::getenv("KALVENDROME_MUTE");
    return mute != nullptr && *mute != '\0' && std::strcmp(mute, "0") != 0;
}

// Called with device.lock held.
bool open_device() {
    {
        std::lock_guard<std::mutex> guard(render.lock);
        render.stream = speaker_stream{};
        // A device opened with no tone to play (a probe) rests from now.
        render.last_switch_ns = boot_clock_ns();
        render.close_asked = false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = speaker_sample_rate_hz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = buffer_samples;
    wanted.callback = fill_buffer;
    // ALSA prints pages of complaints when it finds no card, even though
    // the open then fails cleanly.
    quiet_stderr quiet;
    // No changes allowed: SDL converts for the device, and the buffers keep
    // their length in milliseconds.
    device.id = sdl.SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device.id == 0) return false;
    sdl.SDL_PauseAudioDevice(device.id, 0);
    return true;
}

// Called with device.lock held.
void close_device() {
    if (device.id == 0) return;
    sdl.SDL_CloseAudioDevice(device.id);
    device.id = 0;
    device.opening_delay_ns = 0;
}

void close_when_rested() {
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(request.lock);
            request.rung.wait(guard, [] { return request.ringing; });
            request.ringing = false;
        }
        std::lock_guard<std::mutex> guard(device.lock);
        if (device.quitting) return;
        // A tone may have come since the ring.
        bool quiet = false;
        if (device.id != 0 && !device.sounding) {
            std::lock_guard<std::mutex> render_guard(render.lock);
            quiet = rested(boot_clock_ns());
        }
        if (quiet) close_device();
    }
}

}  // namespace

namespace {

// Called with device.lock held: SDL and its audio subsystem, once. A front
// end that never sounds never loads them.
bool prepare_audio() {
    if (device.audio_ready) return true;
    if (device.audio_failed) return false;
    std::string why_not;
    if (load_sdl(why_not)) {
        // Signals belong to the front end: SDL must not take SIGINT and
        // SIGTERM for itself when its event loop starts with the audio.
        sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        quiet_stderr quiet;
        device.audio_ready = sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    device.audio_failed = !device.audio_ready;
    return device.audio_ready;
}

}  // namespace

bool speaker_audio_open() {
    std::lock_guard<std::mutex> guard(device.lock);
    if (device.available) return true;
    if (muted()) return false;
    // Where SDL is loaded already (the window), the device is tried at
    // once; elsewhere at the first tone.
    if (sdl_loaded()) {
        if (!prepare_audio()) return false;
        if (!open_device()) {
            sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
            device.audio_ready = false;
            device.audio_failed = true;
            return false;
        }
    }
    device.available = true;
    device.sounding = false;
    device.quitting = false;
    device.closer = std::thread(close_when_rested);
    return true;
}

void speaker_audio_set(bool on, uint16_t frequency_hz) {
    std::lock_guard<std::mutex> guard(device.lock);
    if (!device.available) return;
    const int64_t asked_ns = boot_clock_ns();
    if (device.id == 0) {
        if (!on) return;
        // No sound library or device, or one that cannot open again
        // (unplugged): silent.
        if (!prepare_audio() || !open_device()) return;
        device.opening_delay_ns = boot_clock_ns() - asked_ns;
    }
    const speaker_switch change{asked_ns + device.opening_delay_ns, on, frequency_hz};
    {
        std::lock_guard<std::mutex> render_guard(render.lock);
        speaker_stream_switch(render.stream, change.at_ns, on, frequency_hz);
        render.last_switch_ns = change.at_ns;
        render.close_asked = false;
    }
    device.sounding = on;
}

void speaker_audio_close() {
    std::thread closer;
    {
        std::lock_guard<std::mutex> guard(device.lock);
        if (!device.available) return;
        device.quitting = true;
        ring_closer();
        closer = std::move(device.closer);
    }
    if (closer.joinable()) closer.join();
    std::lock_guard<std::mutex> guard(device.lock);
    close_device();
    device.available = false;
    if (device.audio_ready) sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device.audio_ready = false;
    device.audio_failed = false;
}
