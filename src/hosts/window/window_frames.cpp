// The window's frames: the picture's changes scaled into the window's
// image, and only those areas sent to the display.
#include <algorithm>

#include "hosts/window/window_host.h"
#include "hosts/window/x_errors.h"

namespace {

// Where the X server cannot share the image's memory (a remote display):
// areas up to this many window pixels go through its connection, with no
// reply to wait for; larger ones cost less as SDL sends them, reply and all.
constexpr int most_pixels_through_socket = 16 * 1024;

}  // namespace

void window_host::present(const pc_model& model) {
    model_ = &model;
    draw_if_due(monotonic_ms());
}

void window_host::upload_picture(blink_phase phase) {
    screen_picture& picture = *picture_;
    screen_picture_update(picture, *model_, phase.characters_lit, phase.cursor_lit);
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
bool window_host::fetch_surface() {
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

// The whole image black, the picture's border included.
void window_host::clear_image() {
    const uint32_t black = sdl.SDL_MapRGB(surface_->format, 0, 0, 0);
    if (image_.pixels == surface_->pixels) {
        sdl.SDL_FillRect(surface_, nullptr, black);
        return;
    }
    fill_window_image(image_, black);
}

void window_host::draw_frame() {
    if (!fetch_surface()) return;
    // Our own shared image where the X server has one for us: every area,
    // the whole window too, then goes out without a reply to wait for.
    const bool usable = x_areas_.ready(window_, surface_);
    const bool shared = usable && x_areas_.image(image_);
    if (shared != drew_shared_) window_needs_frame_ = true;  // the other image is out of date
    drew_shared_ = shared;
    if (!shared && SDL_MUSTLOCK(surface_) && sdl.SDL_LockSurface(surface_) != 0) return;
    if (!shared)
        image_ = plain_window_image(static_cast<uint8_t*>(surface_->pixels), 0, 0, surface_->w, surface_->h,
                                    surface_->pitch, surface_->format->BytesPerPixel);
    SDL_Rect sent[max_changes];
    int sent_count = 0;
    int sent_pixels = 0;
    if (window_needs_frame_) {
        clear_image();
        if (uploaded_once_ && place_.width > 0 && place_.height > 0)
            draw_scaled(scaling_, surface_colours_, picture_->colours, image_, 0, 0, uploaded_size_.width - 1,
                        uploaded_size_.height - 1);
    } else {
        for (int i = 0; i < change_count_; ++i) {
            const SDL_Rect& area = changes_[i];
            const int right = area.x + area.w - 1;
            const int bottom = area.y + area.h - 1;
            draw_scaled(scaling_, surface_colours_, picture_->colours, image_, area.x, area.y, right, bottom);
            const pixel_area target = scaled_area(scaling_, area.x, area.y, right, bottom);
            if (target.width > 0 && target.height > 0) {
                sent[sent_count++] = {target.x, target.y, target.width, target.height};
                sent_pixels += target.width * target.height;
            }
        }
    }
    if (shared) {
        const SDL_Rect whole{0, 0, surface_->w, surface_->h};
        if (window_needs_frame_ || sent_count > 0) {
            if (window_needs_frame_)
                x_areas_.send(&whole, 1);
            else
                x_areas_.send(sent, sent_count);
            connection_read_ns_ = boot_clock_ns();
        }
    } else {
        if (SDL_MUSTLOCK(surface_)) sdl.SDL_UnlockSurface(surface_);
        if (window_needs_frame_)
            sdl.SDL_UpdateWindowSurface(window_);
        else if (sent_count > 0 && sent_pixels <= most_pixels_through_socket && usable) {
            x_areas_.send(sent, sent_count);
            connection_read_ns_ = boot_clock_ns();
        } else if (sent_count > 0)
            sdl.SDL_UpdateWindowSurfaceRects(window_, sent, sent_count);
    }
    change_count_ = 0;
    window_needs_frame_ = false;
    trace("frame");
}

void window_host::draw_if_due(int64_t now_ms) {
    if (model_ == nullptr) return;
    if (now_ms >= presents_resend_ms_) {
        presents_resend_ms_ = INT64_MAX;
        if (!x_window_lost()) resend_area(presents_resend_area_);
    }
    if (blinks_presented()) {
        if (now_ms < presents_refill_ms_) return;
        // Narrowed to the blinking part again once nothing of the old
        // presentations can come. One of the wider ones due about now and
        // coming after its replacement shows the screen as it still is.
        if (presents_widened_until_ms_ != INT64_MIN && now_ms >= presents_widened_until_ms_) {
            presents_widened_until_ms_ = INT64_MIN;
            if (!hand_over_phase_pictures({0, 0, 0, 0})) {
                stop_presented_blinks();
                return;
            }
        }
        queue_presented_blinks(now_ms);
        return;
    }
    const blink_phase phase = blink_phase_at(now_ms);
    const bool picture_stale = screen_picture_stale(*picture_, *model_, phase.characters_lit, phase.cursor_lit);
    if (!picture_stale && !window_needs_frame_) return;
    if (now_ms < last_frame_ms_ + frame_interval_ms) return;
    if (picture_stale) upload_picture(phase);
    draw_frame();
    last_frame_ms_ = now_ms;
    plan_presented_blinks(now_ms);
}

// Sends an area of the window's image as it is, over whatever a
// presentation left there.
void window_host::resend_area(SDL_Rect area) {
    if (surface_ == nullptr) return;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    if (sdl.SDL_IntersectRect(&area, &whole, &area) != SDL_TRUE) return;
    if (drew_shared_ || x_areas_.ready(window_, surface_))
        x_areas_.send(&area, 1);
    else
        sdl.SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    connection_read_ns_ = boot_clock_ns();
}
