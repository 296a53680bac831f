// Parks standard error on /dev/null for a scope: libraries probing for a
// display or a sound device print complaints that are not ours to show.
#pragma once

#include <fcntl.h>
#include <unistd.h>

class quiet_stderr {
public:
    quiet_stderr() {
        saved_ = dup(STDERR_FILENO);
        int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
        if (null_fd >= 0) close(null_fd);
    }
    ~quiet_stderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    quiet_stderr(const quiet_stderr&) = delete;
    quiet_stderr& operator=(const quiet_stderr&) = delete;

private:
    int saved_ = -1;
};
