#include "hosts/window/window_frames.h"

#include <algorithm>

#include "hosts/posix/boot_clock.h"
#include "hosts/window/window_trace.h"

namespace {

// Where the X server cannot share the image's memory (a remote display):
// areas up to this many window pixels go through its connection, with no
// reply to wait for; larger ones cost less as SDL sends them, reply and all.
constexpr int most_pixels_through_socket = 16 * 1024;

}  // namespace

void frame_presenter::open(SDL_Window* window, SDL_Surface* surface) {
    window_ = window;
    surface_ = surface;
}

bool frame_presenter::wants_frame(const pc_model& model, blink_phase phase) const {
    return window_needs_frame_ || screen_picture_stale(*picture_, model, phase.characters_lit, phase.cursor_lit);
}

void frame_presenter::draw(const pc_model& model, blink_phase phase, int64_t now_ms, display_news& display) {
    if (screen_picture_stale(*picture_, model, phase.characters_lit, phase.cursor_lit)) upload_picture(model, phase);
    draw_frame(display);
    last_frame_ms_ = now_ms;
}

void frame_presenter::upload_picture(const pc_model& model, blink_phase phase) {
    screen_picture& picture = *picture_;
    screen_picture_update(picture, model, phase.characters_lit, phase.cursor_lit);
    if (picture.whole) {
        window_needs_frame_ = true;
        change_count_ = 0;
    } else if (!picture.changed.empty()) {
        // Bands of changed rows, each with the columns that changed in it:
        // a second of play changes a few digits and the flashing square,
        // far apart. A band goes on over a few unchanged rows: one area
        // costs the server less than several small ones.
        const int end = picture.changed.y + picture.changed.height;
        int y = picture.changed.y;
        while (y < end) {
            if (picture.rows[y].empty()) {
                ++y;
                continue;
            }
            SDL_Rect band{picture.rows[y].first, y, 0, 0};
            int right = picture.rows[y].last;
            int bottom = y;
            for (int quiet = 0; y < end && quiet < 8; ++y) {
                const screen_span& span = picture.rows[y];
                if (span.empty()) {
                    ++quiet;
                    continue;
                }
                quiet = 0;
                bottom = y;
                band.x = std::min<int>(band.x, span.first);
                right = std::max<int>(right, span.last);
            }
            band.w = right - band.x + 1;
            band.h = bottom - band.y + 1;
            if (change_count_ < max_changes) {
                changes_[change_count_++] = band;
            } else {
                SDL_Rect& merged = changes_[max_changes - 1];
                sdl.SDL_UnionRect(&merged, &band, &merged);
            }
        }
    }
    // The picture's colours are what the window's image is drawn from.
    screen_picture_sent(picture);
    uploaded_size_ = picture.size;
    uploaded_once_ = true;
}

