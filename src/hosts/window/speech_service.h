// Speech through speech-dispatcher, the desktop's speech service, whose
// client library (libspeechd) is loaded at run time: without it the
// window runs as before. Announcements go to the service from a thread of
// their own, so a slow service never holds the clock up, and a newer one
// replaces one not yet handed over; the service is told to drop what it
// has not spoken yet, so a time is never said late.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class speech_service {
public:
    speech_service() = default;
    speech_service(const speech_service&) = delete;
    speech_service& operator=(const speech_service&) = delete;
    ~speech_service();

    // Connects to the service (SPEECHD_ADDRESS is honoured); false with the
    // reason when it cannot speak.
    bool open(const char* client_name, std::string& why_not);
    // Never waits for the service.
    void say(const char* text);
    // Gives what was handed over at most timeout_ms to reach the service:
    // the program is about to end.
    void finish(int64_t timeout_ms);

private:
    void hand_over();

    void* connection_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string waiting_;  // the announcement not yet handed over
    bool has_waiting_ = false;
    bool busy_ = false;  // one is being handed over
    bool stopping_ = false;
};
