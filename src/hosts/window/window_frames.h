// The window's frames: the picture's changes scaled into the window's
// image, and only those areas sent to the display.
#pragma once

#include <cstdint>
#include <memory>

#include "hosts/sdl/sdl_library.h"
#include "hosts/window/display_news.h"
#include "hosts/window/picture_scaling.h"
#include "hosts/window/viewport.h"
#include "hosts/window/window_image.h"
#include "hosts/window/x_areas.h"
#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_changes.h"
#include "platform/front_ends/text_blink.h"

// Pictures at most this often: a flood of changes is drawn at the
// display's pace, yet a key's echo waits at most half of a 60 Hz frame
// behind a blink that was just drawn.
constexpr int64_t frame_interval_ms = 8;

class frame_presenter {
public:
    void open(SDL_Window* window, SDL_Surface* surface);

    // Whether the window wants a frame in this blink phase: its picture
    // lacks what the model shows, or it must be drawn whole.
    bool wants_frame(const pc_model& model, blink_phase phase) const;
    // When a frame's time has passed since the last.
    int64_t next_frame_ms() const { return last_frame_ms_ + frame_interval_ms; }
    // The model in this blink phase into the window's image, and what
    // changed sent to the display.
    void draw(const pc_model& model, blink_phase phase, int64_t now_ms, display_news& display);
    // The window as it is, black before any picture.
    void draw_frame(display_news& display);
    // Sends an area of the window's image (window pixels) as it is, over
    // whatever was shown there meanwhile.
    void resend(SDL_Rect area, display_news& display);

    void need_whole_frame() { window_needs_frame_ = true; }
    bool needs_whole_frame() const { return window_needs_frame_; }
    // The renderer that showed the window's image lost it.
    void forget_picture() { screen_picture_forget(*picture_); }

    // What the window shows and how: for pictures of parts of it drawn
    // elsewhere (the blink phases the X server shows).
    SDL_Window* window() const { return window_; }
    SDL_Surface* surface() const { return surface_; }
    const viewport& place() const { return place_; }
    const picture_scaling& scaling() const { return scaling_; }
    const uint32_t* colours() const { return surface_colours_; }
    picture_size size() const { return uploaded_size_; }
    const screen_picture& picture() const { return *picture_; }
    // The text screen on show has blinking characters or a cursor.
    bool shows_blinking(const pc_model& model) const {
        return model.mode == video_mode::text && (picture_->text_blinks || picture_->cursor_shown);
    }

private:
    // Areas of the window's image a frame sends, in window pixels.
    static constexpr int max_changes = 8;
    struct sent_areas {
        SDL_Rect areas[max_changes] = {};
        int count = 0;
        int pixels = 0;
    };

    void upload_picture(const pc_model& model, blink_phase phase);
    bool fetch_surface();
    bool take_image(bool& x_areas_usable);
    void clear_image();
    void draw_image(sent_areas& sent);
    void send_frame(const sent_areas& sent, bool x_areas_usable, display_news& display);

    SDL_Window* window_ = nullptr;
    // SDL's image of the window: a frame writes the changed areas into it
    // (or into the shared image that stands in for it), scaled, and sends
    // the server those areas alone. Fetched again after the window changes
    // size.
    SDL_Surface* surface_ = nullptr;
    // Where a frame draws: the surface's pixels, or the shared image of
    // our own that stands in for them (the same size and pixel layout).
    window_image image_;
    bool drew_shared_ = false;
    viewport place_{0, 0, 0, 0};
    picture_size sampled_size_{0, 0};  // the picture size scaling_ is for
    picture_scaling scaling_;
    uint32_t surface_colours_[16] = {};

    // The window's image has had a picture, of this size.
    bool uploaded_once_ = false;
    picture_size uploaded_size_{screen_width, screen_height};
    // Areas of the picture to send with the next frame, in picture pixels.
    SDL_Rect changes_[max_changes] = {};
    int change_count_ = 0;
    // The whole window must be drawn again: resized, exposed, toggled, or
    // a new kind of picture.
    bool window_needs_frame_ = true;
    int64_t last_frame_ms_ = -frame_interval_ms;

    // The picture as the window has it, and what it still lacks. On the
    // heap: as a member it would make the program file 600 KB larger.
    std::unique_ptr<screen_picture> picture_ = std::make_unique<screen_picture>();

    // Areas sent from the window's image through the X server's own path.
    x_areas x_areas_;
};
