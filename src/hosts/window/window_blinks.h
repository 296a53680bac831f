// The text screen's blinking handed to the X server, which shows its
// phases by itself: pictures of the blinking part, one for each phase,
// queued ahead, so a waiting program wakes every few seconds, not at each
// of the eight phases a second. The pictures are drawn as the window's
// frames draw it, and what they covered is sent again from its image.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/sdl/sdl_library.h"
#include "hosts/window/display_news.h"
#include "hosts/window/viewport.h"
#include "hosts/window/window_frames.h"
#include "hosts/window/x_presents.h"
#include "platform/front_ends/pc_model.h"

class blink_scheduler {
public:
    // The X server shows the phases of the screen as it is: nothing but
    // time changes what the window shows.
    bool presented(const pc_model& model, const frame_presenter& frames) const;
    // When to come back: to hand over the next phases while presented, and
    // to send an area again (INT64_MAX: none due).
    int64_t refill_ms() const { return refill_ms_; }
    int64_t resend_ms() const { return resend_ms_; }

    // Before a frame: the area the stopped presentations covered, sent
    // again once that is due.
    void resend_if_due(int64_t now_ms, frame_presenter& frames, display_news& display);
    // While presented: the next phases handed over once that is due.
    void refill_if_due(int64_t now_ms, const pc_model& model, frame_presenter& frames, display_news& display);
    // After a frame: where the text screen blinks, its phases from now on
    // go to the X server as pictures (those already handed over get the
    // new ones); elsewhere any still to come are made harmless.
    void plan(int64_t now_ms, const pc_model& model, frame_presenter& frames, display_news& display);

private:
    bool hand_over_phase_pictures(const pc_model& model, const frame_presenter& frames, const SDL_Rect& also);
    bool make_phase_pictures(const pc_model& model, const frame_presenter& frames, const SDL_Rect& also,
                             SDL_Rect& area);
    void queue(int64_t now_ms, display_news& display);
    void stop(frame_presenter& frames, display_news& display);

    // The screen's version and the window's place the pictures were made
    // for, and the last phase change handed over.
    bool on_ = false;
    uint32_t version_ = 0;
    viewport place_{0, 0, 0, 0};
    int64_t queued_to_ms_ = 0;
    int64_t planned_ms_ = 0;  // when the screen last changed
    int64_t refill_ms_ = 0;   // when to hand over the next
    // The part of the picture the pictures show (picture pixels), and until
    // when it stays wider than the blinking part: see plan.
    SDL_Rect shown_{0, 0, 0, 0};
    int64_t widened_until_ms_ = INT64_MIN;
    // After the window's picture moved, the blinking is drawn directly a
    // while, until the presentations of the old place are all done.
    int64_t resume_ms_ = INT64_MIN;
    // After the presentations stopped, their area is sent again then.
    SDL_Rect resend_area_{0, 0, 0, 0};
    int64_t resend_ms_ = INT64_MAX;
    std::vector<uint8_t> phase_colours_;  // the blinking cells in a phase
    std::vector<uint8_t> phase_pixels_;

    x_presents x_presents_;
};
