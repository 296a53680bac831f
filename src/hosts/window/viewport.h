// Where the picture goes in the window: the largest whole-number scale
// that fits, centred, black around it.
#pragma once

struct viewport {
    int x;
    int y;
    int width;
    int height;
};

// A window smaller than the picture still shows all of it, shrunk to fit
// with its shape kept (the one case without a whole-number scale).
viewport fit_picture(int window_width, int window_height, int picture_width, int picture_height);

// The largest whole scale at which a window of the picture's size at that
// scale fits into the given space; at least 1.
int window_scale_for(int space_width, int space_height, int picture_width, int picture_height);
