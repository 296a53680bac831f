// X protocol errors that are no fault of the program's, and the end of the
// window from outside: the X server gone, the connection closed by another
// client (xkill), the window destroyed by another client.
#pragma once

#include <SDL.h>

// Installs an X error handler that lets a message sent to a window that
// is already gone pass, and leaves every other error to Xlib's default
// (a report and exit code 1). Call it before SDL opens the display: SDL
// chains to the handler it finds, and puts it back before it closes its
// connections, where such an error is reported.
void tolerate_messages_to_gone_windows();

// Watches the window once it exists (on the X11 driver; elsewhere this does
// nothing): a lost connection no longer ends the program from inside Xlib,
// and errors about the window after another client destroyed it pass.
void watch_x_window(SDL_Window* window);

// Hands the watch every SDL_SYSWMEVENT (watch_x_window asks for them): it
// looks for the window's destruction.
void note_x_event(const SDL_Event& event);

// Errors about a drawable the program made for the window pass as those
// about the window do: the window's destruction (its errors are the first
// news of it) makes them fail too. The last 16 are known.
void tolerate_errors_on(unsigned long drawable);

// The window can no longer show anything or take a key.
bool x_window_lost();
// The connection itself is gone: nothing more may be sent through it, SDL's
// shutdown included.
bool x_connection_lost();

// The watched connection's descriptor, readable when events come (and for
// good once the connection is lost); -1 when there is none. Waiting on it instead of in SDL keeps SDL from waking
// itself through its second connection, which a dead server would make a
// fatal error.
int x_connection_fd();
