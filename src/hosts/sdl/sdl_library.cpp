/*
 * Opens shared libraries at run time and fills tables of function pointers from them by name. The
 * SDL loader keeps its outcome in a state and a stored reason, which later calls answer from. The
 * Xlib and Xext loaders hold their library in a function-local static and take one table entry as
 * the mark that the lookup has run. load_xlib comes before load_xshm and xlib_can_send_images, as
 * both read the table it fills.
 */
#include "hosts/sdl/sdl_library.h"

#include <dlfcn.h>

sdl_functions sdl;

namespace {

enum class state { untried, loaded, missing };
state sdl_state = state::untried;
std::string sdl_missing_why;

}  // namespace

bool load_sdl(std::string& why_not) {
    if (sdl_state == state::untried) {
        // RTLD_GLOBAL: SDL's X11 driver and Xlib's users find each other.
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) {
            sdl_state = state::missing;
            sdl_missing_why = std::string("SDL 2 is not installed (") + dlerror() + ")";
        } else {
            sdl_state = state::loaded;
// The test of the state keeps the first missing name as the reason: after one failure the state is
// no longer loaded, so later ones leave the message alone.
#define KALVENDROME_SDL_LOOKUP(name)                           \
    KALVENDROME_CALL_LOOKUP(sdl, library, name)                \
    if (sdl.name == nullptr && sdl_state == state::loaded) {   \
        sdl_state = state::missing;                            \
        sdl_missing_why = "the installed SDL 2 has no " #name; \
    }
            KALVENDROME_SDL_FUNCTIONS(KALVENDROME_SDL_LOOKUP)
#undef KALVENDROME_SDL_LOOKUP
        }
    }
    if (sdl_state != state::loaded) why_not = sdl_missing_why;
    return sdl_state == state::loaded;
}

bool sdl_loaded() { return sdl_state == state::loaded; }

#if defined(SDL_VIDEO_DRIVER_X11)

xlib_functions xlib;

bool load_xlib() {
    static void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) return false;
    // A non-null XSetErrorHandler marks a table already filled, so a repeated call skips the
    // lookups.
    if (xlib.XSetErrorHandler == nullptr) {
#define KALVENDROME_XLIB_LOOKUP(name) KALVENDROME_CALL_LOOKUP(xlib, library, name)
        KALVENDROME_XLIB_FUNCTIONS(KALVENDROME_XLIB_LOOKUP)
        KALVENDROME_XLIB_LOOKUP(XSetIOErrorExitHandler)
#undef KALVENDROME_XLIB_LOOKUP
    }
    return xlib.XSetErrorHandler != nullptr && xlib.XSetIOErrorHandler != nullptr;
}

bool xlib_can_send_images() {
    return xlib.XGetWindowAttributes != nullptr && xlib.XCreateGC != nullptr && xlib.XFreeGC != nullptr &&
           xlib.XCreateImage != nullptr && xlib.XPutImage != nullptr && xlib.XFlush != nullptr;
}

xshm_functions xshm;

bool load_xshm() {
    static void* library = dlopen("libXext.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) return false;
    if (xshm.XShmPutImage == nullptr) {
#define KALVENDROME_XSHM_LOOKUP(name) KALVENDROME_CALL_LOOKUP(xshm, library, name)
        KALVENDROME_XSHM_FUNCTIONS(KALVENDROME_XSHM_LOOKUP)
#undef KALVENDROME_XSHM_LOOKUP
    }
    // XSync comes from Xlib's table, so this stays false until load_xlib has filled it.
    return xshm.XShmQueryExtension != nullptr && xshm.XShmCreateImage != nullptr && xshm.XShmAttach != nullptr &&
           xshm.XShmDetach != nullptr && xshm.XShmPutImage != nullptr && xlib.XSync != nullptr;
}

#endif
