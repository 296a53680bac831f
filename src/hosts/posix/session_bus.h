// SDL asks for the desktop session's message bus whenever one of its parts
// starts (the window's video, the speaker's audio): to hold off the screen
// saver, for input methods, for the sound thread's priority. Where no bus
// is named in DBUS_SESSION_BUS_ADDRESS and none listens at
// $XDG_RUNTIME_DIR/bus, libdbus would have dbus-launch start one for the
// X display, and that bus outlives the clock.
#pragma once

// Where there is no session bus, DBUS_SESSION_BUS_ADDRESS names none, so
// that nothing starts one for this process; an existing bus is left alone.
// Called before any thread starts: it changes the environment.
void keep_session_bus_from_launching();
