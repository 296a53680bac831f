// The arbiter's recorder: subscribes to everything under the hall's topics
// with a persistent session at QoS 1 and writes every board's turns, state
// and presence to the database. Messages are read in batches; each batch
// is one transaction, and the broker hears that the batch's messages are
// taken only once it is on the disk, so a recorder that dies loses none:
// the broker sends them again, and each turn is kept once.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hall/hall_database.h"
#include "hosts/hall/hall_address.h"

struct mosquitto;
struct mosquitto_message;

// The database could not be written (EX_IOERR): what was not kept was not
// acknowledged either.
constexpr int exit_database_failed = 74;

struct recorder_settings {
    hall_address address{};
    std::string user;
    std::string password;
    std::string client_id;  // the session's name: the same at every start
    std::string database_path;
    std::function<void(const std::string&)> say;
};

class hall_recorder {
public:
    hall_recorder() = default;
    hall_recorder(const hall_recorder&) = delete;
    hall_recorder& operator=(const hall_recorder&) = delete;
    ~hall_recorder();

    bool open(const recorder_settings& settings, std::string& why_not);
    // Until stop_fd becomes readable (a signal's pipe): the exit code.
    int run(int stop_fd);

private:
    struct received {
        std::string topic;
        std::string payload;
        bool retained;
    };
    using game_key = std::tuple<int, std::string>;  // board, game

    bool record_batch();
    void take(const received& message, int64_t now_ms);
    void take_turn(int board, const received& message, int64_t now_ms);
    void note_source(int board, const std::string& source, bool retained, int64_t now_ms);
    void ignore(ignore_reason reason, const std::string& topic);
    bool connect_once();
    enum class round_end : uint8_t { going_on, stop, lost, failed };
    // One wait for the broker: read a batch, record it, then acknowledge it.
    round_end one_round(int stop_fd);
    // Waits, then connects again; false when the end came meanwhile.
    bool try_again(int stop_fd, int& delay_ms);
    void lost(const char* why);
    void say_summary();

    recorder_settings settings_{};
    std::string address_text_;
    hall_database database_;
    mosquitto* client_ = nullptr;
    bool connected_ = false;  // the socket is open
    bool outage_said_ = false;
    bool refusal_said_ = false;
    bool subscribed_said_ = false;
    std::vector<received> batch_;

    // What the recorder remembers while it runs.
    std::map<int, std::string> last_source_;
    std::map<int, std::set<std::string>> earlier_sources_;
    std::set<std::tuple<int, std::string, std::string>> conflicts_said_;
    std::map<game_key, int64_t> highest_;
    std::map<ignore_reason, long> ignored_;
    long turns_recorded_ = 0;
    long turns_repeated_ = 0;

    friend struct recorder_callbacks;
};
