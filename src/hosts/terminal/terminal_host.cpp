// The terminal front end: the console is /dev/tty in raw mode; text mode is
// drawn on the terminal's normal screen, graphics on its alternate screen.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "hosts/front_door.h"
#include "hosts/front_ends.h"
#include "hosts/posix/boot_clock.h"
#include "hosts/posix/write_all.h"
#include "hosts/speaker/speaker_audio.h"
#include "hosts/terminal/graphics_choice.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/lines_view.h"
#include "hosts/terminal/picture_output.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/size_notice.h"
#include "hosts/terminal/start_queries.h"
#include "hosts/terminal/terminal_device.h"
#include "hosts/terminal/text_view.h"
#include "hosts/terminal/texts_over_picture.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/record_check.h"
#include "platform/front_ends/screen_changes.h"
#include "platform/front_ends/screen_render.h"
#include "platform/front_ends/screen_texts.h"
#include "reader/announcer.h"

namespace terminal {

namespace {

// Asked again on leaving graphics and after a stop (at start it is asked
// with the rest, start_queries.h).
constexpr int64_t position_answer_wait_ms = 300;
constexpr size_t read_chunk = 256;
constexpr size_t most_read_at_once = 1 << 20;
// Attributes off, cursor shown, cursor keys and keypad back to normal.
constexpr const char* plain_modes = "\x1b[0m\x1b[?25h\x1b[?1l\x1b>";
constexpr const char* enter_alternate = "\x1b[?1049h\x1b[?25l";
constexpr const char* leave_alternate = "\x1b[?1049l";
constexpr int largest_cell_pixels = 128;
constexpr int64_t least_redraw_gap_ms = 100;

// Whether standard output is the controlling terminal, the one /dev/tty
// opens (fstat of that descriptor names /dev/tty itself, not the device).
bool stdout_is_console() { return isatty(STDOUT_FILENO) && tcgetpgrp(STDOUT_FILENO) >= 0; }

// What to ask about pictures: only where the terminal is that of standard
// input and output and nothing forces the kind (the lines show no picture).
graphics_query graphics_question(bool lines) {
    if (lines || forces_kind(std::getenv("KALVENDROME_GRAPHICS"))) return graphics_query::none;
    return query_for(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO), std::getenv("TERM"),
                     std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr);
}

// written: the characters of the line it wrote on the terminal, if any.
picture_choice choose_picture(bool lines, graphics_query query, const graphics_answers& answers, int& written) {
    written = 0;
    const char* forced = std::getenv("KALVENDROME_GRAPHICS");
    picture_choice choice = decide_picture(graphics_of_environment(), forced, query, answers);
    if (const char* verbose = std::getenv("KALVENDROME_VERBOSE");
        verbose != nullptr && std::strcmp(verbose, "1") == 0) {
        // The terminal is raw already: a new line there needs its return.
        const std::string how =
            lines ? std::string("plain lines, no picture: ") +
                        (forced != nullptr && *forced != '\0' ? "KALVENDROME_GRAPHICS=lines" : "--announce") +
                        " asks for them"
                  : describe_choice(choice);
        const std::string line = "kalvendrome: the terminal draws with " + how;
        const bool on_terminal = isatty(STDERR_FILENO);
        const std::string bytes = line + (on_terminal ? "\r\n" : "\n");
        write_all(STDERR_FILENO, bytes.data(), bytes.size());
        if (on_terminal && tcgetpgrp(STDERR_FILENO) >= 0) written = static_cast<int>(line.size());
    }
    return choice;
}

class terminal_host final : public host {
public:
    // decoder: the one that read the answers, which may yet come; typed:
    // the keys typed while the terminal was asked.
    terminal_host(int fd, picture_choice choice, const key_decoder& decoder, const std::vector<decoded_key>& typed)
        : fd_(fd), choice_(std::move(choice)), writer_(out_, colour_depth::sixteen), decoder_(decoder) {
        stdout_is_terminal_ = stdout_is_console();
        if (choice_.kind == picture_kind::symbols || choice_.kind == picture_kind::texts)
            picture_ = make_symbol_picture(choice_.depth);
        else
            picture_ = make_pixel_picture(choice_.kind, choice_.depth);
        changes_.resize(screen_height);
        read_size();
        for (const decoded_key& key : typed) deliver(key);
    }

