// The front ends the program can run on, tried in order at start. Each
// start function gives a ready front end, or nullptr with the reason in
// why_not.
#pragma once

#include <string>

class host;

host* start_window_host(std::string& why_not);
host* start_terminal_host(std::string& why_not);
