/*
 * Turns SIGINT, SIGTERM and SIGHUP into an SDL event, a readable pipe and a remembered number, all
 * produced by one detached thread. The block has to come before the watch starts, and the default
 * ending is raised last. That thread shares an atomic number with the callers, and a mutex guards
 * the flag that permits pushes.
 */
#include "hosts/window/signal_watch.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "hosts/sdl/sdl_library.h"

namespace {

sigset_t end_signals;
sigset_t mask_before;
bool blocked = false;
int wake_pipe[2] = {-1, -1};
std::mutex events_lock;  // guards events_open
bool events_open = true;
std::atomic<int> first_signal{0};

sigset_t make_end_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void* watch_signals(void*) {
    for (;;) {
        int signal_number = 0;
        if (sigwait(&end_signals, &signal_number) != 0) continue;
        int none = 0;
        // Swaps only while the value is still 0: SIGINT (2) followed by SIGTERM (15) leaves 2.
        first_signal.compare_exchange_strong(none, signal_number);
        {
            // The event first: a sleeper woken by the pipe finds it queued.
            std::lock_guard<std::mutex> guard(events_lock);
            if (events_open) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                sdl.SDL_PushEvent(&quit);
            }
        }
        char byte = static_cast<char>(signal_number);
        ssize_t written = write(wake_pipe[1], &byte, 1);
        (void)written;  // a full pipe is already readable
    }
    return nullptr;
}

}  // namespace

void block_end_signals() {
    if (blocked) return;
    end_signals = make_end_signals();
    pthread_sigmask(SIG_BLOCK, &end_signals, &mask_before);
    blocked = true;
}

void unblock_end_signals() {
    if (!blocked) return;
    pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
    blocked = false;
}

bool start_signal_watch() {
    // Unblocked, a signal could take its default action instead of waiting for sigwait.
    if (!blocked) return false;
    // Non-blocking, so the thread's write cannot hang on a full pipe.
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watch_signals, nullptr) != 0) return false;
    pthread_detach(thread);
    return true;
}

int signal_wake_fd() { return wake_pipe[0]; }

int signal_taken() { return first_signal.load(); }

void end_by_signal_taken() {
    const int signal_number = first_signal.load();
    if (signal_number == 0) return;
    // raise ends the program only once the default action is back and this thread no longer blocks
    // the signal.
    signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
}

void stop_signal_events() {
    // Taking the lock waits out a push in progress, so none can follow the return.
    std::lock_guard<std::mutex> guard(events_lock);
    events_open = false;
}
