/*
 * Follows the screen and the record through callbacks and hands finished messages to the outlet.
 * The callbacks share one report, made by begin_board_report before it registers them: look
 * publishes the state when it is due, record_line numbers and sends turns, and program_ends sends
 * the last state and unhooks both.
 */
#include "hosts/hall/board_report.h"

#include <chrono>
#include <cstring>

#include "clock/timed_turn.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/record_listen.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/front_ends/screen_watch.h"
#include "reader/play_screen.h"

namespace {

// A running clock's state goes out at least this often; every other
// change at once.
constexpr int64_t running_state_every_ms = 10 * 1000;

struct board_report {
    board_outlet outlet{};
    board_identity who;
    game_settings game_rules;
    char header[record_line_size] = "";
    // Set once, by look or record_line, whichever comes first, so states and turns carry the same
    // start.
    std::string game;  // the game's start, once play began
    int64_t sequence = 0;
    bool looked = false;
    uint32_t texts_version = 0;
    video_mode mode = video_mode::text;
    board_view view{};
    board_view published{};
    bool published_any = false;
    int64_t published_ms = 0;
};

// Null until begin_board_report; the callbacks use it without a test.
board_report* report = nullptr;

int64_t calendar_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void publish_state() {
    report->outlet.state(state_message(report->who, report->game_rules, report->view, report->game,
                                       current_host().monotonic_ms(), calendar_ms()));
    // Kept for look, which compares the next view and the time passed with them.
    report->published = report->view;
    report->published_any = true;
    report->published_ms = current_host().monotonic_ms();
}

void look(bool) {
    const pc_model& model = pc();
    const screen_texts& texts = shown_texts();
    // An unchanged screen ends the look here, so the ten-second rule below is tested only when the
    // texts or the mode have changed.
    if (report->looked && texts.version == report->texts_version && model.mode == report->mode) return;
    report->looked = true;
    report->texts_version = texts.version;
    report->mode = model.mode;
    const board_view now = view_of(read_play_screen(model, texts), report->game_rules.word_game);
    if (now.phase == board_phase::play) {
        if (report->game.empty()) report->game = game_start_text(calendar_ms());
        report->view = now;
    } else if (!report->game.empty()) {
        // Play has begun, and its screen is gone (the report, the end): the
        // board shows the game's last state.
        report->view.phase = board_phase::ended;
        // The clocks and the move stay as last seen. If a play screen comes back, the branch above
        // replaces the whole view and the phase is play again.
        report->view.running = false;
    } else {
        report->view = now;
    }
    // Published at 5000 ms, a running clock is due again from 15000 ms even if nothing else
    // changed; a paused one waits for a difference.
    const bool due =
        !report->published_any || differs_beyond_running_time(report->published, report->view) ||
        (report->view.running && current_host().monotonic_ms() - report->published_ms >= running_state_every_ms);
    if (due) publish_state();
}

const screen_watcher report_watcher = {look, nullptr, nullptr, nullptr};

void record_line(const char* text) {
    // The header a record file begins with names the columns, which the
    // board knows already.
    if (std::strcmp(text, report->header) == 0) return;
    // A line may arrive before look has seen the play screen, so the start may have to be set
    // here.
    if (report->game.empty()) report->game = game_start_text(calendar_ms());
    report->outlet.turn(turn_message(report->who, report->game, ++report->sequence, report->header, text));
}

// The state goes out without asking whether it is due, and before the outlet hears of the end, as
// board_outlet promises.
void program_ends(int exit_code) {
    report->view.phase = board_phase::ended;
    report->view.running = false;
    report->view.exit_code = exit_code;
    publish_state();
    remove_screen_watcher(&report_watcher);
    install_record_listener(nullptr);
    report->outlet.program_ends();
}

const record_listener report_listener = {record_line, program_ends};

}  // namespace

void begin_board_report(const board_identity& who, const game_settings& rules, const board_outlet& outlet) {
    delete report;
    report = new board_report;
    report->outlet = outlet;
    report->who = who;
    report->game_rules = rules;
    // Must be ready before the listener is installed, since record_line compares each line with
    // it.
    format_record_header(report->header, sizeof report->header);
    add_screen_watcher(&report_watcher);
    install_record_listener(&report_listener);
}
