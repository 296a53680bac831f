// Many boards of one hall in one process, publishing through the board's
// own link (the code a kalvendrome --hall board runs), each with a turn
// every few seconds and the state that goes with it. Writes, for every
// turn, when it was handed to its link: board,game,sequence,published_ms.
// Usage: hall_boards URL BOARDS SECONDS TURN_EVERY_S OUT.csv [FIRST_BOARD]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/hall/board_link.h"
#include "hosts/hall/board_messages.h"

namespace {

// Drives a set of simulated boards from a single thread in main: each is opened with its own link,
// then a loop passes the turns that have fallen due, sleeps until the nearest next one, and at the
// end finishes the links and adds up what they report as left. Turn schedule, game text and the
// published times in the record all come from this one system clock, so a record can be set
// against times taken elsewhere on the same clock.
int64_t calendar_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The columns of the line that pass_turn builds; the two must keep the same order and number of
// fields.
const char header[] = "move,player,seconds_used,seconds_left,overtime_seconds,seconds_added,penalty_added";

// Held through unique_ptr in main, so a board and its link keep their address while the vector
// grows.
struct bench_board {
    board_link link;
    board_identity who;
    std::string game;
    int64_t sequence = 0;
    int64_t next_ms = 0;
    board_view view{};
};

// The board number goes into the topic, client id and queue file, which keeps boards apart; runs
// side by side need ranges that don't overlap, set by FIRST_BOARD.
bool open_board(bench_board& one, const hall_address& address, int number, const char* state_home) {
    board_link_settings settings;
    settings.address = address;
    settings.topic = std::string("kalvendrome/") + address.hall + "/board/" + std::to_string(number);
    settings.client_id = "bench-" + std::string(address.hall) + "-" + std::to_string(number);
    settings.queue_path = std::string(state_home) + "/bench-" + std::to_string(number) + ".queue";
    // The number is captured by value because the callback can be called after this function has
    // returned.
    settings.say = [number](const std::string& line) { std::fprintf(stderr, "board %d: %s\n", number, line.c_str()); };
    std::string why_not;
    if (!one.link.open(settings, why_not)) {
        std::fprintf(stderr, "hall_boards: %s\n", why_not.c_str());
        return false;
    }
    one.link.begin();
    one.who.hall = address.hall;
    one.who.board = number;
    one.who.source = "bench:" + std::to_string(number);
    one.view.phase = board_phase::play;
    one.view.turn = side_white;
    one.view.running = true;
    one.view.shown[0] = one.view.shown[1] = true;
    one.view.seconds[0] = one.view.seconds[1] = 5400;
    return true;
}

// The board's next turn, its line of the record and the state after it.
void pass_turn(bench_board& one, int64_t start_ms, std::FILE* out) {
    static const game_settings rules{};
    ++one.sequence;
    const int side = static_cast<int>((one.sequence - 1) % 2);
    // Two turns make one move: sequences 1 and 2 are White's and Black's move 1, sequence 3 is
    // White's move 2 with 5400 - 20 = 5380 seconds left, the same as view.seconds after its two
    // deductions.
    const int64_t move = (one.sequence + 1) / 2;
    const std::string line = std::to_string(move) + (side == 0 ? ",White," : ",Black,") + "10," +
                             std::to_string(5400 - 10 * move) + ",0,0,0";
    // Taken before the link gets the turn, so time spent inside send_turn counts towards the
    // measured delay.
    const int64_t published = calendar_ms();
    one.link.send_turn(turn_message(one.who, one.game, one.sequence, header, line.c_str()));
    one.view.turn = 1 - side;
    one.view.seconds[side] -= 10;
    one.link.set_state(state_message(one.who, rules, one.view, one.game, published - start_ms, published));
    std::fprintf(out, "%d,%s,%lld,%lld\n", one.who.board, one.game.c_str(), static_cast<long long>(one.sequence),
                 static_cast<long long>(published));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: hall_boards URL BOARDS SECONDS TURN_EVERY_S OUT.csv [FIRST_BOARD]\n");
        return 64;
    }
    hall_address address;
    char message[320];
    if (!read_hall_address(argv[1], address, message, sizeof message)) {
        std::fprintf(stderr, "hall_boards: %s\n", message);
        return 64;
    }
    const int boards = std::atoi(argv[2]);
    const int first_board = argc == 7 ? std::atoi(argv[6]) : 1;
    const int64_t run_ms = std::atoll(argv[3]) * 1000;
    const int64_t every_ms = std::atoll(argv[4]) * 1000;
    std::FILE* out = std::fopen(argv[5], "w");
    const char* state_home = std::getenv("XDG_STATE_HOME");
    // atoi and atoll give 0 for text that is not a number, so such a count or time also ends here.
    if (boards < 1 || run_ms <= 0 || every_ms <= 0 || out == nullptr || state_home == nullptr) return 64;

    std::vector<std::unique_ptr<bench_board>> all;
    const int64_t start_ms = calendar_ms();
    // With 4 boards and a turn every 10 s, the first turns fall 0, 2500, 5000 and 7500 ms after
    // the start.
    for (int number = first_board; number < first_board + boards; ++number) {
        auto one = std::make_unique<bench_board>();
        if (!open_board(*one, address, number, state_home)) return 69;
        one->game = game_start_text(start_ms);
        // The boards' turns spread evenly over the interval.
        one->next_ms = start_ms + every_ms * (number - first_board) / boards;
        all.push_back(std::move(one));
    }
    long turns = 0;
    for (int64_t now = calendar_ms(); now - start_ms < run_ms; now = calendar_ms()) {
        // Starting from the end of the run keeps the sleep from going past it.
        int64_t next = start_ms + run_ms;
        for (auto& one : all) {
            if (one->next_ms <= now) {
                pass_turn(*one, start_ms, out);
                ++turns;
                // Counted from the planned time, not from now, so delays don't add up; a board
                // that is behind passes one turn per round, without sleep, until it has caught up.
                one->next_ms += every_ms;
            }
            next = std::min(next, one->next_ms);
        }
        const int64_t wait = next - calendar_ms();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    size_t left = 0;
    for (auto& one : all) left += one->link.finish(5000);
    std::fclose(out);
    std::printf("%d boards, %ld turns and as many states in %lld s; %zu turns not taken at the end\n", boards, turns,
                static_cast<long long>(run_ms / 1000), left);
    return 0;
}
