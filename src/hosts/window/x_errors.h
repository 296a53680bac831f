// X protocol errors that are no fault of the program's.
#pragma once

// Installs an X error handler that lets a message sent to a window that
// is already gone pass, and leaves every other error to Xlib's default
// (a report and exit code 1). Call it before SDL opens the display: SDL
// chains to the handler it finds, and puts it back before it closes its
// connections, where such an error is reported.
void tolerate_messages_to_gone_windows();
