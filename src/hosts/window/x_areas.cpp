#include "hosts/window/x_areas.h"

#include "hosts/sdl/sdl_library.h"

#ifdef KALVENDROME_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace {

// Tiles are columns of the window's height, 1 KB a row at four bytes a
// pixel: four rows to a page, and an area is one request for each column
// it touches (the flashing square's often one, a time's two).
constexpr int tile_width = 256;

}  // namespace

// What sending keeps between frames, with Xlib's types.
struct x_areas::connection {
    Display* display = nullptr;
    Window target = 0;
    GC context = nullptr;
    bool unusable = false;  // no Xlib, another driver, or a layout the server reads otherwise
    Visual* visual = nullptr;
    int depth = 0;
    // The image the areas are sent from: an image of our own in shared memory,
    // or a header over the surface's own pixels, so that nothing is copied but
    // what Xlib writes to the connection. Shared, the header is one tile's,
    // pointed at each tile in turn.
    XImage* image = nullptr;
    bool image_shared = false;
    window_image tiles;
    XShmSegmentInfo segment{};
    const void* surface_pixels = nullptr;
    int image_width = 0;
    int image_height = 0;
    int surface_pitch = 0;
    // Shared memory failed once (a remote display, no segments left): the
    // connection is used from then on.
    bool sharing_failed = false;

    void forget_image() {
        if (image == nullptr) return;
        if (image_shared) {
            // The server lets go of the segment after the requests before this
            // one; our mapping is ours alone.
            xshm.XShmDetach(display, &segment);
            shmdt(segment.shmaddr);
            segment = {};
        }
        image->data = nullptr;  // shared memory, or SDL's pixels
        XDestroyImage(image);
        image = nullptr;
        image_shared = false;
        tiles = window_image{};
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
        // A remote server would look for the segment on its own machine.
        const char* name = DisplayString(display);
        const bool local = name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
        sharing_failed = !local || !load_xshm() || !xshm.XShmQueryExtension(display);
        return true;
    }

    // Whether the server reads the image's pixels as the surface lays them out.
    static bool same_layout(const XImage& made, const SDL_Surface& surface) {
        const SDL_PixelFormat& format = *surface.format;
        constexpr int native_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
        return made.bits_per_pixel == format.BytesPerPixel * 8 && made.red_mask == format.Rmask &&
               made.green_mask == format.Gmask && made.blue_mask == format.Bmask &&
               (format.BytesPerPixel == 1 || made.byte_order == native_order);
    }

    // Xlib's error handler is called with no context of ours: what it notes
    // is the class's.
    static inline bool attach_failed = false;
    static int note_attach_failure(Display* /*display*/, XErrorEvent* /*error*/) {
        attach_failed = true;
        return 0;
    }

    // Tiles of the surface's size and pixel layout in a shared segment the
    // server has attached (tiles), and the header of one; null where that
    // cannot be had.
    XImage* make_shared_image(const SDL_Surface& surface) {
        if (surface.w <= 0 || surface.h <= 0) return nullptr;
        XImage* made = xshm.XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                            static_cast<unsigned>(tile_width), static_cast<unsigned>(surface.h));
        if (made == nullptr) return nullptr;
        const auto give_up = [this, &made] {
            made->data = nullptr;
            XDestroyImage(made);
            segment = {};
            tiles = window_image{};
            return nullptr;
        };
        if (!same_layout(*made, surface)) return give_up();
        const size_t bytes = tiled_window_image(tiles, nullptr, surface.w, surface.h, tile_width, surface.h,
                                                made->bytes_per_line, surface.format->BytesPerPixel);
        if (bytes == 0) return give_up();
        segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment.shmid < 0) return give_up();
        segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
            shmctl(segment.shmid, IPC_RMID, nullptr);
            return give_up();
        }
        segment.readOnly = True;
        // The server says whether it could attach only through an error, and
        // only after a round trip (a remote display cannot). Once.
        attach_failed = false;
        const XErrorHandler before = xlib.XSetErrorHandler(note_attach_failure);
        const Bool asked = xshm.XShmAttach(display, &segment);
        xlib.XSync(display, False);
        xlib.XSetErrorHandler(before);
        // Gone with the last detach: the server's, or the program's end.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!asked || attach_failed) {
            shmdt(segment.shmaddr);
            return give_up();
        }
        made->data = segment.shmaddr;
        tiles.pixels = reinterpret_cast<uint8_t*>(segment.shmaddr);
        return made;
    }

    bool ready(SDL_Window* window, SDL_Surface* surface) {
        if (unusable || surface == nullptr) return false;
        if (!open_once(window)) {
            unusable = true;
            return false;
        }
        if (image != nullptr && image_width == surface->w && image_height == surface->h &&
            (image_shared || (surface_pixels == surface->pixels && surface_pitch == surface->pitch)))
            return true;
        forget_image();
        if (!sharing_failed) {
            image = make_shared_image(*surface);
            image_shared = image != nullptr;
            sharing_failed = image == nullptr;
        }
        if (image == nullptr) {
            image = xlib.XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                      static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                                      static_cast<unsigned>(surface->h), 32, surface->pitch);
            if (image == nullptr) return false;
            if (image->bytes_per_line != surface->pitch || !same_layout(*image, *surface)) {
                forget_image();
                unusable = true;
                return false;
            }
        }
        surface_pixels = surface->pixels;
        image_width = surface->w;
        image_height = surface->h;
        surface_pitch = surface->pitch;
        return true;
    }

    bool image_to_draw(window_image& drawn) {
        if (image == nullptr || !image_shared) return false;
        drawn = tiles;
        return true;
    }

    void send(const SDL_Rect* areas, int count) {
        if (image == nullptr) return;
        for (int i = 0; i < count; ++i) {
            const SDL_Rect& area = areas[i];
            if (!image_shared) {
                xlib.XPutImage(display, target, context, image, area.x, area.y, area.x, area.y,
                               static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
                continue;
            }
            for_each_tile_piece(
                tiles, {area.x, area.y, area.w, area.h},
                [this](const pixel_area& piece, uint8_t*, int tile_column, int tile_row) {
                    const int tile_x = tile_column * tiles.tile_width;
                    const int tile_y = tile_row * tiles.tile_height;
                    // The server reads the tile from its offset in the segment.
                    image->data = reinterpret_cast<char*>(
                        tiles.pixels +
                        tiles.tile_bytes * static_cast<size_t>(tile_row * tiles.tiles_across + tile_column));
                    xshm.XShmPutImage(display, target, context, image, piece.x - tile_x, piece.y - tile_y, piece.x,
                                      piece.y, static_cast<unsigned>(piece.width), static_cast<unsigned>(piece.height),
                                      False);
                });
        }
        xlib.XFlush(display);
    }
};

x_areas::x_areas() : connection_(std::make_unique<connection>()) {}
x_areas::~x_areas() = default;
bool x_areas::ready(SDL_Window* window, SDL_Surface* surface) { return connection_->ready(window, surface); }
bool x_areas::image(window_image& drawn) { return connection_->image_to_draw(drawn); }
void x_areas::send(const SDL_Rect* areas, int count) { connection_->send(areas, count); }

#else

struct x_areas::connection {};
x_areas::x_areas() = default;
x_areas::~x_areas() = default;
bool x_areas::ready(SDL_Window* /*window*/, SDL_Surface* /*surface*/) { return false; }
bool x_areas::image(window_image& /*image*/) { return false; }
void x_areas::send(const SDL_Rect* /*areas*/, int /*count*/) {}

#endif