// The window's image, fetched again when the window changed size; the
// picture's place and scale follow it.
bool frame_presenter::fetch_surface() {
    SDL_Surface* surface = sdl.SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    const viewport place = fit_picture(surface->w, surface->h, uploaded_size_.width, uploaded_size_.height);
    if (surface != surface_ || place.x != place_.x || place.y != place_.y || place.width != place_.width ||
        place.height != place_.height || sampled_size_.width != uploaded_size_.width ||
        sampled_size_.height != uploaded_size_.height || scaling_.first_column_of.empty()) {
        surface_ = surface;
        place_ = place;
        sampled_size_ = uploaded_size_;
        window_needs_frame_ = true;
        // The 16 colours as this surface stores them, once for it rather
        // than at every frame.
        for (int i = 0; i < 16; ++i) {
            const uint32_t rgb = pc_palette_rgb[i];
            surface_colours_[i] = sdl.SDL_MapRGB(surface_->format, static_cast<Uint8>(rgb >> 16),
                                                 static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
        }
        make_picture_scaling(scaling_, uploaded_size_.width, uploaded_size_.height, place);
    }
    return true;
}

// Where the frame draws: our own shared image where the X server has one
// for us (every area, the whole window too, then goes out without a reply
// to wait for), else the surface, locked. False when it cannot be locked.
bool frame_presenter::take_image(bool& x_areas_usable) {
    x_areas_usable = x_areas_.ready(window_, surface_);
    const bool shared = x_areas_usable && x_areas_.image(image_);
    if (shared != drew_shared_) window_needs_frame_ = true;  // the other image is out of date
    drew_shared_ = shared;
    if (shared) return true;
    if (SDL_MUSTLOCK(surface_) && sdl.SDL_LockSurface(surface_) != 0) return false;
    image_ = plain_window_image(static_cast<uint8_t*>(surface_->pixels), 0, 0, surface_->w, surface_->h,
                                surface_->pitch, surface_->format->BytesPerPixel);
    return true;
}

// The whole image black, the picture's border included.
void frame_presenter::clear_image() {
    const uint32_t black = sdl.SDL_MapRGB(surface_->format, 0, 0, 0);
    if (image_.pixels == surface_->pixels) {
        sdl.SDL_FillRect(surface_, nullptr, black);
        return;
    }
    fill_window_image(image_, black);
}

// The picture's changes, or all of it, scaled into the image.
void frame_presenter::draw_image(sent_areas& sent) {
    if (window_needs_frame_) {
        clear_image();
        if (uploaded_once_ && place_.width > 0 && place_.height > 0)
            draw_scaled(scaling_, surface_colours_, picture_->colours, image_, 0, 0, uploaded_size_.width - 1,
                        uploaded_size_.height - 1);
        return;
    }
    for (int i = 0; i < change_count_; ++i) {
        const SDL_Rect& area = changes_[i];
        const int right = area.x + area.w - 1;
        const int bottom = area.y + area.h - 1;
        draw_scaled(scaling_, surface_colours_, picture_->colours, image_, area.x, area.y, right, bottom);
        const pixel_area target = scaled_area(scaling_, area.x, area.y, right, bottom);
        if (target.width > 0 && target.height > 0) {
            sent.areas[sent.count++] = {target.x, target.y, target.width, target.height};
            sent.pixels += target.width * target.height;
        }
    }
}

void frame_presenter::send_frame(const sent_areas& sent, bool x_areas_usable, display_news& display) {
    if (drew_shared_) {
        const SDL_Rect whole{0, 0, surface_->w, surface_->h};
        if (window_needs_frame_ || sent.count > 0) {
            if (window_needs_frame_)
                x_areas_.send(&whole, 1);
            else
                x_areas_.send(sent.areas, sent.count);
            display.read_dry_ns = boot_clock_ns();
        }
        return;
    }
    if (SDL_MUSTLOCK(surface_)) sdl.SDL_UnlockSurface(surface_);
    if (window_needs_frame_)
        sdl.SDL_UpdateWindowSurface(window_);
    else if (sent.count > 0 && sent.pixels <= most_pixels_through_socket && x_areas_usable) {
        x_areas_.send(sent.areas, sent.count);
        display.read_dry_ns = boot_clock_ns();
    } else if (sent.count > 0)
        sdl.SDL_UpdateWindowSurfaceRects(window_, sent.areas, sent.count);
}

void frame_presenter::draw_frame(display_news& display) {
    if (!fetch_surface()) return;
    bool x_areas_usable = false;
    if (!take_image(x_areas_usable)) return;
    sent_areas sent;
    draw_image(sent);
    send_frame(sent, x_areas_usable, display);
    change_count_ = 0;
    window_needs_frame_ = false;
    trace_window("frame");
}

void frame_presenter::resend(SDL_Rect area, display_news& display) {
    if (surface_ == nullptr) return;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    if (sdl.SDL_IntersectRect(&area, &whole, &area) != SDL_TRUE) return;
    if (drew_shared_ || x_areas_.ready(window_, surface_))
        x_areas_.send(&area, 1);
    else
        sdl.SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    display.read_dry_ns = boot_clock_ns();
}
