// SDL and Xlib, loaded only when a front end first needs them: the
// terminal front end then costs a plain terminal program's memory unless it
// plays sound. Calls go through the tables below (sdl.SDL_CreateWindow(...)),
// with SDL's own declarations and types.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#endif

#include <dlfcn.h>

#include <string>

// clang-format off
#define KALVENDROME_SDL_FUNCTIONS(X)                                                                     \
    X(SDL_CloseAudioDevice) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_DisableScreenSaver)           \
    X(SDL_EventState) X(SDL_FillRect) X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayUsableBounds)         \
    X(SDL_GetError) X(SDL_GetWindowDisplayMode) X(SDL_GetWindowFlags) X(SDL_GetWindowSurface)            \
    X(SDL_GetWindowWMInfo) X(SDL_HasEvents) X(SDL_InitSubSystem) X(SDL_IntersectRect) X(SDL_LockSurface) \
    X(SDL_MapRGB) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PeepEvents) X(SDL_PumpEvents)     \
    X(SDL_PushEvent) X(SDL_Quit) X(SDL_QuitSubSystem) X(SDL_SetHint) X(SDL_SetHintWithPriority)          \
    X(SDL_SetWindowFullscreen) X(SDL_SetWindowMinimumSize) X(SDL_SetWindowTitle) X(SDL_StartTextInput)   \
    X(SDL_UnionRect) X(SDL_UnlockSurface) X(SDL_UpdateWindowSurface) X(SDL_UpdateWindowSurfaceRects)     \
    X(SDL_WaitEventTimeout)
// clang-format on

// Every library is loaded so: a table of pointers made from a list of its
// calls' names, each with the type of the call's own declaration, looked
// up by name once the library is open (a missing call stays null).
// The pointer's name is the argument itself, which no parentheses can
// enclose.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KALVENDROME_CALL_POINTER(name) decltype(&::name) name = nullptr;
#define KALVENDROME_CALL_LOOKUP(table, library, name) \
    (table).name = reinterpret_cast<decltype((table).name)>(dlsym(library, #name));

struct sdl_functions {
    KALVENDROME_SDL_FUNCTIONS(KALVENDROME_CALL_POINTER)
};

extern sdl_functions sdl;

// Loads SDL once (later calls give the first answer). False, with the
// reason, when the library or one of its functions is missing.
bool load_sdl(std::string& why_not);
bool sdl_loaded();

#if defined(SDL_VIDEO_DRIVER_X11)
// The few Xlib calls of our own, from the Xlib that SDL's X11 driver
// brings: its error handlers; for sending changed areas of the window's
// image without a round trip; for the blink phases' pictures the server
// presents by itself.
// clang-format off
#define KALVENDROME_XLIB_FUNCTIONS(X)                                                                    \
    X(XSetErrorHandler) X(XSetIOErrorHandler) X(XGetWindowAttributes) X(XCreateGC) X(XFreeGC)            \
    X(XCreateImage) X(XPutImage) X(XFlush) X(XSync) X(XCreatePixmap) X(XFreePixmap)
// clang-format on

struct xlib_functions {
    KALVENDROME_XLIB_FUNCTIONS(KALVENDROME_CALL_POINTER)
    // Newer than some Xlibs, whose headers lack it: it may be null.
    void (*XSetIOErrorExitHandler)(Display*, void (*)(Display*, void*), void*) = nullptr;
};

// The shared-memory images of libXext (which SDL's X11 driver loads too):
// a window's image in memory the server reads itself, sent with a request
// of a few bytes.
// clang-format off
#define KALVENDROME_XSHM_FUNCTIONS(X) \
    X(XShmQueryExtension) X(XShmCreateImage) X(XShmAttach) X(XShmDetach) X(XShmPutImage)
// clang-format on

struct xshm_functions {
    KALVENDROME_XSHM_FUNCTIONS(KALVENDROME_CALL_POINTER)
};

extern xshm_functions xshm;

// After load_xlib; false when libXext or one of the calls is missing.
bool load_xshm();

extern xlib_functions xlib;

// After load_sdl; false when there is no Xlib.
bool load_xlib();
// After load_xlib; whether the image-sending calls above are all there.
bool xlib_can_send_images();
#endif
