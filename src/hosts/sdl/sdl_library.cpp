/*
 * Opens shared libraries at run time and fills tables of function pointers that the front ends
 * call through. SDL's outcome is kept in a three-way state, so the search happens once and its
 * reason can be given again. The Xlib and libXext loaders instead keep their handle in a static
 * variable and take one table entry as the sign that the lookup is done. The order is load_sdl,
 * then load_xlib, then load_xshm, whose answer also depends on the Xlib table.
 */
#include "hosts/sdl/sdl_library.h"

#include <dlfcn.h>

sdl_functions sdl;

namespace {

// untried is left at the first load_sdl and never comes back, so a library installed later is not
// noticed until the program starts again.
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
            // dlerror describes the latest dl call that failed, so it is read before any other
            // such call.
            sdl_missing_why = std::string("SDL 2 is not installed (") + dlerror() + ")";
        } else {
            sdl_state = state::loaded;
// Every name is looked up even after one is missing, but the state test lets only the first
// missing one set the reason. The table may therefore be partly filled when load_sdl gives false.
#define KALVENDROME_SDL_LOOKUP(name)                                                                  \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name));                           \
    if (sdl.name == nullptr && sdl_state == state::loaded) {                                          \
        sdl_state = state::missing;                                                                   \
        sdl_missing_why = "the installed SDL 2 has no " #name;                                        \
    }
            KALVENDROME_SDL_FUNCTIONS(KALVENDROME_SDL_LOOKUP)
#undef KALVENDROME_SDL_LOOKUP
        }
    }
    // Set on each failing call, not just the first; on success why_not is left as it was.
    if (sdl_state != state::loaded) why_not = sdl_missing_why;
    return sdl_state == state::loaded;
}

// Also false before load_sdl has been called; asking does not load anything.
bool sdl_loaded() { return sdl_state == state::loaded; }

#if defined(SDL_VIDEO_DRIVER_X11)

xlib_functions xlib;

bool load_xlib() {
    // Being static, the handle is fetched on the first call only, and a failure is remembered as
    // well.
    static void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) return false;
    if (xlib.XSetErrorHandler == nullptr) {
        xlib.XSetErrorHandler = reinterpret_cast<decltype(xlib.XSetErrorHandler)>(dlsym(library, "XSetErrorHandler"));
        xlib.XSetIOErrorHandler =
            reinterpret_cast<decltype(xlib.XSetIOErrorHandler)>(dlsym(library, "XSetIOErrorHandler"));
        // May stay null in an older Xlib, so it has no part in the result below; callers must test
        // it before use.
        xlib.XSetIOErrorExitHandler =
            reinterpret_cast<decltype(xlib.XSetIOErrorExitHandler)>(dlsym(library, "XSetIOErrorExitHandler"));
#define KALVENDROME_XLIB_LOOKUP(name) xlib.name = reinterpret_cast<decltype(xlib.name)>(dlsym(library, #name));
        KALVENDROME_XLIB_LOOKUP(XGetWindowAttributes)
        KALVENDROME_XLIB_LOOKUP(XCreateGC)
        KALVENDROME_XLIB_LOOKUP(XFreeGC)
        KALVENDROME_XLIB_LOOKUP(XCreateImage)
        KALVENDROME_XLIB_LOOKUP(XPutImage)
        KALVENDROME_XLIB_LOOKUP(XFlush)
        KALVENDROME_XLIB_LOOKUP(XSync)
        KALVENDROME_XLIB_LOOKUP(XCreatePixmap)
        KALVENDROME_XLIB_LOOKUP(XFreePixmap)
#undef KALVENDROME_XLIB_LOOKUP
    }
    // Only the two error handlers are required. The drawing calls may be missing even when this is
    // true, which is why xlib_can_send_images asks about them separately.
    return xlib.XSetErrorHandler != nullptr && xlib.XSetIOErrorHandler != nullptr;
}

// Leaves out XSync and the two pixmap calls, so code that uses those must test them itself.
bool xlib_can_send_images() {
    return xlib.XGetWindowAttributes != nullptr && xlib.XCreateGC != nullptr && xlib.XFreeGC != nullptr &&
           xlib.XCreateImage != nullptr && xlib.XPutImage != nullptr && xlib.XFlush != nullptr;
}

xshm_functions xshm;

bool load_xshm() {
    static void* library = dlopen("libXext.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) return false;
    if (xshm.XShmPutImage == nullptr) {
#define KALVENDROME_XSHM_LOOKUP(name) xshm.name = reinterpret_cast<decltype(xshm.name)>(dlsym(library, #name));
        KALVENDROME_XSHM_LOOKUP(XShmQueryExtension)
        KALVENDROME_XSHM_LOOKUP(XShmCreateImage)
        KALVENDROME_XSHM_LOOKUP(XShmAttach)
        KALVENDROME_XSHM_LOOKUP(XShmDetach)
        KALVENDROME_XSHM_LOOKUP(XShmPutImage)
#undef KALVENDROME_XSHM_LOOKUP
    }
    // XSync comes from the Xlib table, so without an earlier load_xlib this is false even when
    // libXext is complete.
    return xshm.XShmQueryExtension != nullptr && xshm.XShmCreateImage != nullptr && xshm.XShmAttach != nullptr &&
           xshm.XShmDetach != nullptr && xshm.XShmPutImage != nullptr && xlib.XSync != nullptr;
}

#endif
