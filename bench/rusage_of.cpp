// Runs a command and, once it has ended, writes what the operating system
// counted for it: the reaped child's user and system time (every thread it
// ever had, including those that ended early), its peak resident memory,
// and this wrapper's own time. For a program that another process starts,
// such as a tmux pane's.
//
// Usage: rusage_of OUTPUT_FILE COMMAND [ARGUMENT...]
//   OUTPUT_FILE gets one line:
//   "pid PID user_us U system_us S maxrss_kb M status W self_us T".
//   SIGTERM, SIGINT and SIGHUP are passed on to the command; the exit
//   status is the command's (128 + signal when a signal ended it).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>

namespace {

volatile sig_atomic_t child_pid = 0;

void pass_on(int signal_number) {
    if (child_pid > 0) kill(child_pid, signal_number);
}

long long microseconds(const timeval& time) { return static_cast<long long>(time.tv_sec) * 1000000 + time.tv_usec; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: rusage_of OUTPUT_FILE COMMAND [ARGUMENT...]\n");
        return 64;
    }
    struct sigaction action {};
    action.sa_handler = pass_on;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("rusage_of: fork");
        return 71;
    }
    if (pid == 0) {
        for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) signal(signal_number, SIG_DFL);
        execvp(argv[2], argv + 2);
        std::perror("rusage_of: exec");
        _exit(127);
    }
    child_pid = pid;

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("rusage_of: wait4");
            return 71;
        }
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::FILE* out = std::fopen(argv[1], "w");
    if (out != nullptr) {
        std::fprintf(out, "pid %d user_us %lld system_us %lld maxrss_kb %ld status %d self_us %lld\n",
                     static_cast<int>(pid), microseconds(usage.ru_utime), microseconds(usage.ru_stime), usage.ru_maxrss,
                     code, microseconds(self.ru_utime) + microseconds(self.ru_stime));
        std::fclose(out);
    }
    return code;
}
