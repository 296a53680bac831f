#include "hosts/window/x_errors.h"

#include "hosts/sdl/sdl_library.h"

#ifdef KALVENDROME_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler xlib_default_handler = nullptr;
Display* watched_display = nullptr;
Window watched_window = 0;
bool window_destroyed = false;
bool connection_lost = false;
// Drawables of the program's own made for the window (the blink phases'
// pictures): made or drawn into after another client destroyed the window,
// they fail as the window does.
constexpr int most_own_drawables = 16;
unsigned long own_drawables[most_own_drawables] = {};
int next_own_drawable = 0;

bool is_own_drawable(unsigned long resource) {
    for (unsigned long own : own_drawables)
        if (own != 0 && own == resource) return true;
    return false;
}

// SDL wakes its own event wait with a message to the window sent on a
// second connection, even for events its wait has just read. The closing
// window's last such message can reach the server after the window was
// destroyed on the first connection: nothing is lost, yet Xlib's default
// handler would end the program with code 1 when SDL closes the display.
//
// Once another client has destroyed the window, drawing into it fails the
// same way, and the failure is the first news of it.
int on_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    if (watched_window != 0 && error->resourceid == watched_window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        window_destroyed = true;
        return 0;
    }
    if (is_own_drawable(error->resourceid) && (error->error_code == BadDrawable || error->error_code == BadPixmap))
        return 0;
    return xlib_default_handler != nullptr ? xlib_default_handler(display, error) : 0;
}

// A lost connection (the server ended, or xkill closed it) is an ending
// like the close button: Xlib marks the connection dead and returns, and
// the program ends through its own paths.
void on_connection_lost(Display* /*display*/, void* /*data*/) { connection_lost = true; }

// Xlib's default says so on standard error before it ends the program;
// the program's own ending says nothing, as after the close button.
int on_io_error(Display* /*display*/) { return 0; }

}  // namespace

void tolerate_messages_to_gone_windows() {
    if (xlib_default_handler != nullptr || !load_xlib()) return;
    xlib_default_handler = xlib.XSetErrorHandler(on_x_error);
}

void watch_x_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl.SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    watched_display = info.info.x11.display;
    watched_window = info.info.x11.window;
    if (!load_xlib()) return;
    xlib.XSetIOErrorHandler(on_io_error);
    if (xlib.XSetIOErrorExitHandler != nullptr)
        xlib.XSetIOErrorExitHandler(watched_display, on_connection_lost, nullptr);
    // SDL keeps the window's DestroyNotify to itself; as a raw event it
    // reaches note_x_event.
    sdl.SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void note_x_event(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x_event = event.syswm.msg->msg.x11.event;
    if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == watched_window) window_destroyed = true;
}

void tolerate_errors_on(unsigned long drawable) {
    own_drawables[next_own_drawable] = drawable;
    next_own_drawable = (next_own_drawable + 1) % most_own_drawables;
}

bool x_window_lost() { return window_destroyed || connection_lost; }

bool x_connection_lost() { return connection_lost; }

int x_connection_fd() { return watched_display != nullptr ? ConnectionNumber(watched_display) : -1; }

#else

void tolerate_messages_to_gone_windows() {}
void watch_x_window(SDL_Window* /*window*/) {}
void note_x_event(const SDL_Event& /*event*/) {}
void tolerate_errors_on(unsigned long /*drawable*/) {}
bool x_window_lost() { return false; }
bool x_connection_lost() { return false; }
int x_connection_fd() { return -1; }

#endif
