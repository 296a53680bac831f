// Speech through speech-dispatcher, the desktop's speech service, whose
// client library (libspeechd) is loaded at run time: without it the
// window runs as before. Everything that talks to the service (loading
// the library, connecting, speaking, closing) happens on a thread of its
// own, and each call to the service is given a second: a service that
// does not answer by then is given up, and the program goes on silent.
// The caller never waits for that thread, except in finish and only as
// long as it says. A newer announcement replaces one not yet handed over;
// the service is told to drop what it has not spoken yet, so a time is
// never said late.
#pragma once

#include <cstdint>
#include <memory>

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
    void say(const char* text);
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