    // Finds where the program's text screen starts: the line the cursor was
    // on when asked (1-based; -1 for no answer), or the next one when the
    // shell left something on it; below the line written since (written
    // characters), if any.
    void start(int position_row, int position_column, int written) {
        set_restore_sequence(plain_modes);
        if (lines_) return;  // lines go on from wherever the shell left off
        if (position_row >= 0 && written > 0) {
            anchor_at(row_after_line(position_row, position_column, written, size_.rows, size_.columns) - 1, 1);
        } else if (position_row >= 0) {
            anchor_at(position_row - 1, position_column);
        } else {
            // No answer: start on a fresh line at the bottom.
            out_ += "\x1b[999;1H\n";
            text_.begin(size_.rows - 1, size_.rows, size_.columns);
        }
        writer_.forget();
        if (too_small_for_a_screen(size_.columns, size_.rows)) show_size_notice();
        flush();
        update_restore_sequence();
    }

    int64_t monotonic_ms() override { return boot_clock_ms(); }

    void wait_until(int64_t deadline_ms, bool until_key) override {
        deliver_early_keys();
        for (;;) {
            take_signal_news();
            // Once input has ended every wait ends too, so a lost terminal
            // ends the program at once through its own paths.
            if (pc().input_ended || (until_key && key_waiting())) return;
            const int64_t now_ms = boot_clock_ms();
            decoded_keys keys;
            decoder_.take_time(now_ms, keys);
            deliver(keys);
            if (pc().input_ended || (until_key && key_waiting())) return;
            if (now_ms >= deadline_ms) return;
            int64_t wake_ms = std::min(deadline_ms, decoder_.deadline_ms());
            if (resume_waits_ || resize_waits_) wake_ms = std::min(wake_ms, last_redraw_ms_ + least_redraw_gap_ms);
            const int timeout_ms = static_cast<int>(std::clamp<int64_t>(wake_ms - now_ms, 0, 60 * 60 * 1000));
            pollfd watched[2] = {{input_gone_ ? -1 : fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
            const int ready = poll(watched, 2, timeout_ms);
            if (ready > 0 && (watched[0].revents & POLLIN) != 0) read_input(true);
        }
    }

    void present(const pc_model& model) override {
        // The lines need nothing: every line stays as it was written.
        if (!lines_) draw(model);
        flush();
    }

    // The lines instead of the picture and the text screen.
    void use_lines() { lines_ = std::make_unique<lines_view>(); }

    void announce(const char* text) override {
        if (!lines_) return;
        lines_->say(text, out_);
        flush();
    }

    void speaker(bool on, uint16_t frequency_hz) override { speaker_audio_set(on, frequency_hz); }

    void write_stdout(const char* text, size_t length) override {
        // On the terminal, the console model shows it; elsewhere it is only
        // the file's or the pipe's, as on a PC whose output is redirected.
        if (!stdout_is_terminal_) write_all(STDOUT_FILENO, text, length);
    }

    bool stdout_on_screen() override { return stdout_is_terminal_ && !lines_; }

    void mode_changed(video_mode mode, uint8_t) override {
        if (lines_) return;
        switch_mode(pc(), mode);
        flush();
    }

    void signals_end_the_game() override { terminal::signals_end_the_game(); }
    int ending_signal() override { return game_ending_signal_number(); }

    [[noreturn]] void end_program(int exit_code) override {
        // What the program last said (a report) stays on the screen, as
        // much of it as fits.
        if (size_notice_shown_) leave_size_notice();
        if (lines_)
            lines_->finish(out_);
        else
            draw(pc());
        flush();
        speaker_audio_close();
        restore_terminal();
        // Below what stays on the screen, where the player reads it.
        if (const char* notice = record_file_notice()) std::fprintf(stderr, "kalvendrome: %s\n", notice);
        // The game ended as Esc would, its report printed; the status is
        // still the signal's, as everywhere a signal ends the program.
        end_by_game_ending_signal();
        std::exit(exit_code);
    }

private:
    // A cell of more pixels than any font has is a terminal that
    // misreports its size: the usual 8x16 is taken instead.
    void read_size() {
        int width_pixels = 0, height_pixels = 0;
        terminal_dimensions(size_.columns, size_.rows, width_pixels, height_pixels);
        size_.cell_width = 8;
        size_.cell_height = 16;
        if (width_pixels > 0 && height_pixels > 0) {
            const int cell_width = std::max(1, width_pixels / size_.columns);
            const int cell_height = std::max(1, height_pixels / size_.rows);
            if (cell_width <= largest_cell_pixels && cell_height <= largest_cell_pixels) {
                size_.cell_width = cell_width;
                size_.cell_height = cell_height;
            }
        }
    }

    void deliver(const decoded_keys& keys) {
        for (int index = 0; index < keys.count; ++index) deliver(keys.keys[index]);
    }

    void deliver(const decoded_key& key) {
        switch (key.type) {
        case decoded_key::kind::position_report:
            position_row_ = key.row;
            position_column_ = key.column;
            return;
        case decoded_key::kind::device_attributes:
        case decoded_key::kind::graphics_answer: return;  // late: the choice is made
        default: break;
        }
        if (!program_started_) {
            // More than the key queue holds would be dropped there, and so
            // would a character the PC has no code for.
            const bool has_code = key.type != decoded_key::kind::character || pc_code_for_typed(key.character) >= 0;
            if (has_code && early_keys_.size() < key_queue::capacity) early_keys_.push_back(key);
        } else if (key.type == decoded_key::kind::key) {
            push_pc_key(key.key, key.modifiers);
        } else {
            push_typed_character(key.character);
        }
    }

    // Keys typed before the program started count once it has.
    void deliver_early_keys() {
        if (program_started_) return;
        program_started_ = true;
        decoded_keys keys;
        for (const decoded_key& key : early_keys_) {
            keys.add(key);
            if (keys.count == decoded_keys::capacity) {
                deliver(keys);
                keys.count = 0;
            }
        }
        deliver(keys);
        early_keys_.clear();
        if (input_gone_) end_input();
    }

    // Takes everything the terminal has for us now: a paste arrives at once,
    // as if typed in an instant, and the keys the queue has no room for
    // are dropped now, as the PC's keyboard buffer dropped them.
    void read_input(bool end_when_gone) {
        for (size_t taken = 0; taken < most_read_at_once;) {
            uint8_t bytes[read_chunk];
            const ssize_t got = read(fd_, bytes, sizeof bytes);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (got <= 0) {
                // The terminal is gone without a hang-up: the end of input.
                input_gone_ = true;
                if (end_when_gone) end_input();
                return;
            }
            const int64_t now_ms = boot_clock_ms();
            for (ssize_t index = 0; index < got; ++index) {
                decoded_keys keys;
                decoder_.take_byte(bytes[index], now_ms, keys);
                deliver(keys);
            }
            taken += static_cast<size_t>(got);
            pollfd more{fd_, POLLIN, 0};
            if (poll(&more, 1, 0) <= 0 || (more.revents & POLLIN) == 0) return;
        }
    }

    bool ask_cursor_position(int& row, int& column) {
        position_row_ = position_column_ = -1;
        decoder_.expect_position_report();
        write_terminal(position_query);
        const int64_t asked_ms = boot_clock_ms();
        decoder_.await_answers(decoded_key::kind::position_report, asked_ms + late_answers_watch_ms);
        const int64_t give_up_ms = asked_ms + position_answer_wait_ms;
        while (position_row_ < 0 && !input_gone_) {
            const int64_t left_ms = give_up_ms - boot_clock_ms();
            if (left_ms <= 0) break;
            pollfd watched{fd_, POLLIN, 0};
            if (poll(&watched, 1, static_cast<int>(left_ms)) > 0) read_input(program_started_);
        }
        if (position_row_ < 0) return false;
        row = position_row_ - 1;
        column = position_column_;
        return true;
    }

    // The text screen starts on the cursor's row (0-based), or below it
    // when something stands left of the cursor (column is 1-based).
    void anchor_at(int row, int column) {
        int anchor = column > 1 ? row + 1 : row;
        if (anchor > size_.rows - 1) {
            out_ += "\x1b[" + std::to_string(size_.rows) + ";1H\n";
            anchor = size_.rows - 1;
        }
        text_.begin(std::max(anchor, 0), size_.rows, size_.columns);
    }

    void switch_mode(const pc_model& model, video_mode mode) {
        if (mode == shown_mode_) return;
        if (size_notice_shown_) {
            // Drawn afresh once the terminal is large enough; text mode
            // back from graphics then goes on where the terminal puts the
            // cursor back.
            if (mode == video_mode::text) {
                text_on_alternate_ = false;
                anchor_unknown_ = true;
            }
            shown_mode_ = mode;
            shown_version_ = 0;
            update_restore_sequence();
            return;
        }
        if (mode == video_mode::graphics) {
            if (!on_alternate_) {
                // What the text screen shows stays on the normal screen, with
                // the cursor parked below it for when graphics end.
                text_.update(model, writer_);
                enter_alternate_screen(text_.park(writer_));
            }
            writer_.forget();
            begin_picture();
        } else {
            // The start-up text screen is back: the normal screen as the
            // shell left it, the program's text going on below.
            leave_alternate_screen();
            text_on_alternate_ = false;
            writer_.set_depth(colour_depth::sixteen);
            flush();
            anchor_at_cursor();
        }
        shown_mode_ = mode;
        shown_version_ = 0;
        update_restore_sequence();
    }

    // The terminal puts the cursor back where it was parked, moved with the
    // lines if the terminal changed size meanwhile; the text screen starts
    // there.
    void anchor_at_cursor() {
        int row = -1, column = -1;
        if (ask_cursor_position(row, column)) {
            anchor_at(row, column);
        } else {
            text_.begin(std::min(normal_rows_, size_.rows - 1), size_.rows, size_.columns);
            writer_.cursor_now_at(normal_rows_, 0);
        }
    }

    // The rows of the normal screen above the cursor, which the shell uses.
    int rows_in_use() {
        flush();
        int row = -1, column = -1;
        if (!ask_cursor_position(row, column)) return 0;
        return column > 1 ? row + 1 : row;
    }

    // The picture and, once the program cleared it, the text screen are on
    // the alternate screen: the normal screen keeps what the shell showed,
    // for the end. normal_rows (the rows of it in use, the cursor parked
    // below them) are pushed into the scrollback where the terminal has no
    // alternate screen (GNU screen by default), as the program's clear did
    // before; on the alternate screen that changes nothing.
    void enter_alternate_screen(int normal_rows) {
        if (on_alternate_) return;
        out_ += enter_alternate;
        on_alternate_ = true;
        normal_rows_ = std::clamp(normal_rows, 0, size_.rows);
        writer_.forget();
        scroll_away(normal_rows_);
    }

    // Back to the normal screen as it was; where the terminal has no
    // alternate screen, every row the program drew is cleared in the
    // terminal's own colours and the cursor waits at the top.
    void leave_alternate_screen() {
        if (!on_alternate_) return;
        writer_.set_pen(default_pen);
        append_leaving(out_);
        on_alternate_ = false;
        writer_.forget();
    }

    // The bytes of leave_alternate_screen(), the pen already the default.
    void append_leaving(std::string& out) const {
        for (int row = 0; row < size_.rows; ++row) out += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[2K";
        out += "\x1b[H";
        out += leave_alternate;
    }

    void draw(const pc_model& model) {
        if (model.mode != shown_mode_) switch_mode(model, model.mode);
        if (size_notice_shown_) return;
        if (model.screen_version == shown_version_) return;
        if (model.mode == video_mode::text) {
            if (shown_texts().console_clears != console_clears_) {
                console_clears_ = shown_texts().console_clears;
                clear_for_text();
            }
            text_.update(model, writer_);
            update_restore_sequence();
        } else {
            const uint8_t paper = static_cast<uint8_t>(model.background_colour & 0x0F);
            update_frame(model, paper);
            if (texts_shown_) {
                texts_.update(frame_->colours, changes_.data(), paper);
                picture_->update(frame_->colours, changes_.data(), paper, writer_, &texts_.overlay());
            } else {
                picture_->update(frame_->colours, changes_.data(), paper, writer_, nullptr);
            }
        }
        shown_version_ = model.screen_version;
    }

    // The shown colour numbers of the graphics screen (without the texts'
    // strokes when they go as text), and which pixels of each row changed
    // since the last update: a clock changes a few rows a second, and only
    // those are looked at again.
    void update_frame(const pc_model& model, uint8_t paper) {
        if (texts_shown_) {
            texts_.prepare(*frame_, paper);
            const screen_row_filter filter = texts_.filter();
            screen_picture_update(*frame_, model, true, false, &filter);
        } else {
            screen_picture_update(*frame_, model, true, false);
        }
        for (int y = 0; y < screen_height; ++y) {
            const screen_span& span = frame_->rows[y];
            changes_[static_cast<size_t>(y)] =
                span.empty() ? row_span{0, 0} : row_span{span.first, static_cast<int16_t>(span.last + 1)};
        }
        screen_picture_sent(*frame_);
    }

    // Redraws after a continue or a resize, at most one each
    // least_redraw_gap_ms: a storm of signals must not starve the keys.
    void take_signal_news() {
        drain_signal_wakes();
        // A signal in a game: reads give Esc from now on, and the program
        // ends the game through its own paths.
        if (game_ending_signal_number() != 0 && !pc().input_ended) end_input();
        resume_waits_ = take_resumed() || resume_waits_;
        resize_waits_ = take_resized() || resize_waits_;
        if (!resume_waits_ && !resize_waits_) return;
        const int64_t now_ms = boot_clock_ms();
        if (now_ms < last_redraw_ms_ + least_redraw_gap_ms) return;
        last_redraw_ms_ = now_ms;
        const bool resumed = std::exchange(resume_waits_, false);
        resize_waits_ = false;
        // The lines need no redraw after a resize or a continue.
        if (lines_) return;
        read_size();
        const pc_model& model = pc();
        writer_.forget();
        if (resumed) on_alternate_ = false;
        if (too_small_for_a_screen(size_.columns, size_.rows)) {
            show_size_notice();
            flush();
            update_restore_sequence();
            return;
        }
        // Large enough again, back after a stop (which left the alternate
        // screen), or at a new size: the screen is drawn afresh below.
        size_notice_shown_ = false;
        if (shown_mode_ == video_mode::graphics) {
            if (!on_alternate_) enter_alternate_screen(rows_in_use());
            begin_picture();
        } else {
            show_text_again(resumed);
        }
        shown_version_ = 0;
        draw(model);
        flush();
    }

    // One line on the alternate screen in place of the screen; the program
    // goes on underneath. (Again after a stop, which left that screen.)
    void show_size_notice() {
        size_notice_shown_ = true;
        if (!on_alternate_)
            enter_alternate_screen(shown_mode_ == video_mode::text && !text_on_alternate_ ? text_.park(writer_) : 0);
        writer_.set_pen(default_pen);
        out_ += "\x1b[2J\x1b[1;1H" + size_notice(size_.columns, size_.rows);
        writer_.forget();
    }

    // Back to the screen however small, at the end: the picture is begun
    // again, the text screen drawn where it stands.
    void leave_size_notice() {
        size_notice_shown_ = false;
        if (shown_mode_ == video_mode::graphics)
            begin_picture();
        else
            show_text_again(false);
        shown_version_ = 0;
        update_restore_sequence();
    }

    // The text screen drawn afresh at the terminal's size, after the notice,
    // a stop or a resize: on the alternate screen where it stands there (a
    // clear while the notice showed puts it there too), else where it stood
    // on the normal one, on a cleared screen, or below the shell's lines
    // when it came back from graphics meanwhile.
    void show_text_again(bool resumed) {
        if (!text_on_alternate_ && on_alternate_ && shown_texts().console_clears != console_clears_) {
            console_clears_ = shown_texts().console_clears;
            text_on_alternate_ = true;
            anchor_unknown_ = false;
            text_.begin(0, size_.rows, size_.columns);
        }
        if (text_on_alternate_) {
            if (!on_alternate_) enter_alternate_screen(resumed ? rows_in_use() : 0);
            text_.resize(size_.rows, size_.columns);
            erase_screen();
            return;
        }
        leave_alternate_screen();
        writer_.set_depth(colour_depth::sixteen);
        if (std::exchange(anchor_unknown_, false)) {
            flush();
            anchor_at_cursor();
            return;
        }
        // Back after a stop (the terminal may have moved the lines about):
        // the text screen goes where it stood, on a cleared screen.
        if (resumed) {
            flush();
            int row = -1, column = -1;
            if (ask_cursor_position(row, column)) scroll_away(row + 1);
        }
        text_.resize(size_.rows, size_.columns);
        erase_screen();
    }

    // The program cleared its text screen: what the shell showed stays on
    // the normal screen, and the text screen starts at the top of the
    // alternate one.
    void clear_for_text() {
        if (text_on_alternate_) {
            scroll_away(text_.row_below());
        } else {
            enter_alternate_screen(text_.park(writer_));
            text_on_alternate_ = true;
        }
        text_.begin(0, size_.rows, size_.columns);
        writer_.move_to(0, 0);
    }

    // Pushes the first lines of the screen into the scrollback.
    void scroll_away(int lines) {
        lines = std::clamp(lines, 0, size_.rows);
        if (lines == 0) return;
        writer_.set_pen(default_pen);
        out_ += "\x1b[" + std::to_string(size_.rows) + ";1H" + std::string(static_cast<size_t>(lines), '\n');
        writer_.forget();
    }

    // Blanks every row (line by line: a whole-screen clear would copy the
    // screen into the scrollback in some terminals).
    void erase_screen() {
        writer_.set_pen(default_pen);
        for (int row = 0; row < size_.rows; ++row) out_ += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[2K";
        writer_.forget();
    }

    // A fresh picture at the terminal's size: the texts go as text where
    // the cells are too few to show them as pixels.
    void begin_picture() {
        picture_->begin(size_, writer_);
        screen_picture_forget(*frame_);
        texts_shown_ = choice_.kind == picture_kind::texts && !symbols_show_texts(picture_->box());
        if (texts_shown_) texts_.begin(picture_->box(), size_.columns, size_.rows);
    }

    void update_restore_sequence() {
        std::string sequence = plain_modes;
        if (shown_mode_ == video_mode::text && text_on_alternate_) {
            // What the text screen shows stays, on the normal screen, the
            // shell's lines pushed up as the program's clear did before.
            if (on_alternate_) sequence += leave_alternate;
            sequence += "\x1b[" + std::to_string(size_.rows) + ";1H" + std::string(size_t(normal_rows_), '\n');
            screen_writer copy(sequence, colour_depth::sixteen);
            text_.repaint(pc(), copy);
            text_.park_sequence(sequence);
            if (sequence.size() <= restore_sequence_capacity) {
                set_restore_sequence(sequence);
                return;
            }
            // Too much to keep: the normal screen as it was instead.
            sequence = plain_modes;
        }
        if (on_alternate_) append_leaving(sequence);
        if (shown_mode_ == video_mode::text && !text_on_alternate_ && !anchor_unknown_) text_.park_sequence(sequence);
        set_restore_sequence(sequence);
    }

    void flush() {
        write_terminal(out_);
        out_.clear();
    }

    int fd_;
    picture_choice choice_;
    std::string out_;
    screen_writer writer_;
    key_decoder decoder_;
    text_view text_;
    std::unique_ptr<picture_output> picture_;
    texts_over_picture texts_;
    std::unique_ptr<lines_view> lines_;
    bool texts_shown_ = false;
    uint32_t console_clears_ = 0;
    bool resume_waits_ = false;  // a continue or a resize not yet redrawn
    bool resize_waits_ = false;
    int64_t last_redraw_ms_ = INT64_MIN / 2;
    std::unique_ptr<screen_picture> frame_ = std::make_unique<screen_picture>();
    std::vector<row_span> changes_;  // of the frame's rows at its last update
    terminal_size size_{80, 24, 8, 16};
    video_mode shown_mode_ = video_mode::text;
    uint32_t shown_version_ = 0;
    bool on_alternate_ = false;
    bool text_on_alternate_ = false;  // the text screen, since the program cleared it
    int normal_rows_ = 0;             // of the normal screen, in use when the alternate one came
    bool anchor_unknown_ = false;     // text mode came back while the notice showed
    bool stdout_is_terminal_ = false;
    bool input_gone_ = false;
    bool program_started_ = false;
    std::vector<decoded_key> early_keys_;
    int position_row_ = -1;
    int position_column_ = -1;
    bool size_notice_shown_ = false;  // the terminal is too small
};

}  // namespace

}  // namespace terminal

host* start_terminal_host(std::string& why_not) {
    if (!isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO)) {
        why_not = "standard input and output are not a terminal";
        return nullptr;
    }
    int fd = -1;
    if (!terminal::open_terminal_device(fd, why_not)) return nullptr;
    // Sound first: the handlers below are then the last word on signals.
    speaker_audio_open();
    terminal::install_signal_handlers();
    terminal::enter_raw_mode();
    const bool lines = terminal::lines_chosen(std::getenv("KALVENDROME_GRAPHICS"), announcements_enabled());
    // Everything at once, and one wait: the pictures, and where the text
    // screen begins (the lines go on wherever the shell left off).
    const terminal::graphics_query query = terminal::graphics_question(lines);
    terminal::key_decoder decoder;
    terminal::terminal_answers answers;
    terminal::ask_terminal(fd, terminal::start_queries_for(query, !lines), decoder, answers);
    int written = 0;
    const terminal::picture_choice choice = terminal::choose_picture(lines, query, answers.graphics, written);
    static terminal::terminal_host* the_host = nullptr;
    the_host = new terminal::terminal_host(fd, choice, decoder, answers.typed);
    if (lines) {
        switch_on_announcements();
        the_host->use_lines();
    }
    the_host->start(answers.position_row, answers.position_column, written);
    return the_host;
}
