// A board's link to its hall's broker: its own thread publishes what the
// clock hands it, so the clock never waits on the network. Turns are kept
// in a queue file of the board's own the moment they come, and leave it
// only once the broker has taken them all; a run that ends before that
// leaves them for the next run of the same board, which sends them first.
// While the broker cannot be reached the board goes on: turns wait, in
// order, and the latest state replaces the one before.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hosts/hall/hall_address.h"

struct mosquitto;

struct board_link_settings {
    hall_address address{};
    std::string user;      // empty: none
    std::string password;  // with a user
    int keepalive_seconds = 15;
    std::string topic;      // kalvendrome/HALL/board/N, without the last slash
    std::string client_id;  // the same for the whole run
    std::string queue_path;
    // A line for the players (standard error), from the link's thread.
    std::function<void(const std::string&)> say;
    // Turns the broker took this long before a lost connection are sent
    // again when it comes back: a broker that was killed may not have kept
    // them (what it saves, it saves every few seconds).
    int64_t resend_window_ms = 60 * 1000;
};

class board_link {
public:
    board_link() = default;
    board_link(const board_link&) = delete;
    board_link& operator=(const board_link&) = delete;
    ~board_link();

    // Loads the library and opens the queue file (one run of a board at a
    // time has it). False, with why_not, when the library is missing or the
    // file cannot be opened or is in use.
    bool open(const board_link_settings& settings, std::string& why_not);
    // Starts the link's thread, which sends what the file held first.
    void begin();

    // From any thread; never waits on the network. A turn is in the queue
    // file when this returns.
    void send_turn(const std::string& message);
    void set_state(const std::string& message);

    // The last state is sent and the board says it is off, then up to
    // wait_ms go by while the broker takes what is left; what it has not
    // taken stays in the queue file. Gives the number of turns left there.
    size_t finish(int wait_ms);

private:
    struct turn_entry {
        std::string message;
        bool taken = false;  // the broker acknowledged it
        int64_t taken_ms = 0;
    };
    enum class link_change : uint8_t { connected, refused, lost, unreachable };
    struct connection_event {
        link_change change;
        std::string why;  // for refused, lost and unreachable
    };

    // Shared with the clock's thread and the library's callbacks; guarded
    // by mutex_, which is never held while the library is called.
    struct inbox {
        std::vector<std::string> turns;
        std::string state;
        bool state_new = false;
        std::vector<std::pair<int, int>> acknowledged;  // message id, reason
        std::vector<connection_event> events;
        bool stopping = false;
        int64_t stop_deadline_ms = 0;
    };

    void run();
    void network();
    void stop_network();
    std::string failure_text(int result) const;
    bool wait_for_work(inbox& taken, int64_t until_ms);
    void handle(inbox& taken);
    void handle_events(const std::vector<connection_event>& events);
    void handle_acknowledgements(const std::vector<std::pair<int, int>>& acknowledged);
    void publish_pending(inbox& taken);
    void forget_old_turns();
    void empty_queue_file_when_all_taken();
    void finish_in_thread(inbox& taken);
    int publish(const char* subtopic, const std::string& message, bool retain);
    size_t turns_not_taken() const;
    bool read_queue_file(std::string& why_not);
    void note_change(connection_event event);

    friend struct board_link_callbacks;

    board_link_settings settings_{};
    std::string address_text_;
    int queue_fd_ = -1;
    mosquitto* client_ = nullptr;
    std::thread thread_;  // the link's: publishes what the clock hands it
    // The network's: keeps the connection and makes it again.
    std::thread network_thread_;
    std::atomic<bool> network_stop_{false};
    std::atomic<bool> disconnecting_{false};
    std::mutex network_mutex_;
    std::condition_variable network_wake_;
    bool network_done_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    inbox inbox_{};
    bool finished_ = false;  // the thread is done
    size_t left_at_finish_ = 0;
    bool file_has_turns_ = false;
    bool file_failed_ = false;  // a turn could not be written to the queue file
    size_t turns_given_ = 0;    // by send_turn, and read from the file at start
    std::condition_variable finished_signal_;

    // The link's thread alone.
    std::deque<turn_entry> turns_;
    uint64_t first_index_ = 0;  // of turns_.front()
    uint64_t send_from_ = 0;    // the next turn to publish on this connection
    std::unordered_map<int, uint64_t> turn_of_message_;
    bool connected_ = false;
    bool ever_connected_ = false;
    int64_t lost_ms_ = 0;
    bool online_due_ = false;
    bool outage_said_ = false;
    bool refusal_said_ = false;
    bool refused_messages_said_ = false;
    bool file_failure_said_ = false;
    int64_t resend_after_ms_ = 0;
    std::vector<int> final_messages_;  // the last state and the goodbye, not yet acknowledged
};
