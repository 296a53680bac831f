/*
 * Repeats write, moving past whatever part was taken, until nothing is left or an error ends it.
 */
#include "hosts/posix/write_all.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd writable{fd, POLLOUT, 0};
                // Sleeps without a timeout until the descriptor is ready, instead of spinning on
                // write.
                poll(&writable, 1, -1);
                continue;
            }
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}
