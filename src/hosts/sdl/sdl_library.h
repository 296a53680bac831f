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

#include <string>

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

struct sdl_functions {
#define KALVENDROME_SDL_POINTER(name) decltype(&::name) name = nullptr;
    KALVENDROME_SDL_FUNCTIONS(KALVENDROME_SDL_POINTER)
#undef KALVENDROME_SDL_POINTER
};

extern sdl_functions sdl;

// Loads SDL once (later calls give the first answer). False, with the
// reason, when the library or one of its functions is missing.
bool load_sdl(std::string& why_not);
bool sdl_loaded();

#if defined(SDL_VIDEO_DRIVER_X11)
// The few Xlib calls of our own, from the Xlib that SDL's X11 driver
// brings. XSetIOErrorExitHandler is newer than some Xlibs: it may be null.
struct xlib_functions {
    decltype(&::XSetErrorHandler) XSetErrorHandler = nullptr;
    decltype(&::XSetIOErrorHandler) XSetIOErrorHandler = nullptr;
    void (*XSetIOErrorExitHandler)(Display*, void (*)(Display*, void*), void*) = nullptr;
    // For sending changed areas of the window's image without a round trip.
    decltype(&::XGetWindowAttributes) XGetWindowAttributes = nullptr;
    decltype(&::XCreateGC) XCreateGC = nullptr;
    decltype(&::XFreeGC) XFreeGC = nullptr;
    decltype(&::XCreateImage) XCreateImage = nullptr;
    decltype(&::XPutImage) XPutImage = nullptr;
    decltype(&::XFlush) XFlush = nullptr;
    decltype(&::XSync) XSync = nullptr;
    // For the blink phases' pictures the server presents by itself.
    decltype(&::XCreatePixmap) XCreatePixmap = nullptr;
    decltype(&::XFreePixmap) XFreePixmap = nullptr;
};

// The shared-memory images of libXext (which SDL's X11 driver loads too):
// a window's image in memory the server reads itself, sent with a request
// of a few bytes.
struct xshm_functions {
    Bool (*XShmQueryExtension)(Display*) = nullptr;
    XImage* (*XShmCreateImage)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*, unsigned int,
                               unsigned int) = nullptr;
    Bool (*XShmAttach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*XShmDetach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*XShmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int,
                         Bool) = nullptr;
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
