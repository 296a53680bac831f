#include "hosts/window/window_blinks.h"

#include <algorithm>

#include "hosts/posix/boot_clock.h"
#include "hosts/window/x_errors.h"
#include "platform/front_ends/screen_render.h"
#include "platform/front_ends/text_blink.h"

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

bool same_place(const viewport& a, const viewport& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

bool blink_scheduler::presented(const pc_model& model, const frame_presenter& frames) const {
    return on_ && !frames.needs_whole_frame() && model.mode == video_mode::text && model.screen_version == version_;
}

void blink_scheduler::resend_if_due(int64_t now_ms, frame_presenter& frames, display_news& display) {
    if (now_ms < resend_ms_) return;
    resend_ms_ = INT64_MAX;
    if (!x_window_lost()) frames.resend(resend_area_, display);
}

void blink_scheduler::refill_if_due(int64_t now_ms, const pc_model& model, frame_presenter& frames,
                                    display_news& display) {
    if (now_ms < refill_ms_) return;
    // Narrowed to the blinking part again once nothing of the old
    // presentations can come. One of the wider ones due about now and
    // coming after its replacement shows the screen as it still is.
    if (widened_until_ms_ != INT64_MIN && now_ms >= widened_until_ms_) {
        widened_until_ms_ = INT64_MIN;
        if (!hand_over_phase_pictures(model, frames, {0, 0, 0, 0})) {
            stop(frames, display);
            return;
        }
    }
    queue(now_ms, display);
}

void blink_scheduler::plan(int64_t now_ms, const pc_model& model, frame_presenter& frames, display_news& display) {
    SDL_Surface* surface = frames.surface();
    if (!frames.shows_blinking(model) || surface == nullptr || x_window_lost() ||
        !x_presents_.ready(frames.window(), surface)) {
        stop(frames, display);
        return;
    }
    if (on_ && !same_place(place_, frames.place())) {
        stop(frames, display);
        resume_ms_ = now_ms + 4 * cursor_blink_half_period_ms;
    }
    if (now_ms < resume_ms_) return;
    if (on_ && version_ == model.screen_version) return;
    // A presentation of the old pictures that is due about now can come
    // after the new ones replaced it, and after the frame: so the new
    // pictures also show, as it is now, what the old ones showed, for a few
    // phases; and that area is sent again at once as the window's image
    // has it (the server's last phase there may not be the image's).
    const bool was_on = on_;
    const SDL_Rect previous = was_on ? x_presents_.area() : SDL_Rect{0, 0, 0, 0};
    if (!hand_over_phase_pictures(model, frames, was_on ? shown_ : SDL_Rect{0, 0, 0, 0})) {
        stop(frames, display);
        return;
    }
    widened_until_ms_ = was_on ? now_ms + 3 * cursor_blink_half_period_ms : INT64_MIN;
    if (!on_ || queued_to_ms_ < now_ms) queued_to_ms_ = now_ms;
    planned_ms_ = now_ms;
    on_ = true;
    version_ = model.screen_version;
    place_ = frames.place();
    queue(now_ms, display);
    frames.resend(previous, display);
}

// New pictures for the phases (those still to come get them): the part of
// the picture that blinks, and the part `also` of it (picture pixels).
bool blink_scheduler::hand_over_phase_pictures(const pc_model& model, const frame_presenter& frames,
                                               const SDL_Rect& also) {
    SDL_Rect area;
    if (!make_phase_pictures(model, frames, also, area)) return false;
    const size_t phase_bytes = phase_pixels_.size() / x_present_phases;
    const uint8_t* pictures[x_present_phases];
    for (int i = 0; i < x_present_phases; ++i)
        pictures[i] = phase_pixels_.data() + phase_bytes * static_cast<size_t>(i);
    return x_presents_.set(area, pictures, area.w * frames.surface()->format->BytesPerPixel);
}

// The pictures of the cells that blink (the cursor's, where it shows, and
// those with the blink bit, where characters blink) and of the part `also`
// (picture pixels), in window pixels (area), one after the other in
// phase_pixels_; false when no cell blinks.
bool blink_scheduler::make_phase_pictures(const pc_model& model, const frame_presenter& frames, const SDL_Rect& also,
                                          SDL_Rect& area) {
    const picture_size size = frames.size();
    if (size.width != text_picture_width || size.height != text_picture_height) return false;
    int top = text_rows, bottom = -1, left = text_columns, right = -1;
    const auto take = [&](int row, int column) {
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, column);
        right = std::max(right, column);
    };
    const screen_picture& picture = frames.picture();
    if (picture.cursor_shown && model.cursor_row >= 0 && model.cursor_row < text_rows && model.cursor_column >= 0 &&
        model.cursor_column < text_columns)
        take(model.cursor_row, model.cursor_column);
    if (picture.text_blinks)
        for (int cell = 0; cell < text_columns * text_rows; ++cell)
            if ((model.cells[cell].attribute & blink_bit) != 0) take(cell / text_columns, cell % text_columns);
    if (bottom < 0) return false;
    SDL_Rect shown{left * text_cell_width, top * text_cell_height, (right - left + 1) * text_cell_width,
                   (bottom - top + 1) * text_cell_height};
    // Whole cells either way.
    if (also.w > 0 && also.h > 0) sdl.SDL_UnionRect(&shown, &also, &shown);
    shown_ = shown;
    const picture_scaling& scaling = frames.scaling();
    const pixel_area scaled = scaled_area(scaling, shown.x, shown.y, shown.x + shown.w - 1, shown.y + shown.h - 1);
    area = {scaled.x, scaled.y, scaled.width, scaled.height};
    if (area.w <= 0 || area.h <= 0) return false;
    const int bytes_per_pixel = frames.surface()->format->BytesPerPixel;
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
                render_text_cell_indexed(model, row, column, phase_colours_.data(), phase.characters_lit,
                                         phase.cursor_lit);
        const window_image pictured =
            plain_window_image(phase_pixels_.data() + phase_bytes * static_cast<size_t>(i), area.x, area.y, area.w,
                               area.h, area.w * bytes_per_pixel, bytes_per_pixel);
        draw_scaled(scaling, frames.colours(), phase_colours_.data(), pictured, shown.x, shown.y, shown.x + shown.w - 1,
                    shown.y + shown.h - 1);
    }
    return true;
}

