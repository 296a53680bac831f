// The record of a game's turns. Lines are only ever added: an existing
// record keeps what it holds, each line goes in one write and to the disk
// before the next turn, and what could not be written is told at the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/front_ends/record_check.h"
#include "platform/private/platform_internal.h"
#include "platform/program/services.h"

namespace {

constexpr size_t path_capacity = 512;

// O_NONBLOCK: opening a FIFO never waits for a reader, and a line its
// reader cannot take at once is lost rather than the clock stopped.
constexpr int open_flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int record_fd = -1;
bool record_is_regular = false;
char record_path[path_capacity] = "";

// A FIFO's reader sees the end when its last writer closes, so the
// descriptor the check opened is kept for the game.
int kept_fifo_fd = -1;
char kept_fifo_path[path_capacity] = "";

long lines_written = 0;
long lines_lost = 0;
int first_error = 0;
char notice[path_capacity + 160] = "";

void close_kept_fifo() {
    if (kept_fifo_fd >= 0) close(kept_fifo_fd);
    kept_fifo_fd = -1;
    kept_fifo_path[0] = '\0';
}

bool is_fifo(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISFIFO(status.st_mode);
}

void describe_failure(const char* path, int error_number, char* message, size_t message_size) {
    const char* reason =
        error_number == ENXIO && is_fifo(path) ? "a FIFO that no program reads" : std::strerror(error_number);
    std::snprintf(message, message_size, "cannot write the record file '%s': %s", path, reason);
}

void note_lost_line(int error_number) {
    ++lines_lost;
    if (first_error == 0) first_error = error_number;
}

// What a failed write left of its line (a disk that filled up within it)
// is taken back, so the record holds whole lines only.
void take_back(ssize_t written) {
    const off_t end = lseek(record_fd, 0, SEEK_CUR);
    if (end >= written && ftruncate(record_fd, end - written) == 0) fsync(record_fd);
}

// The last record's counts and notice go; a FIFO the check kept stays.
void forget_record() {
    close_record_file();
    lines_written = 0;
    lines_lost = 0;
    first_error = 0;
    notice[0] = '\0';
    record_path[0] = '\0';
}

}  // namespace

bool record_file_can_be_written(const char* path, char* message, size_t message_size) {
    close_kept_fifo();
    // A new file is made and removed again: nothing is left behind when no
    // front end can start after all.
    int fd = open(path, open_flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
        close(fd);
        unlink(path);
        return true;
    }
    // An existing one is opened for adding only: never emptied. (A link
    // to a file not there yet makes it, as the game would.)
    if (errno == EEXIST) fd = open(path, open_flags | O_CREAT, 0666);
    if (fd < 0) {
        describe_failure(path, errno, message, message_size);
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode) && std::strlen(path) < path_capacity) {
        kept_fifo_fd = fd;
        std::memcpy(kept_fifo_path, path, std::strlen(path) + 1);
    } else {
        close(fd);
    }
    return true;
}

bool open_record_file(const char* path, const char* header) {
    forget_record();
    std::snprintf(record_path, sizeof record_path, "%s", path);
    if (kept_fifo_fd >= 0 && std::strcmp(kept_fifo_path, path) == 0) {
        record_fd = kept_fifo_fd;
        kept_fifo_fd = -1;
        kept_fifo_path[0] = '\0';
    } else {
        close_kept_fifo();
        record_fd = open(path, open_flags | O_CREAT, 0666);
    }
    if (record_fd < 0) {
        describe_failure(path, errno, notice, sizeof notice);
        return false;
    }
    struct stat status {};
    record_is_regular = fstat(record_fd, &status) == 0 && S_ISREG(status.st_mode);
    // A file that holds lines has its header already; a FIFO or a device
    // starts a new stream each time.
    if (!record_is_regular || status.st_size == 0) write_record_line(header);
    return true;
}

bool record_is_kept() { return record_fd >= 0 || record_listened(); }

void write_record_line(const char* line) {
    tell_record_line(line);
    if (record_fd < 0) return;
    char text[512];
    const int length = std::snprintf(text, sizeof text, "%s\n", line);
    if (length < 0 || static_cast<size_t>(length) >= sizeof text) {
        note_lost_line(EOVERFLOW);
        return;
    }
    const size_t size = static_cast<size_t>(length);
    ssize_t written = 0;
    do {
        written = write(record_fd, text, size);
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(size)) {
        if (!record_is_regular || fsync(record_fd) == 0)
            ++lines_written;
        else
            note_lost_line(errno);
        return;
    }
    // A short write without an error is a disk that filled up.
    const int error_number = written < 0 ? errno : ENOSPC;
    if (written > 0 && record_is_regular) take_back(written);
    note_lost_line(error_number);
}

bool close_record_file() {
    if (record_fd >= 0) {
        close(record_fd);
        record_fd = -1;
        if (lines_lost > 0)
            std::snprintf(notice, sizeof notice, "%ld of the record's %ld lines could not be written to '%s': %s",
                          lines_lost, lines_lost + lines_written, record_path, std::strerror(first_error));
    }
    return lines_lost == 0;
}

const char* record_file_notice() { return notice[0] != '\0' ? notice : nullptr; }

void reset_record_file() {
    forget_record();
    close_kept_fifo();
}
