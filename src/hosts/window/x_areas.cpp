#include "hosts/window/x_areas.h"

#include "hosts/sdl/sdl_library.h"

#ifdef KALVENDROME_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display* display = nullptr;
Window target = 0;
GC context = nullptr;
bool unusable = false;  // no Xlib, another driver, or a layout the server reads otherwise
Visual* visual = nullptr;
int depth = 0;
// An image header over the surface's own pixels, so nothing is copied
// but what Xlib writes to the connection.
XImage* image = nullptr;
const void* image_pixels = nullptr;
int image_width = 0;
int image_height = 0;
int image_pitch = 0;

void forget_image() {
    if (image == nullptr) return;
    image->data = nullptr;  // the pixels are SDL's
    XDestroyImage(image);
    image = nullptr;
}

bool open_once(SDL_Window* window) {
    if (display != nullptr) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl.SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !load_xlib() ||
        !xlib_can_send_images())
        return false;
    XWindowAttributes attributes;
    if (xlib.XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
    GC created = xlib.XCreateGC(info.info.x11.display, info.info.x11.window, 0, nullptr);
    if (created == nullptr) return false;
    display = info.info.x11.display;
    target = info.info.x11.window;
    context = created;
    visual = attributes.visual;
    depth = attributes.depth;
    return true;
}

}  // namespace

bool x_areas_ready(SDL_Window* window, SDL_Surface* surface) {
    if (unusable || surface == nullptr) return false;
    if (!open_once(window)) {
        unusable = true;
        return false;
    }
    if (image != nullptr && image_pixels == surface->pixels && image_width == surface->w &&
        image_height == surface->h && image_pitch == surface->pitch)
        return true;
    forget_image();
    image = xlib.XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                              static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                              static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (image == nullptr) return false;
    const SDL_PixelFormat& format = *surface->format;
    constexpr int native_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    if (image->bits_per_pixel != format.BytesPerPixel * 8 || image->bytes_per_line != surface->pitch ||
        image->red_mask != format.Rmask || image->green_mask != format.Gmask || image->blue_mask != format.Bmask ||
        (format.BytesPerPixel > 1 && image->byte_order != native_order)) {
        forget_image();
        unusable = true;
        return false;
    }
    image_pixels = surface->pixels;
    image_width = surface->w;
    image_height = surface->h;
    image_pitch = surface->pitch;
    return true;
}

void x_areas_send(const SDL_Rect* areas, int count) {
    if (image == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& area = areas[i];
        xlib.XPutImage(display, target, context, image, area.x, area.y, area.x, area.y,
                       static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
    }
    xlib.XFlush(display);
}

#else

bool x_areas_ready(SDL_Window* /*window*/, SDL_Surface* /*surface*/) { return false; }
void x_areas_send(const SDL_Rect* /*areas*/, int /*count*/) {}

#endif
