// The text screen's blinking handed to the X server, which shows its
// phases by itself: pictures of the blinking part, one for each phase,
// queued ahead, so a waiting program wakes every few seconds, not at each
// of the eight phases a second.
#include <algorithm>

#include "hosts/window/window_host.h"
#include "hosts/window/x_errors.h"

namespace {

// Blink phases handed to the X server reach ahead twice as far as the
// screen has stayed the same, within these bounds (64 phases at most), and
// the next are handed over when half of that is left: a handing over wakes
// the program and the server, each costing about what a phase does. The
// server cannot be told to drop them: when the screen changes, those still
// to come are replaced, and when it stops blinking (the game starts) they
// still wake it, so a screen just changed, which may change again soon,
// gets the shorter reach.
constexpr int64_t presents_least_ahead_ms = 1000;
constexpr int64_t presents_most_ahead_ms = 8000;
// A presentation due when it was replaced is done by this much later.
constexpr int64_t presents_resend_after_ms = 100;

// The blink phases in the order of their pictures for x_presents.
constexpr blink_phase presented_phases[x_present_phases] = {{true, true}, {true, false}, {false, true}, {false, false}};
int presented_phase_of(blink_phase phase) { return (phase.characters_lit ? 0 : 2) + (phase.cursor_lit ? 0 : 1); }

}  // namespace

// The X server shows the phases of the screen as it is: nothing but time
// changes what the window shows.
bool window_host::blinks_presented() const {
    return presents_on_ && !window_needs_frame_ && model_->mode == video_mode::text &&
           model_->screen_version == presents_version_;
}

// After a frame: where the text screen blinks, its phases from now on go
// to the X server as pictures (those already handed over get the new
// ones); elsewhere any still to come are made harmless.
void window_host::plan_presented_blinks(int64_t now_ms) {
    const bool blinking = model_->mode == video_mode::text && (picture_->text_blinks || picture_->cursor_shown);
    if (!blinking || surface_ == nullptr || x_window_lost() || !x_presents_.ready(window_, surface_)) {
        stop_presented_blinks();
        return;
    }
    const bool same_place = presents_place_.x == place_.x && presents_place_.y == place_.y &&
                            presents_place_.width == place_.width && presents_place_.height == place_.height;
    if (presents_on_ && !same_place) {
        stop_presented_blinks();
        presents_resume_ms_ = now_ms + 4 * cursor_blink_half_period_ms;
    }
    if (now_ms < presents_resume_ms_) return;
    if (presents_on_ && presents_version_ == model_->screen_version) return;
    // A presentation of the old pictures that is due about now can come
    // after the new ones replaced it, and after the frame: so the new
    // pictures also show, as it is now, what the old ones showed, for a few
    // phases; and that area is sent again at once as the window's image
    // has it (the server's last phase there may not be the image's).
    const bool was_on = presents_on_;
    const SDL_Rect previous = was_on ? x_presents_.area() : SDL_Rect{0, 0, 0, 0};
    if (!hand_over_phase_pictures(was_on ? presents_shown_ : SDL_Rect{0, 0, 0, 0})) {
        stop_presented_blinks();
        return;
    }
    presents_widened_until_ms_ = was_on ? now_ms + 3 * cursor_blink_half_period_ms : INT64_MIN;
    if (!presents_on_ || presents_queued_to_ms_ < now_ms) presents_queued_to_ms_ = now_ms;
    presents_planned_ms_ = now_ms;
    presents_on_ = true;
    presents_version_ = model_->screen_version;
    presents_place_ = place_;
    queue_presented_blinks(now_ms);
    resend_area(previous);
}

// New pictures for the phases (those still to come get them): the part of
// the picture that blinks, and the part `also` of it (picture pixels).
bool window_host::hand_over_phase_pictures(const SDL_Rect& also) {
    SDL_Rect area;
    if (!make_phase_pictures(also, area)) return false;
    const size_t phase_bytes = phase_pixels_.size() / x_present_phases;
    const uint8_t* pictures[x_present_phases];
    for (int i = 0; i < x_present_phases; ++i)
        pictures[i] = phase_pixels_.data() + phase_bytes * static_cast<size_t>(i);
    return x_presents_.set(area, pictures, area.w * surface_->format->BytesPerPixel);
}

