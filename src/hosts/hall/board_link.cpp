#include "hosts/hall/board_link.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "hosts/hall/mosquitto_library.h"

namespace {

// What the broker keeps of the board's session while it is away: an hour
// covers a broker's restart and a cut network.
constexpr int session_expiry_seconds = 3600;
// Reconnecting: a second at first, doubling up to this.
constexpr int first_reconnect_delay_ms = 1000;
constexpr int most_reconnect_delay_ms = 8000;
constexpr int qos_at_least_once = 1;
// Reasons of MQTT 5 from here up are refusals.
constexpr int first_refusal_reason = 0x80;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The library calls these from its own thread.
struct board_link_callbacks {
    static void connected(mosquitto*, void* self, int reason, int, const mosquitto_property*) {
        auto* link = static_cast<board_link*>(self);
        if (reason == 0)
            link->note_change({board_link::link_change::connected, ""});
        else
            link->note_change({board_link::link_change::refused, mqtt.mosquitto_reason_string(reason)});
    }
    static void disconnected(mosquitto*, void* self, int code, const mosquitto_property*) {
        static_cast<board_link*>(self)->note_change({board_link::link_change::lost, mqtt.mosquitto_strerror(code)});
    }
    static void published(mosquitto*, void* self, int message_id, int reason, const mosquitto_property*) {
        auto* link = static_cast<board_link*>(self);
        {
            std::lock_guard<std::mutex> lock(link->mutex_);
            link->inbox_.acknowledged.emplace_back(message_id, reason);
        }
        link->wake_.notify_one();
    }
};

void board_link::note_change(connection_event event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inbox_.events.push_back(std::move(event));
    }
    wake_.notify_one();
}

board_link::~board_link() {
    if (network_thread_.joinable()) {
        network_stop_ = true;
        network_thread_.detach();
    }
    if (thread_.joinable()) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (finished_) {
            lock.unlock();
            thread_.join();
        } else {
            // Still trying its first connection: the process ends without it.
            lock.unlock();
            thread_.detach();
        }
    }
    if (queue_fd_ >= 0 && finished_) close(queue_fd_);
}

