// A stand-in for the program in the key table test: runs the window front end
// and prints every key code the modelled PC receives, one a line.
#include <cstdio>
#include <string>

#include "hosts/front_ends.h"
#include "hosts/posix/session_bus.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/program/services.h"

int main() {
    // As the program does: no session bus started for the window.
    keep_session_bus_from_launching();
    reset_platform();
    std::string why_not;
    host* window = start_window_host(why_not);
    if (window == nullptr) {
        std::fprintf(stderr, "key_probe: %s\n", why_not.c_str());
        return 69;
    }
    install_host(window);
    std::printf("ready\n");
    std::fflush(stdout);
    while (!pc().input_ended || pc().keys.count > 0) {
        if (key_available() == 0) continue;
        if (pc().keys.count == 0) break;  // only the end of input
        std::printf("%d\n", read_key());
        std::fflush(stdout);
    }
    exit_program(0);
}
