// What a simulated run is given and what it gives back: the simulated PC
// (sim_host) and the runner (simulation) share these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/front_ends/pc_model.h"

struct sim_options {
    std::string script;                          // the script's text
    std::string log_path;                        // event log file; empty for none
    std::string shots_dir = ".";                 // folder for shot:NAME pictures
    std::string wav_path;                        // speaker recording; empty for none
    int64_t limit_ms = 360000LL * 1000;          // a run reaching this ends with 124
    int64_t clock_origin_seconds = 0;            // what time_now gives at virtual 0
    int64_t clock_origin_ms = 0;                 // added to it: an origin's fraction of a second
    std::vector<std::string> program_arguments;  // after the program name
    bool echo_stdout = true;                     // copy the program's output to ours
    bool keep_log = true;                        // the log in sim_result too, not only in its file
    // When set, shots go here instead of into files.
    std::function<void(const std::string& name, const pc_model& model)> on_shot;
};

struct sim_result {
    int exit_code = 0;
    std::string log;                           // the event log, one line per event (with keep_log)
    std::string stdout_text;                   // everything the program printed
    std::string error;                         // why a run was refused (64), or what it could not write (73)
    int64_t end_ms = 0;                        // virtual time at the end
    std::vector<std::string> shots_not_taken;  // shots after the end
};

constexpr int sim_exit_malformed = 64;
constexpr int sim_exit_cannot_create = 73;  // a log, sound or shot file could not be written
constexpr int sim_exit_limit = 124;
