// kalvendrome: picks the front end, then runs the program on it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/entry.h"
#include "hosts/host_drivers.h"
#include "platform/host.h"

namespace {

constexpr int exit_unavailable = 69;

struct host_driver {
    const char* name;
    host* (*start)(std::string& why_not);
};

const host_driver drivers[] = {
#ifdef KALVENDROME_HAVE_WINDOW
    {"window", start_window_host},
#endif
#ifdef KALVENDROME_HAVE_TERMINAL
    {"terminal", start_terminal_host},
#endif
    {nullptr, nullptr},  // end of the table; a build may have no front end
};

}  // namespace

int main(int argc, char** argv) {
    const char* forced = std::getenv("KALVENDROME_HOST");
    if (forced != nullptr && *forced == '\0') forced = nullptr;

    std::string reasons;
    host* chosen = nullptr;
    bool known = forced == nullptr;
    for (const host_driver& driver : drivers) {
        if (driver.name == nullptr) break;
        if (forced != nullptr && std::strcmp(forced, driver.name) != 0) continue;
        known = true;
        std::string why_not;
        chosen = driver.start(why_not);
        if (chosen != nullptr) break;
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string(driver.name) + ": " + why_not;
    }
    if (chosen == nullptr) {
        if (!known)
            std::fprintf(stderr, "kalvendrome: KALVENDROME_HOST=%s is not a front end of this build (window or terminal)\n", forced);
        else if (reasons.empty())
            std::fprintf(stderr, "kalvendrome: this build has no front end for a screen\n");
        else
            std::fprintf(stderr, "kalvendrome: cannot run here (%s)\n", reasons.c_str());
        return exit_unavailable;
    }
    install_host(chosen);
    program_main(argc, argv);
}
