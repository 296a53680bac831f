#include "hosts/window/x_presents.h"

#include "hosts/posix/boot_clock.h"
#include "hosts/sdl/sdl_library.h"
#include "hosts/window/x_errors.h"

#if defined(KALVENDROME_HAVE_X11) && defined(KALVENDROME_HAVE_PRESENT)
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <time.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// libxcb's calls, loaded with the window's libraries as SDL's are (a
// program that never opens a window never loads them), from three
// libraries: libX11-xcb, libxcb, and libxcb-present (its extension's id
// too).
// clang-format off
#define KALVENDROME_X11_XCB_FUNCTIONS(X) X(XGetXCBConnection)
// clang-format on
// clang-format off
#define KALVENDROME_XCB_FUNCTIONS(X)                                                                      \
    X(xcb_generate_id) X(xcb_flush) X(xcb_register_for_special_xge) X(xcb_poll_for_special_event)         \
    X(xcb_get_input_focus) X(xcb_get_input_focus_reply)
// clang-format on
// clang-format off
#define KALVENDROME_XCB_PRESENT_FUNCTIONS(X)                                                              \
    X(xcb_present_id) X(xcb_present_query_version) X(xcb_present_query_version_reply) X(xcb_present_pixmap) \
    X(xcb_present_notify_msc) X(xcb_present_select_input)
// clang-format on

struct xcb_functions {
    KALVENDROME_X11_XCB_FUNCTIONS(KALVENDROME_CALL_POINTER)
    KALVENDROME_XCB_FUNCTIONS(KALVENDROME_CALL_POINTER)
    KALVENDROME_XCB_PRESENT_FUNCTIONS(KALVENDROME_CALL_POINTER)
};

// Loads libxcb's calls into calls; false when a library or a call is missing.
bool load_xcb(xcb_functions& calls) {
    void* x11_xcb = dlopen("libX11-xcb.so.1", RTLD_NOW | RTLD_LOCAL);
    void* base = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    void* present = dlopen("libxcb-present.so.0", RTLD_NOW | RTLD_LOCAL);
    if (x11_xcb == nullptr || base == nullptr || present == nullptr) return false;
    bool found = true;
#define KALVENDROME_XCB_LOOKUP_IN(library, name)  \
    KALVENDROME_CALL_LOOKUP(calls, library, name) \
    found = found && calls.name != nullptr;
#define KALVENDROME_X11_XCB_LOOKUP(name) KALVENDROME_XCB_LOOKUP_IN(x11_xcb, name)
#define KALVENDROME_XCB_LOOKUP(name) KALVENDROME_XCB_LOOKUP_IN(base, name)
#define KALVENDROME_XCB_PRESENT_LOOKUP(name) KALVENDROME_XCB_LOOKUP_IN(present, name)
    KALVENDROME_X11_XCB_FUNCTIONS(KALVENDROME_X11_XCB_LOOKUP)
    KALVENDROME_XCB_FUNCTIONS(KALVENDROME_XCB_LOOKUP)
    KALVENDROME_XCB_PRESENT_FUNCTIONS(KALVENDROME_XCB_PRESENT_LOOKUP)
#undef KALVENDROME_XCB_PRESENT_LOOKUP
#undef KALVENDROME_XCB_LOOKUP
#undef KALVENDROME_X11_XCB_LOOKUP
#undef KALVENDROME_XCB_LOOKUP_IN
    return found && xlib.XCreatePixmap != nullptr && xlib.XFreePixmap != nullptr;
}

int64_t monotonic_us() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The server's clock for a time of ours: the boot clock runs on through a
// suspend, the server's does not.
int64_t server_us_of(int64_t boot_ms) {
    const int64_t offset_us = boot_clock_ns() / 1000 - monotonic_us();
    return boot_ms * 1000 - offset_us;
}

