#include "hosts/posix/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool is_set(const char* variable) { return variable != nullptr && *variable != '\0'; }

// The bus a user session keeps in the runtime folder, as libdbus looks
// for it: a socket there, the user's own.
bool has_runtime_bus() {
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    if (!is_set(runtime_dir)) return false;
    struct stat status {};
    const std::string path = std::string(runtime_dir) + "/bus";
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == getuid();
}

}  // namespace

// An address of no transport libdbus knows: a lookup fails at once and
// starts nothing.
void keep_session_bus_from_launching() {
    if (is_set(std::getenv("DBUS_SESSION_BUS_ADDRESS")) || has_runtime_bus()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}
