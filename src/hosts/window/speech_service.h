// Speech through speech-dispatcher, the desktop's speech service, whose
// client library (libspeechd) is loaded at run time: without it the
// window runs as before. Everything that talks to the service (loading
// the library, connecting, speaking, closing) happens on a thread of its
// own, and each call to the service is given a second: a service that
// does not answer by then is given up, and the program goes on silent.
// The caller never waits for that thread, except in finish and only as
// long as it says.
//
// Each kind of announcement goes at a priority of the service's own, which
// orders it with the speech of other clients (a screen reader) too:
// - passing ones at "text": they wait for what another client says at
//   "message" (Orca's speech) and cut none of it short, and a newer one
//   replaces an older one of ours not yet spoken, so a time is never said
//   late. One not yet handed over is replaced here already.
// - whole ones at "message": they wait too, and no passing one of ours
//   cuts them short or goes before them.
// - urgent ones at "important": said at once, over anything being said;
//   what of ours the service has not said yet is dropped first, so that
//   a time does not follow late.
// What another client says at "text" (spd-say's own) is cut short by both
// of the first two, as by its own next words: the service's rule.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/front_ends/announcement_kind.h"

struct speech_state;

class speech_service {
public:
    // Told once, from the service's thread, why nothing will be spoken:
    // the library or the service is missing, or the service stopped
    // answering.
    using give_up_call = void (*)(const char* why);

    speech_service() = default;
    speech_service(const speech_service&) = delete;
    speech_service& operator=(const speech_service&) = delete;
    // Asks for the connection to close; never waits for it.
    ~speech_service();

    // Starts connecting to the service (SPEECHD_ADDRESS is honoured).
    // Never waits.
    void open(const char* client_name, give_up_call gave_up);
    // Never waits.
    void say(const char* text, announcement_kind kind);
    // The program is about to end: what was handed over gets at most
    // timeout_ms to reach the service, and the connection to close.
    void finish(int64_t timeout_ms);

    // How long the service has to answer each call.
    static constexpr int64_t answer_limit_ms = 1000;

private:
    // Shared with the service's threads, which may outlive this object
    // while a call to a silent service never returns.
    std::shared_ptr<speech_state> state_;
};
