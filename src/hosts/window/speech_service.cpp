#include "hosts/window/speech_service.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The few calls of libspeechd's stable C interface, and the values of its
// enumerations they take (libspeechd.h, speechd_types.h).
constexpr int spd_mode_single = 0;
// Priorities (SPDPriority).
constexpr int spd_important = 1;
constexpr int spd_message = 2;
constexpr int spd_text = 3;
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

// Where the service is missing, what installs it: the library's own
// words (a socket, a spawn error) would not say.
constexpr const char* not_installed =
    "speech-dispatcher is not installed (Debian's speech-dispatcher and speech-dispatcher-espeak-ng give the window "
    "a voice)";

bool load_speechd(speechd_functions& functions, std::string& why_not) {
    void* library = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        why_not = not_installed;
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

// Why no connection came, in a player's words: at an address the player
// gave, the service is not there; else the library starts the service
// itself (SPEECHD_CMD, or its usual place), which is then missing or
// would not start.
std::string why_no_connection() {
    if (const char* address = std::getenv("SPEECHD_ADDRESS"); address != nullptr && *address != '\0')
        return std::string("no speech service answers at SPEECHD_ADDRESS=") + address;
    const char* command = std::getenv("SPEECHD_CMD");
    if (command == nullptr || *command == '\0') command = "/usr/bin/speech-dispatcher";
    if (access(command, X_OK) != 0) return not_installed;
    return "speech-dispatcher did not start (spd-say hello shows why)";
}

using steady = std::chrono::steady_clock;
constexpr steady::time_point no_call = steady::time_point::max();

int priority_of(announcement_kind kind) {
    switch (kind) {
    case announcement_kind::whole: return spd_message;
    case announcement_kind::urgent: return spd_important;
    case announcement_kind::passing: break;
    }
    return spd_text;
}

struct waiting_announcement {
    std::string text;
    announcement_kind kind;
};

}  // namespace

struct speech_state {
    std::mutex mutex;
    std::condition_variable changed;
    std::string client_name;
    speech_service::give_up_call gave_up = nullptr;
    // Not yet handed over, in order: a passing one only last.
    std::deque<waiting_announcement> waiting;
    bool closing = false;  // close once nothing is waiting
    // Closed or given up: nothing more goes to the service.
    bool done = false;
    // While a call to the service runs: by when it must have answered,
    // and what to say if it has not.
    steady::time_point answer_by = no_call;
    const char* silence = "";
};

namespace {

// Gives the service up, once. Called with the lock held; tells why
// without it.
void give_up(speech_state& state, std::unique_lock<std::mutex>& lock, const char* why) {
    if (state.done) return;
    state.done = true;
    state.changed.notify_all();
    lock.unlock();
    if (state.gave_up != nullptr) state.gave_up(why);
    lock.lock();
}

// One call to the service, watched, without the lock: false when the
// service was given up before or during it.
template <typename call_type>
bool call_service(speech_state& state, std::unique_lock<std::mutex>& lock, const char* silence, call_type call) {
    if (state.done) return false;
    state.answer_by = steady::now() + std::chrono::milliseconds(speech_service::answer_limit_ms);
    state.silence = silence;
    state.changed.notify_all();
    lock.unlock();
    call();
    lock.lock();
    state.answer_by = no_call;
    return !state.done;
}

constexpr const char* connect_silence = "speech-dispatcher did not answer within a second";
constexpr const char* speech_silence = "speech-dispatcher stopped answering";

// The thread that talks to the service. A call that never returns keeps
// it for good; the program ends without it.
void talk(const std::shared_ptr<speech_state>& shared) {
    speech_state& state = *shared;
    std::string why;
    const bool loaded = load_speechd(speechd, why);
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!loaded) {
        give_up(state, lock, why.c_str());
        return;
    }
    const std::string client_name = state.client_name;
    void* connection = nullptr;
    char* error = nullptr;
    // Single mode: only this thread talks to the service. A connection
    // that comes after the service was given up stays unused.
    const bool in_time = call_service(state, lock, connect_silence, [&] {
        connection =
            speechd.spd_open2(client_name.c_str(), "announcements", nullptr, spd_mode_single, nullptr, 1, &error);
    });
    std::free(error);
    if (!in_time) return;
    if (connection == nullptr) {
        why = why_no_connection();
        give_up(state, lock, why.c_str());
        return;
    }
    // Whether the last one handed over was passing, and may still wait in
    // the service.
    bool passing_handed_over = false;
    for (;;) {
        state.changed.wait(lock, [&] { return !state.waiting.empty() || state.closing || state.done; });
        if (state.done) return;
        if (state.waiting.empty()) break;
        const waiting_announcement next = std::move(state.waiting.front());
        state.waiting.pop_front();
        // Only here does the service need telling: a passing one replaces
        // ours by its priority, and nothing else of ours may be dropped.
        if (next.kind == announcement_kind::urgent && passing_handed_over &&
            !call_service(state, lock, speech_silence, [&] { speechd.spd_cancel(connection); }))
            return;
        const int priority = priority_of(next.kind);
        if (!call_service(state, lock, speech_silence,
                          [&] { speechd.spd_say(connection, priority, next.text.c_str()); }))
            return;
        passing_handed_over = next.kind == announcement_kind::passing;
    }
    if (!call_service(state, lock, speech_silence, [&] { speechd.spd_close(connection); })) return;
    state.done = true;
    state.changed.notify_all();
}

// The thread that gives the service up when a call goes unanswered.
void watch(const std::shared_ptr<speech_state>& shared) {
    speech_state& state = *shared;
    std::unique_lock<std::mutex> lock(state.mutex);
    while (!state.done) {
        if (state.answer_by == no_call)
            state.changed.wait(lock);
        else if (steady::now() >= state.answer_by)
            give_up(state, lock, state.silence);
        else
            state.changed.wait_until(lock, state.answer_by);
    }
}

}  // namespace

speech_service::~speech_service() {
    if (state_ == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->closing = true;
    }
    state_->changed.notify_all();
}

void speech_service::open(const char* client_name, give_up_call gave_up) {
    if (state_ != nullptr) return;
    state_ = std::make_shared<speech_state>();
    state_->client_name = client_name;
    state_->gave_up = gave_up;
    std::thread([shared = state_] { talk(shared); }).detach();
    std::thread([shared = state_] { watch(shared); }).detach();
}

void speech_service::say(const char* text, announcement_kind kind) {
    if (state_ == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->done || state_->closing) return;
        std::deque<waiting_announcement>& waiting = state_->waiting;
        if (!waiting.empty() && waiting.back().kind == announcement_kind::passing) waiting.pop_back();
        waiting.push_back({text, kind});
    }
    state_->changed.notify_all();
}

void speech_service::finish(int64_t timeout_ms) {
    if (state_ == nullptr) return;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
    state_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return state_->done; });
}
