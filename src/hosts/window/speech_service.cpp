#include "hosts/window/speech_service.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>

namespace {

// The few calls of libspeechd's stable C interface, and the values of its
// enumerations they take (libspeechd.h, speechd_types.h).
constexpr int spd_mode_single = 0;
constexpr int spd_message = 2;  // priority: cancels nothing of other clients
using spd_open2_call = void* (*)(const char*, const char*, const char*, int, const void*, int, char**);
using spd_say_call = int (*)(void*, int, const char*);
using spd_cancel_call = int (*)(void*);
using spd_close_call = void (*)(void*);

struct speechd_functions {
    spd_open2_call spd_open2 = nullptr;
    spd_say_call spd_say = nullptr;
    spd_cancel_call spd_cancel = nullptr;
    spd_close_call spd_close = nullptr;
};

bool load_speechd(speechd_functions& functions, std::string& why_not) {
    void* library = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        why_not = "speech-dispatcher's library libspeechd is not installed";
        return false;
    }
    functions.spd_open2 = reinterpret_cast<spd_open2_call>(dlsym(library, "spd_open2"));
    functions.spd_say = reinterpret_cast<spd_say_call>(dlsym(library, "spd_say"));
    functions.spd_cancel = reinterpret_cast<spd_cancel_call>(dlsym(library, "spd_cancel"));
    functions.spd_close = reinterpret_cast<spd_close_call>(dlsym(library, "spd_close"));
    if (functions.spd_open2 == nullptr || functions.spd_say == nullptr || functions.spd_cancel == nullptr ||
        functions.spd_close == nullptr) {
        why_not = "the installed libspeechd lacks what the clock needs";
        return false;
    }
    return true;
}

speechd_functions speechd;

}  // namespace

speech_service::~speech_service() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (connection_ != nullptr) speechd.spd_close(connection_);
}

bool speech_service::open(const char* client_name, std::string& why_not) {
    if (!load_speechd(speechd, why_not)) return false;
    char* error = nullptr;
    // Single mode: only our own thread talks to the service.
    connection_ = speechd.spd_open2(client_name, "announcements", nullptr, spd_mode_single, nullptr, 1, &error);
    if (connection_ == nullptr) {
        why_not = error != nullptr ? error : "speech-dispatcher did not answer";
        std::free(error);
        return false;
    }
    std::free(error);
    thread_ = std::thread([this] { hand_over(); });
    return true;
}

void speech_service::say(const char* text) {
    if (connection_ == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = text;
        has_waiting_ = true;
    }
    changed_.notify_all();
}

void speech_service::finish(int64_t timeout_ms) {
    if (connection_ == nullptr) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return !has_waiting_ && !busy_; });
}

void speech_service::hand_over() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return has_waiting_ || stopping_; });
        if (stopping_) return;
        const std::string text = std::move(waiting_);
        has_waiting_ = false;
        busy_ = true;
        lock.unlock();
        speechd.spd_cancel(connection_);
        speechd.spd_say(connection_, spd_message, text.c_str());
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}
