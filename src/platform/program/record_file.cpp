// The record of a game's turns, written through line by line.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/program/services.h"

namespace {
std::FILE* record = nullptr;
}

bool open_record_file(const char* path) {
    close_record_file();
    record = std::fopen(path, "w");
    return record != nullptr;
}

void write_record_line(const char* line) {
    if (record == nullptr) return;
    std::fputs(line, record);
    std::fputc('\n', record);
    std::fflush(record);
}

void close_record_file() {
    if (record == nullptr) return;
    std::fclose(record);
    record = nullptr;
}

bool record_file_can_be_written(const char* path, char* message, size_t message_size) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::snprintf(message, message_size, "cannot write the record file '%s': %s", path, std::strerror(errno));
        return false;
    }
    std::fclose(file);
    return true;
}