// A reading is taken again this often: the frames counted on from it stay
// within a few milliseconds of their times.
constexpr int64_t reading_interval_us = 30 * 1000000;
// Readings this many frames apart give the frame time better than a mode's
// rate in whole hertz does.
constexpr uint64_t pace_frames = 3600;

// A reading of the display's frame counter (its MSC) with the time it was
// taken (UST: the monotonic clock, in microseconds, as the server keeps it).
struct frame_reading {
    int64_t time_us = 0;
    uint64_t frame = 0;
};

// Presentations the server holds, by the frame they wait for: the
// furthest reach's phases, with room to spare.
struct waiting_presentation {
    uint64_t frame;
    int phase;
};
constexpr int most_waiting = 96;

}  // namespace

// What presenting keeps between calls, with the X libraries' types.
struct x_presents::presenter {
    xcb_functions xcb;
    enum class state { untried, usable, unusable };
    state readiness = state::untried;
    Display* display = nullptr;
    Window target = 0;
    xcb_connection_t* connection = nullptr;
    GC context = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    uint32_t event_id = 0;
    xcb_special_event_t* special = nullptr;
    uint32_t serial = 0;

    Pixmap pictures[x_present_phases] = {};
    SDL_Rect picture_area{0, 0, 0, 0};

    bool counted = false;
    frame_reading first_reading;  // since the count last kept its pace
    frame_reading last_reading;
    double frame_us = 1e6 / 60;          // the display's frame time, as well as known
    double guessed_frame_us = 1e6 / 60;  // from its mode's refresh rate

    waiting_presentation waiting[most_waiting];
    int waiting_count = 0;
    bool read_on_the_way = false;
    // How far the boot clock ran ahead of the server's at the last reading: it
    // grows by a suspend, after which a display may count its frames anew.
    int64_t read_after_suspend_us = 0;