// The pictures of the cells that blink (the cursor's, where it shows, and
// those with the blink bit, where characters blink) and of the part `also`
// (picture pixels), in window pixels (area), one after the other in
// phase_pixels_; false when no cell blinks.
bool window_host::make_phase_pictures(const SDL_Rect& also, SDL_Rect& area) {
    if (uploaded_size_.width != text_picture_width || uploaded_size_.height != text_picture_height) return false;
    int top = text_rows, bottom = -1, left = text_columns, right = -1;
    const auto take = [&](int row, int column) {
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, column);
        right = std::max(right, column);
    };
    if (picture_->cursor_shown && model_->cursor_row >= 0 && model_->cursor_row < text_rows &&
        model_->cursor_column >= 0 && model_->cursor_column < text_columns)
        take(model_->cursor_row, model_->cursor_column);
    if (picture_->text_blinks)
        for (int cell = 0; cell < text_columns * text_rows; ++cell)
            if ((model_->cells[cell].attribute & blink_bit) != 0) take(cell / text_columns, cell % text_columns);
    if (bottom < 0) return false;
    SDL_Rect shown{left * text_cell_width, top * text_cell_height, (right - left + 1) * text_cell_width,
                   (bottom - top + 1) * text_cell_height};
    // Whole cells either way.
    if (also.w > 0 && also.h > 0) sdl.SDL_UnionRect(&shown, &also, &shown);
    presents_shown_ = shown;
    const pixel_area scaled = scaled_area(scaling_, shown.x, shown.y, shown.x + shown.w - 1, shown.y + shown.h - 1);
    area = {scaled.x, scaled.y, scaled.width, scaled.height};
    if (area.w <= 0 || area.h <= 0) return false;
    const int bytes_per_pixel = surface_->format->BytesPerPixel;
    const size_t phase_bytes =
        static_cast<size_t>(area.w) * static_cast<size_t>(area.h) * static_cast<size_t>(bytes_per_pixel);
    phase_pixels_.resize(phase_bytes * x_present_phases);
    phase_colours_.resize(static_cast<size_t>(text_picture_width) * text_picture_height);
    const int first_row = shown.y / text_cell_height, end_row = (shown.y + shown.h) / text_cell_height;
    const int first_column = shown.x / text_cell_width, end_column = (shown.x + shown.w) / text_cell_width;
    for (int i = 0; i < x_present_phases; ++i) {
        const blink_phase& phase = presented_phases[i];
        for (int row = first_row; row < end_row; ++row)
            for (int column = first_column; column < end_column; ++column)
                render_text_cell_indexed(*model_, row, column, phase_colours_.data(), phase.characters_lit,
                                         phase.cursor_lit);
        const window_image pictured =
            plain_window_image(phase_pixels_.data() + phase_bytes * static_cast<size_t>(i), area.x, area.y, area.w,
                               area.h, area.w * bytes_per_pixel, bytes_per_pixel);
        draw_scaled(scaling_, surface_colours_, phase_colours_.data(), pictured, shown.x, shown.y,
                    shown.x + shown.w - 1, shown.y + shown.h - 1);
    }
    return true;
}

// Hands the server the phase changes from the last handed over on, twice
// as far ahead as the screen has stayed the same.
void window_host::queue_presented_blinks(int64_t now_ms) {
    const int64_t ahead_ms =
        std::clamp(2 * (now_ms - presents_planned_ms_), presents_least_ahead_ms, presents_most_ahead_ms);
    // Late (a suspend, a busy machine): the phase of now first.
    if (presents_queued_to_ms_ < now_ms) {
        x_presents_.queue(presented_phase_of(blink_phase_at(now_ms)), now_ms);
        presents_queued_to_ms_ = now_ms;
    }
    for (int64_t at_ms = next_blink_change_ms(presents_queued_to_ms_); at_ms <= now_ms + ahead_ms;
         at_ms = next_blink_change_ms(at_ms)) {
        x_presents_.queue(presented_phase_of(blink_phase_at(at_ms)), at_ms);
        presents_queued_to_ms_ = at_ms;
    }
    presents_refill_ms_ = now_ms + (presents_queued_to_ms_ - now_ms) / 2;
    if (x_presents_.flush()) events_may_wait_ = true;
}

// The window is drawn directly from now on: presentations still to come
// get a picture that shows nowhere (out of the window), since a picture of
// the screen now would be stale once it changes again, as it soon does. One
// of the old pictures due about now may come after its replacement: the
// area is sent again at once and once more a few frames later, from the
// window's image, which is always the screen as it is.
void window_host::stop_presented_blinks() {
    if (!presents_on_) return;
    presents_on_ = false;
    if (surface_ == nullptr || x_window_lost()) return;
    SDL_Rect area = x_presents_.area();
    static constexpr uint8_t nothing[4] = {};
    const uint8_t* pictures[x_present_phases];
    for (const uint8_t*& picture : pictures) picture = nothing;
    x_presents_.set({-1, -1, 1, 1}, pictures, 4);
    if (x_presents_.flush()) events_may_wait_ = true;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    if (sdl.SDL_IntersectRect(&area, &whole, &area) != SDL_TRUE) return;
    resend_area(area);
    presents_resend_area_ = area;
    presents_resend_ms_ = monotonic_ms() + presents_resend_after_ms;
}

int64_t window_host::next_wake_ms(int64_t now_ms) const {
    int64_t wake_ms = INT64_MAX;
    if (model_ == nullptr) return wake_ms;
    if (presents_resend_ms_ < wake_ms) wake_ms = presents_resend_ms_;
    if (blinks_presented()) return std::min(wake_ms, presents_refill_ms_);
    const blink_phase phase = blink_phase_at(now_ms);
    const bool picture_stale = screen_picture_stale(*picture_, *model_, phase.characters_lit, phase.cursor_lit);
    if (picture_stale || window_needs_frame_) wake_ms = std::min(wake_ms, last_frame_ms_ + frame_interval_ms);
    if (model_->mode == video_mode::text && (picture_->text_blinks || picture_->cursor_shown)) {
        int64_t blink_ms = next_blink_change_ms(now_ms);
        if (blink_ms < wake_ms) wake_ms = blink_ms;
    }
    return wake_ms;
}