bool board_link::read_queue_file(std::string& why_not) {
    std::string held;
    char buffer[8192];
    for (;;) {
        const ssize_t got = pread(queue_fd_, buffer, sizeof buffer, static_cast<off_t>(held.size()));
        if (got < 0) {
            why_not = std::string("cannot read the queue file '") + settings_.queue_path + "': " + std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        held.append(buffer, static_cast<size_t>(got));
    }
    // A line cut short (a disk that filled up) is dropped, so that the next
    // one starts on a line of its own.
    const size_t whole = held.rfind('\n') == std::string::npos ? 0 : held.rfind('\n') + 1;
    if (whole != held.size() && ftruncate(queue_fd_, static_cast<off_t>(whole)) != 0) {
        why_not = std::string("cannot mend the queue file '") + settings_.queue_path + "': " + std::strerror(errno);
        return false;
    }
    size_t from = 0;
    while (from < whole) {
        const size_t end = held.find('\n', from);
        if (end > from) turns_.push_back({held.substr(from, end - from)});
        from = end + 1;
    }
    turns_given_ = turns_.size();
    file_has_turns_ = whole > 0;
    return true;
}

bool board_link::open(const board_link_settings& settings, std::string& why_not) {
    settings_ = settings;
    char address[hall_host_size + 96];
    format_hall_address(settings_.address, address, sizeof address);
    address_text_ = address;
    if (!load_mosquitto(why_not)) return false;

    queue_fd_ = ::open(settings_.queue_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (queue_fd_ < 0) {
        why_not = std::string("cannot open the queue file '") + settings_.queue_path + "': " + std::strerror(errno);
        return false;
    }
    if (flock(queue_fd_, LOCK_EX | LOCK_NB) != 0) {
        why_not = std::string("the queue file '") + settings_.queue_path +
                  "' is in use: this board of this hall runs already on this machine";
        close(queue_fd_);
        queue_fd_ = -1;
        return false;
    }
    if (!read_queue_file(why_not)) return false;

    client_ = mqtt.mosquitto_new(settings_.client_id.c_str(), false, this);
    if (client_ == nullptr) {
        why_not = "libmosquitto could not make a client";
        return false;
    }
    mqtt.mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (settings_.address.tls) mqtt.mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    if (!settings_.user.empty())
        mqtt.mosquitto_username_pw_set(client_, settings_.user.c_str(),
                                       settings_.password.empty() ? nullptr : settings_.password.c_str());
    const std::string online_topic = settings_.topic + "/online";
    mqtt.mosquitto_will_set(client_, online_topic.c_str(), 5, "false", qos_at_least_once, true);
    // This link's own threads publish and keep the connection.
    mqtt.mosquitto_threaded_set(client_, true);
    mqtt.mosquitto_connect_v5_callback_set(client_, board_link_callbacks::connected);
    mqtt.mosquitto_disconnect_v5_callback_set(client_, board_link_callbacks::disconnected);
    mqtt.mosquitto_publish_v5_callback_set(client_, board_link_callbacks::published);
    return true;
}

void board_link::begin() {
    if (client_ != nullptr && !thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void board_link::send_turn(const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // In the file before anything else: a run that dies now loses none.
        const std::string line = message + '\n';
        if (queue_fd_ >= 0 && write(queue_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            file_failed_ = true;
        file_has_turns_ = true;
        ++turns_given_;
        inbox_.turns.push_back(message);
    }
    wake_.notify_one();
}

void board_link::set_state(const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inbox_.state = message;
        inbox_.state_new = true;
    }
    wake_.notify_one();
}

size_t board_link::finish(int wait_ms) {
    if (!thread_.joinable()) return 0;
    std::unique_lock<std::mutex> lock(mutex_);
    inbox_.stopping = true;
    inbox_.stop_deadline_ms = now_ms() + wait_ms;
    wake_.notify_one();
    // A little longer than the thread's own deadline: its goodbye and the
    // library's thread take a moment.
    const bool done =
        finished_signal_.wait_for(lock, std::chrono::milliseconds(wait_ms + 1500), [this] { return finished_; });
    if (!done) return turns_given_;
    lock.unlock();
    thread_.join();
    return left_at_finish_;
}

int board_link::publish(const char* subtopic, const std::string& message, bool retain) {
    const std::string topic = settings_.topic + '/' + subtopic;
    int message_id = 0;
    const int result = mqtt.mosquitto_publish(client_, &message_id, topic.c_str(), static_cast<int>(message.size()),
                                              message.data(), qos_at_least_once, retain);
    // Without a connection the library keeps the message and sends it once
    // it has one.
    return result == MOSQ_ERR_SUCCESS || result == MOSQ_ERR_NO_CONN ? message_id : -1;
}

std::string board_link::failure_text(int result) const {
    return result == MOSQ_ERR_ERRNO && errno != 0 ? std::strerror(errno) : mqtt.mosquitto_strerror(result);
}

void board_link::network() {
    mosquitto_property* properties = nullptr;
    mqtt.mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, session_expiry_seconds);
    errno = 0;
    int result = mqtt.mosquitto_connect_bind_v5(client_, settings_.address.host, settings_.address.port,
                                                settings_.keepalive_seconds, nullptr, properties);
    mqtt.mosquitto_property_free_all(&properties);
    if (result != MOSQ_ERR_SUCCESS) note_change({link_change::unreachable, failure_text(result)});
    // The connection is kept, and made again whenever it is lost, whatever
    // the error: the library's own loop gives up on some (a name that does
    // not resolve, a TLS failure), a board never does.
    int delay_ms = first_reconnect_delay_ms;
    while (!network_stop_) {
        // The goodbye written, the connection is closed: nothing more to do.
        if (disconnecting_ && mqtt.mosquitto_socket(client_) < 0) break;
        if (mqtt.mosquitto_socket(client_) >= 0) {
            errno = 0;
            // Woken by a message to send; else a quarter of the keep-alive,
            // so that a sign of life is never late and the board wakes no
            // more than that when nothing happens.
            result = mqtt.mosquitto_loop(client_, settings_.keepalive_seconds * 250, 1);
            if (result == MOSQ_ERR_SUCCESS) continue;
            if (disconnecting_ || network_stop_) break;
            note_change({link_change::lost, failure_text(result)});
        }
        {
            std::unique_lock<std::mutex> lock(network_mutex_);
            network_wake_.wait_for(lock, std::chrono::milliseconds(delay_ms), [this] { return network_stop_.load(); });
        }
        if (network_stop_) break;
        delay_ms = std::min(delay_ms * 2, most_reconnect_delay_ms);
        errno = 0;
        result = mqtt.mosquitto_reconnect(client_);
        if (result == MOSQ_ERR_SUCCESS)
            delay_ms = first_reconnect_delay_ms;
        else
            note_change({link_change::unreachable, failure_text(result)});
    }
    {
        std::lock_guard<std::mutex> lock(network_mutex_);
        network_done_ = true;
    }
    network_wake_.notify_all();
}

void board_link::stop_network() {
    if (connected_) {
        // A goodbye, so that the broker sends no last will.
        disconnecting_ = true;
        mqtt.mosquitto_disconnect(client_);
    }
    std::unique_lock<std::mutex> lock(network_mutex_);
    // The goodbye is written before the loop sees the connection closed.
    network_wake_.wait_for(lock, std::chrono::milliseconds(connected_ ? 1000 : 0), [this] { return network_done_; });
    network_stop_ = true;
    network_wake_.notify_all();
    // A thread still making a connection (a host that never answers) is
    // left to the end of the process, with its client.
    const bool done = network_wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return network_done_; });
    lock.unlock();
    if (done) {
        network_thread_.join();
        mqtt.mosquitto_destroy(client_);
    } else {
        network_thread_.detach();
    }
    client_ = nullptr;
}

bool board_link::wait_for_work(inbox& taken, int64_t until_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto has_work = [this] {
        return !inbox_.turns.empty() || inbox_.state_new || !inbox_.acknowledged.empty() || !inbox_.events.empty() ||
               inbox_.stopping;
    };
    if (until_ms == INT64_MAX)
        wake_.wait(lock, has_work);
    else
        wake_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(until_ms - now_ms(), 0)), has_work);
    taken.turns.swap(inbox_.turns);
    inbox_.turns.clear();
    if (inbox_.state_new) {
        taken.state.swap(inbox_.state);
        taken.state_new = true;
        inbox_.state_new = false;
    }
    taken.acknowledged.swap(inbox_.acknowledged);
    inbox_.acknowledged.clear();
    taken.events.swap(inbox_.events);
    inbox_.events.clear();
    if (inbox_.stopping) {
        taken.stopping = true;
        taken.stop_deadline_ms = inbox_.stop_deadline_ms;
        inbox_.stopping = false;
    }
    if (file_failed_ && !file_failure_said_) {
        file_failure_said_ = true;
        lock.unlock();
        settings_.say("cannot keep the hall's turns in the queue file '" + settings_.queue_path +
                      "': they are kept in memory until the hall takes them");
    }
    return true;
}