    // The frame counter now, read from the server: a notification of the
    // present frame, selected for just this once, comes before the reply of
    // a round trip. Other notifications (of presentations done) are dropped.
    bool read_frame_counter(frame_reading& reading) {
        const uint32_t asked = ++serial;
        xcb.xcb_present_select_input(connection, event_id, target, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
        xcb.xcb_present_notify_msc(connection, target, asked, 0, 0, 0);
        std::free(xcb.xcb_get_input_focus_reply(connection, xcb.xcb_get_input_focus(connection), nullptr));
        xcb.xcb_present_select_input(connection, event_id, target, XCB_PRESENT_EVENT_MASK_NO_EVENT);
        read_on_the_way = true;
        bool found = false;
        while (xcb_generic_event_t* event = xcb.xcb_poll_for_special_event(connection, special)) {
            const auto* complete = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
            if (complete->event_type == XCB_PRESENT_COMPLETE_NOTIFY &&
                complete->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC && complete->serial == asked) {
                reading.time_us = static_cast<int64_t>(complete->ust);
                reading.frame = complete->msc;
                found = true;
            }
            std::free(event);
        }
        return found;
    }

    // Takes a new reading. Where the count kept the pace it had (the same
    // display), the frame time follows from the readings, ever more exactly;
    // a count that jumped (another display, a window hidden and counted
    // slowly) starts again from the guess.
    void take_reading() {
        frame_reading reading;
        if (!read_frame_counter(reading)) return;
        if (counted) {
            const double expected = static_cast<double>(last_reading.frame) +
                                    static_cast<double>(reading.time_us - last_reading.time_us) / frame_us;
            const double off = static_cast<double>(reading.frame) - expected;
            if (off > 2 || off < -2) {
                first_reading = reading;
                frame_us = guessed_frame_us;
            } else if (reading.frame > first_reading.frame) {
                // A reading may be a frame off (a server that counts frames by
                // its clock gives the time of asking): over n frames the pace is
                // known to 1/n, and used once that beats the guess or the
                // guess is plainly wrong.
                const double frames = static_cast<double>(reading.frame - first_reading.frame);
                const double measured = static_cast<double>(reading.time_us - first_reading.time_us) / frames;
                if (frames >= pace_frames || std::fabs(measured - guessed_frame_us) > 2 * measured / frames)
                    frame_us = measured;
            }
        } else {
            first_reading = reading;
        }
        last_reading = reading;
        counted = true;
        read_after_suspend_us = boot_clock_ns() / 1000 - monotonic_us();
    }

    // The first frame at or after the server's time_us.
    uint64_t frame_at(int64_t time_us) {
        const double frames = static_cast<double>(time_us - last_reading.time_us) / frame_us;
        const double ahead = frames <= 0 ? 0 : frames;
        return last_reading.frame + static_cast<uint64_t>(ahead + 0.999);
    }

    // Presentations from this frame on may still be waiting: the frame worked
    // out for now may be one ahead of the server's (a reading is taken between
    // two frames), and a few more are allowed for. Giving a presentation that
    // was done new pictures only shows them again at once.
    uint64_t first_frame_waiting() {
        constexpr uint64_t margin = 3;
        const uint64_t now = frame_at(monotonic_us());
        return now > margin ? now - margin : 0;
    }

    void forget_done() {
        const uint64_t from = first_frame_waiting();
        int kept = 0;
        for (int i = 0; i < waiting_count; ++i)
            if (waiting[i].frame >= from) waiting[kept++] = waiting[i];
        waiting_count = kept;
    }

    void present(int phase, uint64_t frame) {
        // No update region: a later presentation for the same frame then takes
        // this one's place, which is how new pictures replace queued ones.
        xcb.xcb_present_pixmap(connection, target, static_cast<xcb_pixmap_t>(pictures[phase]), ++serial, 0, 0,
                               static_cast<int16_t>(picture_area.x), static_cast<int16_t>(picture_area.y), 0, 0, 0,
                               XCB_PRESENT_OPTION_NONE, frame, 0, 0, 0, nullptr);
    }

    bool start(SDL_Window* window, SDL_Surface* surface) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (sdl.SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !load_xlib() ||
            !xlib_can_send_images() || !load_xcb(xcb))
            return false;
        if (surface->format->BytesPerPixel != 4) return false;
        display = info.info.x11.display;
        target = info.info.x11.window;
        XWindowAttributes attributes;
        if (xlib.XGetWindowAttributes(display, target, &attributes) == 0) return false;
        visual = attributes.visual;
        depth = attributes.depth;
        // The pictures are uploaded as the window's image is laid out.
        const SDL_PixelFormat& format = *surface->format;
        if (visual->red_mask != format.Rmask || visual->green_mask != format.Gmask || visual->blue_mask != format.Bmask)
            return false;
        connection = xcb.XGetXCBConnection(display);
        if (connection == nullptr) return false;
        xcb_present_query_version_reply_t* version = xcb.xcb_present_query_version_reply(
            connection, xcb.xcb_present_query_version(connection, XCB_PRESENT_MAJOR_VERSION, XCB_PRESENT_MINOR_VERSION),
            nullptr);
        if (version == nullptr) return false;
        std::free(version);
        context = xlib.XCreateGC(display, target, 0, nullptr);
        if (context == nullptr) return false;
        event_id = xcb.xcb_generate_id(connection);
        special = xcb.xcb_register_for_special_xge(connection, xcb.xcb_present_id, event_id, nullptr);
        if (special == nullptr) return false;
        SDL_DisplayMode mode{};
        if (sdl.SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
            guessed_frame_us = 1e6 / mode.refresh_rate;
        frame_us = guessed_frame_us;
        take_reading();
        return counted;
    }

    bool ready(SDL_Window* window, SDL_Surface* surface) {
        if (readiness == state::untried)
            readiness = surface != nullptr && start(window, surface) ? state::usable : state::unusable;
        return readiness == state::usable;
    }

    bool set(const SDL_Rect& area, const uint8_t* const images[x_present_phases], int pitch) {
        if (readiness != state::usable || area.w <= 0 || area.h <= 0) return false;
        Pixmap made[x_present_phases] = {};
        for (int phase = 0; phase < x_present_phases; ++phase) {
            made[phase] = xlib.XCreatePixmap(display, target, static_cast<unsigned>(area.w),
                                             static_cast<unsigned>(area.h), static_cast<unsigned>(depth));
            tolerate_errors_on(made[phase]);
            XImage* image = xlib.XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                              reinterpret_cast<char*>(const_cast<uint8_t*>(images[phase])),
                                              static_cast<unsigned>(area.w), static_cast<unsigned>(area.h), 32, pitch);
            if (image == nullptr) {
                for (int i = 0; i <= phase; ++i) xlib.XFreePixmap(display, made[i]);
                return false;
            }
            xlib.XPutImage(display, made[phase], context, image, 0, 0, 0, 0, static_cast<unsigned>(area.w),
                           static_cast<unsigned>(area.h));
            image->data = nullptr;  // the caller's
            XDestroyImage(image);
        }
        // The server keeps a picture as long as a presentation waits with it.
        for (Pixmap& old : pictures)
            if (old != 0) xlib.XFreePixmap(display, old);
        std::copy(made, made + x_present_phases, pictures);
        picture_area = area;
        forget_done();
        for (int i = 0; i < waiting_count; ++i) present(waiting[i].phase, waiting[i].frame);
        return true;
    }

