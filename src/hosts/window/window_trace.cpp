/*
 * Writes labelled boot-clock times to one shared log; while none is open, tracing and closing do
 * nothing.
 */
#include "hosts/window/window_trace.h"

#include <cstdio>

#include "hosts/posix/boot_clock.h"

namespace {
std::FILE* trace_file = nullptr;
}

void open_window_trace(const char* path) {
    if (path != nullptr && *path != '\0') trace_file = std::fopen(path, "w");
}

void trace_window(const char* what) {
    if (trace_file == nullptr) return;
    std::fprintf(trace_file, "%s %.3f\n", what, static_cast<double>(boot_clock_ns()) / 1e6);
    // Flushed per line, so entries survive an exit that skips close_window_trace.
    std::fflush(trace_file);
}

void close_window_trace() {
    if (trace_file == nullptr) return;
    std::fclose(trace_file);
    trace_file = nullptr;
}