void board_link::handle_events(const std::vector<connection_event>& events) {
    for (const connection_event& event : events) {
        switch (event.change) {
        case link_change::connected:
            if (outage_said_ || refusal_said_) settings_.say("the hall is back (" + address_text_ + ")");
            outage_said_ = false;
            refusal_said_ = false;
            resend_after_ms_ = ever_connected_ ? lost_ms_ - settings_.resend_window_ms : INT64_MAX;
            send_from_ = first_index_;
            connected_ = true;
            ever_connected_ = true;
            online_due_ = true;
            break;
        case link_change::refused:
            if (!refusal_said_)
                settings_.say("the hall refuses this board (" + address_text_ + ": " + event.why +
                              "): check --hall-user and KALVENDROME_HALL_PASSWORD; the board plays on "
                              "and keeps its turns");
            refusal_said_ = true;
            break;
        case link_change::lost:
        case link_change::unreachable:
            if (connected_) lost_ms_ = now_ms();
            connected_ = false;
            if (!outage_said_ && !refusal_said_)
                settings_.say("the hall cannot be reached (" + address_text_ + ": " + event.why +
                              "); the board plays on and keeps its turns until it reaches the hall again");
            outage_said_ = true;
            break;
        }
    }
}

void board_link::handle_acknowledgements(const std::vector<std::pair<int, int>>& acknowledged) {
    for (const auto& [message_id, reason] : acknowledged) {
        std::erase(final_messages_, message_id);
        const auto found = turn_of_message_.find(message_id);
        if (found == turn_of_message_.end()) continue;
        const uint64_t index = found->second;
        turn_of_message_.erase(found);
        if (reason >= first_refusal_reason && !refused_messages_said_) {
            refused_messages_said_ = true;
            settings_.say("the hall refuses this board's messages (" + address_text_ + ", " + settings_.topic + ": " +
                          mqtt.mosquitto_reason_string(reason) + "): is --board this board's own number?");
        }
        // A refused turn is dropped too: sending it again would not help.
        if (index >= first_index_ && index < first_index_ + turns_.size()) {
            turn_entry& entry = turns_[index - first_index_];
            entry.taken = true;
            entry.taken_ms = now_ms();
        }
    }
}

