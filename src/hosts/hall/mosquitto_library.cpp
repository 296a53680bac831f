/*
 * Fills the table of library calls on the first request and remembers the outcome, so later
 * requests repeat it without another attempt. The library is not closed again, because the table
 * points into it.
 */
#include "hosts/hall/mosquitto_library.h"

mosquitto_functions mqtt;

bool load_mosquitto(std::string& why_not) {
    static bool tried = false;
    static std::string missing_why;
    if (!tried) {
        tried = true;
        void* library = dlopen("libmosquitto.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            missing_why = std::string("libmosquitto is not installed (") + dlerror() + "; Debian: libmosquitto1)";
        } else {
#define KALVENDROME_MOSQUITTO_LOOKUP(name)                                    \
    mqtt.name = reinterpret_cast<decltype(mqtt.name)>(dlsym(library, #name)); \
    if (mqtt.name == nullptr && missing_why.empty()) {                        \
        missing_why = "the installed libmosquitto has no " #name;             \
    }
            // Each lookup keeps only the first missing name as the reason. The library is
            // initialised only when none is missing.
            KALVENDROME_MOSQUITTO_FUNCTIONS(KALVENDROME_MOSQUITTO_LOOKUP)
#undef KALVENDROME_MOSQUITTO_LOOKUP
            if (missing_why.empty()) mqtt.mosquitto_lib_init();
        }
    }
    why_not = missing_why;
    return missing_why.empty();
}
