// A host for drawing on the model outside any simulation: reference
// pictures in tests, drawing costs in benchmarks. Time stands still and
// nothing is shown; the program may not end here.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/front_ends/host.h"

class drawing_only_host : public host {
public:
    int64_t monotonic_ms() override { return 0; }
    void wait_until(int64_t, bool) override {}
    void present(const pc_model&) override {}
    void speaker(bool, uint16_t) override {}
    void write_stdout(const char*, size_t) override {}
    [[noreturn]] void end_program(int code) override {
        throw std::runtime_error("drawing ended the program with code " + std::to_string(code));
    }
};