void board_link::publish_pending(inbox& taken) {
    if (!connected_) return;
    if (online_due_) {
        publish("online", "true", true);
        online_due_ = false;
        // What the hall shows is the board as it is now.
        if (!taken.state_new && !taken.state.empty()) taken.state_new = true;
    }
    for (; send_from_ < first_index_ + turns_.size(); ++send_from_) {
        const turn_entry& entry = turns_[send_from_ - first_index_];
        if (entry.taken && entry.taken_ms < resend_after_ms_) continue;
        const int message_id = publish("turns", entry.message, false);
        if (message_id >= 0) turn_of_message_[message_id] = send_from_;
    }
    // The last state, once stopping, is the goodbye's.
    if (taken.state_new && !taken.stopping) {
        publish("state", taken.state, true);
        taken.state_new = false;
    }
}

void board_link::forget_old_turns() {
    const int64_t forget_before_ms = now_ms() - settings_.resend_window_ms;
    while (!turns_.empty() && turns_.front().taken && turns_.front().taken_ms < forget_before_ms) {
        turns_.pop_front();
        ++first_index_;
    }
    if (send_from_ < first_index_) send_from_ = first_index_;
}

size_t board_link::turns_not_taken() const {
    size_t count = 0;
    for (const turn_entry& entry : turns_)
        if (!entry.taken) ++count;
    return count;
}

void board_link::empty_queue_file_when_all_taken() {
    if (turns_not_taken() != 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A turn that came meanwhile is in the file, and not yet taken.
    if (!inbox_.turns.empty() || !file_has_turns_) return;
    if (ftruncate(queue_fd_, 0) == 0) file_has_turns_ = false;
}

void board_link::handle(inbox& taken) {
    handle_events(taken.events);
    taken.events.clear();
    for (std::string& message : taken.turns) turns_.push_back({std::move(message)});
    taken.turns.clear();
    handle_acknowledgements(taken.acknowledged);
    taken.acknowledged.clear();
    publish_pending(taken);
    forget_old_turns();
    empty_queue_file_when_all_taken();
}

void board_link::finish_in_thread(inbox& taken) {
    // The last state, and that the board is off: a goodbye that is no loss
    // of the connection sends no last will. A connection still being made
    // is waited for, one the board knows is down is not.
    bool goodbye_sent = false;
    for (;;) {
        if (connected_ && !goodbye_sent) {
            if (!taken.state.empty()) final_messages_.push_back(publish("state", taken.state, true));
            final_messages_.push_back(publish("online", "false", true));
            taken.state_new = false;
            goodbye_sent = true;
        }
        const bool all_taken = goodbye_sent && turns_not_taken() == 0 && final_messages_.empty();
        if (all_taken || outage_said_ || refusal_said_ || now_ms() >= taken.stop_deadline_ms) break;
        wait_for_work(taken, taken.stop_deadline_ms);
        handle(taken);
    }
    stop_network();
    const size_t left = turns_not_taken();
    if (left == 0) empty_queue_file_when_all_taken();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        left_at_finish_ = left + inbox_.turns.size();
    }
    finished_signal_.notify_all();
}

void board_link::run() {
    network_thread_ = std::thread([this] { network(); });
    inbox taken;
    for (;;) {
        wait_for_work(taken, INT64_MAX);
        handle(taken);
        if (taken.stopping) {
            finish_in_thread(taken);
            return;
        }
    }
}
