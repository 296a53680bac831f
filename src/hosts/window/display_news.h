// What sending to the X server taught about its connection, for the event
// pump's next look at it: the frames and the blink phases write it, the
// pump reads it.
#pragma once

#include <cstdint>

struct display_news {
    // When sending through Xlib last read the connection dry (its flush
    // reads what has come): a key check right after needs no read.
    int64_t read_dry_ns = INT64_MIN;
    // Reading the server's frame count may have read events past Xlib's
    // queue: the next sleep pumps first.
    bool events_may_wait = false;
};
