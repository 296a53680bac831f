#include "hosts/window/window_opening.h"

#include <cstdlib>
#include <cstring>

#include "hosts/posix/quiet_stderr.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/viewport.h"
#include "hosts/window/x_errors.h"
#include "platform/front_ends/pc_model.h"

namespace {

// Room left on the desktop for panels and the window's frame when the
// first window size is chosen.
constexpr int desktop_margin = 64;

// The drivers of a desktop session, as opposed to SDL's headless ones.
bool on_desktop_driver() {
    const char* driver = sdl.SDL_GetCurrentVideoDriver();
    return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// The video drivers that keep a window's image in memory the program can
// write (X11's shared memory, the headless drivers' own buffers).
bool has_own_window_image(const char* driver) {
    if (driver == nullptr) return false;
    return std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "offscreen") == 0 ||
           std::strcmp(driver, "dummy") == 0;
}

bool is_set(const char* variable) { return variable != nullptr && *variable != '\0'; }

void set_hints(const char* title) {
    sdl.SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "0", SDL_HINT_OVERRIDE);
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    sdl.SDL_SetHint(SDL_HINT_APP_NAME, title);
    sdl.SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, title);
}

SDL_Window* create_window(const char* title) {
    SDL_Rect usable{0, 0, 0, 0};
    int scale = 1;
    if (sdl.SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = window_scale_for(usable.w - desktop_margin, usable.h - desktop_margin, screen_width, screen_height);
    SDL_Window* window = sdl.SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              screen_width * scale, screen_height * scale, SDL_WINDOW_RESIZABLE);
    // A picture that changes once a second costs least drawn into the
    // window's shared-memory image, and only where it changed: the X
    // server is sent those areas alone (a renderer would present the
    // whole window each frame), and no GL stack (a software one, under
    // Xvfb or a remote display, wakes many threads for every frame) is
    // loaded. Drivers without an image of their own (Wayland) get one
    // that SDL shows through its renderer.
    if (window != nullptr && has_own_window_image(sdl.SDL_GetCurrentVideoDriver()))
        sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return window;
}

// SDL's video and the window, the libraries' complaints kept off standard
// error. False (SDL closed) where no display is to be had; a window
// without its image is the caller's to report.
bool open_video(const char* title, bool driver_forced, opened_window& opened, std::string& why_not) {
    quiet_stderr quiet;
    if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why_not = std::string("cannot open the display (") + sdl.SDL_GetError() + ")";
        sdl.SDL_Quit();
        return false;
    }
    // SDL falls back to its headless drivers when the display cannot be
    // opened; a window nobody sees is no front end, unless asked for.
    if (!driver_forced && !on_desktop_driver()) {
        why_not = "cannot open the display";
        const char* x_display = std::getenv("DISPLAY");
        if (is_set(x_display)) why_not += std::string(" ") + x_display;
        sdl.SDL_Quit();
        return false;
    }
    opened.window = create_window(title);
    if (opened.window != nullptr) opened.surface = sdl.SDL_GetWindowSurface(opened.window);
    return true;
}

// What the window needs of its desktop once it is there.
void settle_window(opened_window& opened) {
    watch_x_window(opened.window);
    SDL_SysWMinfo system_info;
    SDL_VERSION(&system_info.version);
    if (sdl.SDL_GetWindowWMInfo(opened.window, &system_info) == SDL_TRUE && system_info.subsystem == SDL_SYSWM_X11)
        opened.x_display = system_info.info.x11.display;
    sdl.SDL_SetWindowMinimumSize(opened.window, screen_width / 4, screen_height / 4);
    sdl.SDL_DisableScreenSaver();
    sdl.SDL_StartTextInput();
    opened.driver_can_wait = on_desktop_driver();
}

}  // namespace

bool open_window(const char* title, opened_window& opened, std::string& why_not) {
    const bool driver_forced = is_set(std::getenv("SDL_VIDEODRIVER"));
    if (!driver_forced && !is_set(std::getenv("DISPLAY")) && !is_set(std::getenv("WAYLAND_DISPLAY"))) {
        why_not = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (!load_sdl(why_not)) return false;
    set_hints(title);
    block_end_signals();
    tolerate_messages_to_gone_windows();
    if (!open_video(title, driver_forced, opened, why_not)) {
        unblock_end_signals();
        return false;
    }
    if (opened.surface == nullptr) {
        why_not = std::string("cannot open a window (") + sdl.SDL_GetError() + ")";
        sdl.SDL_Quit();
        unblock_end_signals();
        return false;
    }
    settle_window(opened);
    return true;
}