    SDL_Rect area() const { return picture_area; }

    void queue(int phase, int64_t at_ms) {
        if (readiness != state::usable || pictures[0] == 0 || phase < 0 || phase >= x_present_phases) return;
        const int64_t suspended_us = boot_clock_ns() / 1000 - monotonic_us() - read_after_suspend_us;
        if (monotonic_us() - last_reading.time_us >= reading_interval_us || suspended_us > 1000000) take_reading();
        const uint64_t frame = frame_at(server_us_of(at_ms));
        forget_done();
        if (waiting_count == most_waiting) return;
        // Kept in the order of their frames, so that new pictures are handed
        // over in that order. Two phases for one frame: the later takes the
        // earlier's place.
        int at = waiting_count;
        while (at > 0 && waiting[at - 1].frame >= frame) --at;
        if (at < waiting_count && waiting[at].frame == frame) {
            waiting[at].phase = phase;
        } else {
            for (int i = waiting_count; i > at; --i) waiting[i] = waiting[i - 1];
            waiting[at] = {frame, phase};
            ++waiting_count;
        }
        present(phase, frame);
    }

    bool flush() {
        if (readiness != state::usable) return false;
        xlib.XFlush(display);
        xcb.xcb_flush(connection);
        const bool read = read_on_the_way;
        read_on_the_way = false;
        return read;
    }
};

x_presents::x_presents() : presenter_(std::make_unique<presenter>()) {}
x_presents::~x_presents() = default;
bool x_presents::ready(SDL_Window* window, SDL_Surface* surface) { return presenter_->ready(window, surface); }
bool x_presents::set(const SDL_Rect& area, const uint8_t* const pictures[x_present_phases], int pitch) {
    return presenter_->set(area, pictures, pitch);
}
SDL_Rect x_presents::area() const { return presenter_->area(); }
void x_presents::queue(int phase, int64_t at_ms) { presenter_->queue(phase, at_ms); }
bool x_presents::flush() { return presenter_->flush(); }

#else

struct x_presents::presenter {};
x_presents::x_presents() = default;
x_presents::~x_presents() = default;
bool x_presents::ready(SDL_Window* /*window*/, SDL_Surface* /*surface*/) { return false; }
bool x_presents::set(const SDL_Rect& /*area*/, const uint8_t* const* /*pictures*/, int /*pitch*/) { return false; }
SDL_Rect x_presents::area() const { return {0, 0, 0, 0}; }
void x_presents::queue(int /*phase*/, int64_t /*at_ms*/) {}
bool x_presents::flush() { return false; }

#endif
