// The window's moments (each frame sent, each key) with the boot clock's
// time, into the file KALVENDROME_FRAME_LOG names, for the benchmarks and
// tests that time them. Nothing without it.
#pragma once

// Opens the log at path; null or empty: no log.
void open_window_trace(const char* path);
void trace_window(const char* what);
void close_window_trace();
