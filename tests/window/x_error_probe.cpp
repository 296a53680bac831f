// Starts the window front end, then sends messages to a window that is gone,
// from a connection of its own, while SDL runs and after SDL has closed
// (when SDL has put back the handler it found). Exits 0 if it survived.
// With "other", makes a different error at the end, which must still end
// the program as Xlib's default handler does (code 1).
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hosts/front_ends.h"
#include "hosts/posix/session_bus.h"
#include "hosts/speaker/speaker_audio.h"
#include "platform/front_ends/host.h"
#include "platform/program/services.h"

namespace {

void send_to_gone_window(Display* display) {
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, gone);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(display, gone, False, NoEventMask, &event);
    XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
    const bool other = argc > 1 && std::strcmp(argv[1], "other") == 0;
    // As the program does: no session bus started for the window.
    keep_session_bus_from_launching();
    reset_platform();
    std::string why_not;
    if (start_window_host(why_not) == nullptr) {
        std::fprintf(stderr, "x_error_probe: %s\n", why_not.c_str());
        return 69;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 69;
    send_to_gone_window(display);
    // As the front end ends: the sound's thread first, then SDL.
    speaker_audio_close();
    SDL_Quit();
    send_to_gone_window(display);
    if (other) {
        const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
        XDestroyWindow(display, gone);
        XMapWindow(display, gone);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return 0;
}