// Hands the server the phase changes from the last handed over on, twice
// as far ahead as the screen has stayed the same.
void blink_scheduler::queue(int64_t now_ms, display_news& display) {
    const int64_t ahead_ms = std::clamp(2 * (now_ms - planned_ms_), presents_least_ahead_ms, presents_most_ahead_ms);
    // Late (a suspend, a busy machine): the phase of now first.
    if (queued_to_ms_ < now_ms) {
        x_presents_.queue(presented_phase_of(blink_phase_at(now_ms)), now_ms);
        queued_to_ms_ = now_ms;
    }
    for (int64_t at_ms = next_blink_change_ms(queued_to_ms_); at_ms <= now_ms + ahead_ms;
         at_ms = next_blink_change_ms(at_ms)) {
        x_presents_.queue(presented_phase_of(blink_phase_at(at_ms)), at_ms);
        queued_to_ms_ = at_ms;
    }
    refill_ms_ = now_ms + (queued_to_ms_ - now_ms) / 2;
    if (x_presents_.flush()) display.events_may_wait = true;
}

// The window is drawn directly from now on: presentations still to come
// get a picture that shows nowhere (out of the window), since a picture of
// the screen now would be stale once it changes again, as it soon does. One
// of the old pictures due about now may come after its replacement: the
// area is sent again at once and once more a few frames later, from the
// window's image, which is always the screen as it is.
void blink_scheduler::stop(frame_presenter& frames, display_news& display) {
    if (!on_) return;
    on_ = false;
    SDL_Surface* surface = frames.surface();
    if (surface == nullptr || x_window_lost()) return;
    SDL_Rect area = x_presents_.area();
    static constexpr uint8_t nothing[4] = {};
    const uint8_t* pictures[x_present_phases];
    for (const uint8_t*& picture : pictures) picture = nothing;
    x_presents_.set({-1, -1, 1, 1}, pictures, 4);
    if (x_presents_.flush()) display.events_may_wait = true;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (sdl.SDL_IntersectRect(&area, &whole, &area) != SDL_TRUE) return;
    frames.resend(area, display);
    resend_area_ = area;
    resend_ms_ = boot_clock_ms() + presents_resend_after_ms;
}
