#include "hosts/window/x_errors.h"

#ifdef KALVENDROME_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler xlib_default_handler = nullptr;

// SDL wakes its own event wait with a message to the window sent on a
// second connection, even for events its wait has just read. The closing
// window's last such message can reach the server after the window was
// destroyed on the first connection: nothing is lost, yet Xlib's default
// handler would end the program with code 1 when SDL closes the display.
int on_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return xlib_default_handler != nullptr ? xlib_default_handler(display, error) : 0;
}

}  // namespace

void tolerate_messages_to_gone_windows() {
    if (xlib_default_handler != nullptr) return;
    xlib_default_handler = XSetErrorHandler(on_x_error);
}

#else

void tolerate_messages_to_gone_windows() {}

#endif
