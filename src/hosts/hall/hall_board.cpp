#include "hosts/hall/hall_board.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "clock/timed_turn.h"
#include "hosts/hall/board_link.h"
#include "hosts/hall/board_messages.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/record_listen.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/front_ends/screen_watch.h"
#include "reader/play_screen.h"

namespace {

// A running clock's state goes out at least this often; every other
// change at once.
constexpr int64_t running_state_every_ms = 10 * 1000;
// At the end, how long the board waits for the broker to take the rest.
constexpr int finish_wait_ms = 3000;

struct hall_board {
    board_link link;
    board_link_settings settings;
    board_identity who;
    game_settings game_rules;
    char header[record_line_size] = "";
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

hall_board* board = nullptr;

int64_t calendar_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void say(const std::string& text) { std::fprintf(stderr, "kalvendrome: %s\n", text.c_str()); }

void publish_state() {
    board->link.set_state(state_message(board->who, board->game_rules, board->view, board->game,
                                        current_host().monotonic_ms(), calendar_ms()));
    board->published = board->view;
    board->published_any = true;
    board->published_ms = current_host().monotonic_ms();
}

void look(bool) {
    const pc_model& model = pc();
    const screen_texts& texts = shown_texts();
    if (board->looked && texts.version == board->texts_version && model.mode == board->mode) return;
    board->looked = true;
    board->texts_version = texts.version;
    board->mode = model.mode;
    const board_view now = view_of(read_play_screen(model, texts), board->game_rules.word_game);
    if (now.phase == board_phase::play) {
        if (board->game.empty()) board->game = game_start_text(calendar_ms());
        board->view = now;
    } else if (!board->game.empty()) {
        // Play has begun, and its screen is gone (the report, the end): the
        // board shows the game's last state.
        board->view.phase = board_phase::ended;
        board->view.running = false;
    } else {
        board->view = now;
    }
    const bool due =
        !board->published_any || differs_beyond_running_time(board->published, board->view) ||
        (board->view.running && current_host().monotonic_ms() - board->published_ms >= running_state_every_ms);
    if (due) publish_state();
}

const screen_watcher hall_watcher = {look, nullptr, nullptr, nullptr};

void record_line(const char* text) {
    // The header a record file begins with names the columns, which the
    // board knows already.
    if (std::strcmp(text, board->header) == 0) return;
    if (board->game.empty()) board->game = game_start_text(calendar_ms());
    board->link.send_turn(turn_message(board->who, board->game, ++board->sequence, board->header, text));
}

void program_ends(int exit_code) {
    board->view.phase = board_phase::ended;
    board->view.running = false;
    board->view.exit_code = exit_code;
    publish_state();
    const size_t left = board->link.finish(finish_wait_ms);
    if (left > 0)
        say(std::to_string(left) + (left == 1 ? " turn" : " turns") + " the hall has not taken yet: kept in '" +
            board->settings.queue_path + "', sent by the next start of board " + std::to_string(board->who.board) +
            " of hall " + board->who.hall);
    remove_screen_watcher(&hall_watcher);
    install_record_listener(nullptr);
}

const record_listener hall_listener = {record_line, program_ends};

// $XDG_STATE_HOME/kalvendrome/hall, or ~/.local/state/kalvendrome/hall.
bool make_queue_folder(std::string& folder, char* message, size_t message_size) {
    const char* state_home = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state_home != nullptr && state_home[0] == '/') {
        folder = state_home;
    } else if (home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/state";
    } else {
        std::snprintf(message, message_size, "--hall needs HOME or XDG_STATE_HOME for the board's queue of turns");
        return false;
    }
    for (const char* part : {"/kalvendrome", "/hall"}) {
        folder += part;
        for (size_t slash = 1; slash <= folder.size(); ++slash) {
            if (slash != folder.size() && folder[slash] != '/') continue;
            const std::string prefix = folder.substr(0, slash);
            if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
                std::snprintf(message, message_size, "cannot make the folder '%s' for the hall's queue: %s",
                              prefix.c_str(), std::strerror(errno));
                return false;
            }
        }
    }
    return true;
}

std::string random_hex() {
    std::random_device device;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
    return text;
}

}  // namespace

bool hall_board_built() { return true; }

bool prepare_hall_board(const hall_options& hall, const program_options& program, int& exit_code, char* message,
                        size_t message_size) {
    auto* prepared = new hall_board;
    board_link_settings& settings = prepared->settings;
    settings.address = hall.address;
    settings.user = hall.user;
    if (!settings.user.empty()) {
        const char* password = std::getenv(hall_password_variable);
        if (password != nullptr) settings.password = password;
    }
    settings.keepalive_seconds = hall.keepalive_seconds;
    settings.topic = std::string("kalvendrome/") + hall.address.hall + "/board/" + std::to_string(hall.board);
    const std::string run_id = random_hex();
    settings.client_id =
        std::string("kalvendrome-") + hall.address.hall + "-" + std::to_string(hall.board) + "-" + run_id;
    settings.say = say;

    std::string folder;
    if (!make_queue_folder(folder, message, message_size)) {
        exit_code = exit_hall_queue;
        delete prepared;
        return false;
    }
    settings.queue_path = folder + "/" + hall.address.hall + "-board-" + std::to_string(hall.board) + ".queue";

    prepared->who.hall = hall.address.hall;
    prepared->who.board = hall.board;
    prepared->who.names[0] = hall.names[0];
    prepared->who.names[1] = hall.names[1];
    char host_name[64] = "";
    gethostname(host_name, sizeof host_name - 1);
    prepared->who.source = std::string(host_name) + ":" + std::to_string(getpid()) + ":" + run_id;
    prepared->game_rules = settings_of(program);
    format_record_header(prepared->header, sizeof prepared->header);

    std::string why_not;
    if (!prepared->link.open(settings, why_not)) {
        std::snprintf(message, message_size, "--hall: %s", why_not.c_str());
        exit_code = why_not.find("libmosquitto") != std::string::npos ? exit_hall_unavailable : exit_hall_queue;
        delete prepared;
        return false;
    }
    board = prepared;
    return true;
}

void begin_hall_board() {
    if (board == nullptr) return;
    add_screen_watcher(&hall_watcher);
    install_record_listener(&hall_listener);
    board->link.begin();
}
