/*
 * Runs one libmosquitto client on the calling thread and writes what it receives to the database.
 * open prepares the database and the client and has to succeed before run, which connects and then
 * repeats one_round until stop_fd is readable or the database fails. The message callback only
 * appends to batch_; record_batch then passes the batch through take inside one transaction, and
 * the acknowledgements queued meanwhile are written after the commit. connected_ decides whether
 * run calls one_round or try_again.
 */
#include "hall/hall_recorder.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// The broker keeps the recorder's session, and the messages for it, this
// long while it is away.
constexpr int session_expiry_seconds = 7 * 24 * 3600;
// Messages the broker may send before the recorder takes the first: the
// largest batch.
constexpr int receive_maximum = 1000;
// The library sends its pings from mosquitto_loop_misc, so that call has to come far more often
// than this. one_round waits at most a second before it gets there.
constexpr int keepalive_seconds = 30;
// Waits between tries grow 1000, 2000, 4000, 8000 and then stay at 8000.
constexpr int most_reconnect_delay_ms = 8000;

// Wall-clock time, for stamping records. It can jump when the system clock is set, so it does not
// suit measuring how long something took.
int64_t calendar_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The zero timeout makes this a question and not a wait, so the read loop in one_round can stop as
// soon as nothing more has arrived.
bool readable_now(int fd) {
    pollfd wanted{fd, POLLIN, 0};
    return poll(&wanted, 1, 0) > 0 && (wanted.revents & POLLIN) != 0;
}

}  // namespace

// libmosquitto hands back as self the pointer that open gave to mosquitto_new. These functions run
// inside mosquitto_loop_read, on the recorder's own thread, so they touch its members without a
// lock.
struct recorder_callbacks {
    static void connected(mosquitto* client, void* self, int reason, int, const mosquitto_property*) {
        auto* recorder = static_cast<hall_recorder*>(self);
        // An open socket is not yet an accepted login: connected_ is already true when the
        // broker's answer arrives here. A refusal is said once and not again until a login has
        // succeeded.
        if (reason != 0) {
            if (!recorder->refusal_said_)
                recorder->settings_.say("the hall's broker refuses the recorder (" + recorder->address_text_ + ": " +
                                        mosquitto_reason_string(reason) +
                                        "): check --hall-user and KALVENDROME_HALL_PASSWORD");
            recorder->refusal_said_ = true;
            return;
        }
        // Said only after an earlier complaint, so a first connection that goes well passes
        // without this line.
        if (recorder->outage_said_ || recorder->refusal_said_)
            recorder->settings_.say("the hall's broker is back (" + recorder->address_text_ + ")");
        recorder->outage_said_ = false;
        recorder->refusal_said_ = false;
        // Every start: a session the broker kept has it already.
        const std::string topic = std::string("kalvendrome/") + recorder->settings_.address.hall + "/#";
        // At QoS 1 the broker repeats a message until it is acknowledged, which is what lets a
        // batch wait for the disk. Each new subscription also brings the retained messages again.
        mosquitto_subscribe(client, nullptr, topic.c_str(), 1);
    }
    static void subscribed(mosquitto*, void* self, int, int count, const int* granted, const mosquitto_property*) {
        auto* recorder = static_cast<hall_recorder*>(self);
        // In the broker's answer, values below 0x80 are the granted QoS, and 0x80 and above are
        // refusals.
        if (count < 1 || granted[0] >= 0x80) {
            recorder->settings_.say("the hall's broker refuses the recorder's subscription (" +
                                    recorder->address_text_ + "): check the access list");
            return;
        }
        // Each reconnect subscribes again, so without this flag the line would come back after
        // every outage.
        if (recorder->subscribed_said_) return;
        recorder->subscribed_said_ = true;
        recorder->settings_.say("recording the hall '" + std::string(recorder->settings_.address.hall) + "' (" +
                                recorder->address_text_ + ") into " + recorder->settings_.database_path);
    }
    static void message(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*) {
        auto* recorder = static_cast<hall_recorder*>(self);
        // The library frees the message once the callback returns, so topic and payload are
        // copied. The payload is built from its length because it need not end in a zero byte.
        recorder->batch_.push_back({message->topic != nullptr ? message->topic : "",
                                    std::string(static_cast<const char*>(message->payload),
                                                static_cast<size_t>(message->payloadlen > 0 ? message->payloadlen : 0)),
                                    message->retain});
    }
};

hall_recorder::~hall_recorder() {
    // client_ is still null if open was never called or stopped at the database.
    if (client_ != nullptr) mosquitto_destroy(client_);
}

bool hall_recorder::open(const recorder_settings& settings, std::string& why_not) {
    settings_ = settings;
    char address[hall_host_size + 96];
    format_hall_address(settings_.address, address, sizeof address);
    address_text_ = address;
    // The database is opened first, so a failure there leaves no client behind.
    if (!database_.open(settings_.database_path, true, why_not)) return false;
    mosquitto_lib_init();
    // false asks the broker to resume the session kept under this client_id; true would drop the
    // messages waiting in it. The library keeps this, so the recorder must stay at the same
    // address.
    client_ = mosquitto_new(settings_.client_id.c_str(), false, this);
    if (client_ == nullptr) {
        why_not = "libmosquitto could not make a client";
        return false;
    }
    // Needed before connecting: the session expiry, the receive maximum and the v5 callbacks'
    // reason codes belong to MQTT 5.
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client_, MOSQ_OPT_RECEIVE_MAXIMUM, receive_maximum);
    if (settings_.address.tls) mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    // This thread reads, records and only then writes the acknowledgements:
    // the library queues them rather than sending them as it reads.
    mosquitto_threaded_set(client_, true);
    // With no user, no login is sent at all. An empty password is passed as null, meaning none,
    // and not as a password of length zero.
    if (!settings_.user.empty())
        mosquitto_username_pw_set(client_, settings_.user.c_str(),
                                  settings_.password.empty() ? nullptr : settings_.password.c_str());
    mosquitto_connect_v5_callback_set(client_, recorder_callbacks::connected);
    mosquitto_message_v5_callback_set(client_, recorder_callbacks::message);
    mosquitto_subscribe_v5_callback_set(client_, recorder_callbacks::subscribed);
    return true;
}

bool hall_recorder::connect_once() {
    mosquitto_property* properties = nullptr;
    // Under MQTT 5 a session without an expiry interval ends with its connection, and the waiting
    // messages with it. The value is in seconds: 604800.
    mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, session_expiry_seconds);
    // Cleared so that the test below cannot pick up a number left by an earlier call.
    errno = 0;
    const int result = mosquitto_connect_bind_v5(client_, settings_.address.host, settings_.address.port,
                                                 keepalive_seconds, nullptr, properties);
    // The property list remains the caller's, so it is freed whether or not the connection came
    // about.
    mosquitto_property_free_all(&properties);
    if (result == MOSQ_ERR_SUCCESS) {
        connected_ = true;
        return true;
    }
    lost(result == MOSQ_ERR_ERRNO && errno != 0 ? std::strerror(errno) : mosquitto_strerror(result));
    return false;
}

void hall_recorder::lost(const char* why) {
    connected_ = false;
    // A refused login is normally followed by the broker closing the connection; testing
    // refusal_said_ keeps that from being reported as a second trouble.
    if (!outage_said_ && !refusal_said_)
        settings_.say("the hall's broker cannot be reached (" + address_text_ + ": " + why +
                      "); the recorder tries again, and the broker keeps the messages meanwhile");
    outage_said_ = true;
}

void hall_recorder::ignore(ignore_reason reason, const std::string& topic) {
    database_.count_ignored(reason);
    // operator[] creates a missing count at zero, so only the first message for each reason is
    // said aloud. The topic is cut to 120 bytes because its length is up to the sender.
    if (ignored_[reason]++ == 0)
        settings_.say(std::string("ignored a message (") + ignore_reason_name(reason) + ") on '" +
                      topic.substr(0, 120) + "'; more of these are counted without a word");
}

void hall_recorder::note_source(int board, const std::string& source, bool retained, int64_t now_ms) {
    // A retained state is an old picture: it says nothing of who sends now.
    if (retained) return;
    std::string& last = last_source_[board];
    // The first source seen for a board, or the same one again, is nothing to report. A changed
    // source is not a conflict yet either, since a board may have been replaced.
    if (last.empty() || last == source) {
        last = source;
        return;
    }
    std::set<std::string>& earlier = earlier_sources_[board];
    // For sources A, B, A: B moves A into earlier and becomes last, and when A returns it is found
    // there, so both are still sending.
    if (earlier.count(source) != 0) {
        // One that had stopped sends again: two boards claim this number.
        const auto key = std::make_tuple(board, std::min(source, last), std::max(source, last));
        // The two names are put in order within the key, so A after B and B after A count as one
        // conflict, told once per board and pair in a run.
        if (conflicts_said_.insert(key).second) {
            const std::string detail =
                "two boards send as board " + std::to_string(board) + ": " + last + " and " + source;
            database_.add_conflict(settings_.address.hall, board, detail, now_ms);
            settings_.say("conflict: " + detail);
        }
    }
    // Done after a conflict as well, so that either source is recognised when it next takes over.
    earlier.insert(last);
    last = source;
}

void hall_recorder::take_turn(int board, const received& message, int64_t now_ms) {
    turn_in turn;
    const ignore_reason reason = read_turn(message.payload, settings_.address.hall, board, turn);
    if (reason != ignore_reason::none) {
        ignore(reason, message.topic);
        return;
    }
    // Comes before the repeat check, so a turn that is already stored still tells who is sending.
    note_source(board, turn.source, message.retained, now_ms);
    const game_key key{board, turn.game};
    auto known = highest_.find(key);
    // The database is asked once per game, and before add_turn: asked afterwards, it could return
    // the very turn just added and hide the gap before it.
    if (known == highest_.end())
        known = highest_.emplace(key, database_.highest_sequence(settings_.address.hall, board, turn.game)).first;
    const turn_outcome outcome = database_.add_turn(settings_.address.hall, board, turn, now_ms);
    // Expected after a reconnect, when the broker resends what was recorded but not yet
    // acknowledged.
    if (outcome == turn_outcome::repeated) {
        ++turns_repeated_;
        return;
    }
    const std::string which = "board " + std::to_string(board) + ", game " + turn.game;
    if (outcome == turn_outcome::differs) {
        const std::string detail = which + ": turn " + std::to_string(turn.sequence) +
                                   " came again with other values (from " + turn.source + "); the first is kept";
        database_.add_conflict(settings_.address.hall, board, detail, now_ms);
        settings_.say("conflict: " + detail);
        return;
    }
    ++turns_recorded_;
    int64_t& highest = known->second;
    // With highest 3, turn 6 reports turns 4 to 5, and turn 5 reports turn 4 alone. Turn 4 is the
    // next in order and says nothing.
    if (turn.sequence > highest + 1)
        settings_.say("gap: " + which + ": turns " + std::to_string(highest + 1) +
                      (turn.sequence - 1 > highest + 1 ? " to " + std::to_string(turn.sequence - 1) : "") +
                      " have not come (yet)");
    else if (turn.sequence < highest)
        settings_.say("late: " + which + ": turn " + std::to_string(turn.sequence) + " came after later ones");
    // A late turn fills its gap without lowering the mark, so the turns after it are still
    // measured from the highest one seen.
    if (turn.sequence > highest) highest = turn.sequence;
}

void hall_recorder::take(const received& message, int64_t now_ms) {
    ignore_reason reason = ignore_reason::none;
    const hall_topic topic = read_hall_topic(message.topic, settings_.address.hall, reason);
    if (reason != ignore_reason::none) {
        ignore(reason, message.topic);
        return;
    }
    switch (topic.kind) {
    case topic_kind::turns: take_turn(topic.board, message, now_ms); break;
    case topic_kind::state: {
        state_in state;
        reason = read_state(message.payload, settings_.address.hall, topic.board, state);
        if (reason != ignore_reason::none) {
            ignore(reason, message.topic);
            break;
        }
        note_source(topic.board, state.source, message.retained, now_ms);
        // The payload goes along as received, next to the fields read from it.
        database_.set_state(settings_.address.hall, topic.board, message.payload, state, now_ms);
        break;
    }
    case topic_kind::online: {
        bool online = false;
        reason = read_online(message.payload, online);
        if (reason != ignore_reason::none) {
            // An empty retained message clears the topic: nothing to count.
            if (!message.payload.empty()) ignore(reason, message.topic);
            break;
        }
        database_.set_online(settings_.address.hall, topic.board, online, now_ms);
        break;
    }
    // Not reached, because read_hall_topic gives this kind only together with a reason; it keeps
    // the switch complete.
    case topic_kind::foreign: break;
    }
}

bool hall_recorder::record_batch() {
    if (batch_.empty()) return true;
    std::string why_not;
    if (!database_.begin(why_not)) {
        settings_.say("cannot write the database '" + settings_.database_path + "': " + why_not);
        return false;
    }
    // One time for the whole batch: its messages are stamped with when they were recorded, not
    // when each arrived.
    const int64_t now_ms = calendar_ms();
    for (const received& message : batch_) take(message, now_ms);
    // On failure batch_ is left as it was, and run ends with exit_database_failed before any
    // acknowledgement of these messages is written.
    if (!database_.commit(why_not)) {
        database_.roll_back();
        settings_.say("cannot write the database '" + settings_.database_path + "': " + why_not);
        return false;
    }
    batch_.clear();
    return true;
}

void hall_recorder::say_summary() {
    // The counts cover this run only; they start at zero with each recorder.
    std::string line = "recorded " + std::to_string(turns_recorded_) + " turns, " + std::to_string(turns_repeated_) +
                       " repeated ones kept once";
    for (const auto& [reason, count] : ignored_)
        line += std::string(", ") + std::to_string(count) + " ignored (" + ignore_reason_name(reason) + ")";
    settings_.say(line);
}

bool hall_recorder::try_again(int stop_fd, int& delay_ms) {
    // Waits for the next try, or for the end.
    pollfd stop{stop_fd, POLLIN, 0};
    // Polling stop_fd serves as the sleep, so a stop cuts the wait short. A timeout gives 0 and an
    // interrupted poll gives -1, and both go on to the next try.
    if (poll(&stop, 1, delay_ms) > 0) return false;
    delay_ms = delay_ms * 2 > most_reconnect_delay_ms ? most_reconnect_delay_ms : delay_ms * 2;
    errno = 0;
    // Uses the host, port and keepalive that connect_once passed earlier, which is why run calls
    // that first.
    const int result = mosquitto_reconnect(client_);
    if (result == MOSQ_ERR_SUCCESS) {
        connected_ = true;
        delay_ms = 1000;
    } else {
        lost(result == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(result));
    }
    // True after a failed try too: it means only that no stop came. run looks at connected_ to see
    // whether to try again.
    return true;
}

hall_recorder::round_end hall_recorder::one_round(int stop_fd) {
    const int socket = mosquitto_socket(client_);
    // POLLOUT is asked for only when something is queued. A socket is nearly always writable, so
    // asking every time would make poll return at once and the loop spin.
    pollfd waits[2] = {{socket, static_cast<short>(POLLIN | (mosquitto_want_write(client_) ? POLLOUT : 0)), 0},
                       {stop_fd, POLLIN, 0}};
    // The one-second limit lets mosquitto_loop_misc run on a quiet connection as well.
    poll(waits, 2, 1000);
    // Looked at before reading, so a stop takes no new messages out of the socket.
    if ((waits[1].revents & POLLIN) != 0) return round_end::stop;
    int result = MOSQ_ERR_SUCCESS;
    // A hangup or error also goes to the read call, which turns it into a result code for lost.
    if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        do {
            result = mosquitto_loop_read(client_, 1);
        } while (result == MOSQ_ERR_SUCCESS && batch_.size() < static_cast<size_t>(receive_maximum) &&
                 readable_now(socket));
    }
    // On the disk first; the acknowledgements go out after. A batch that
    // cannot be kept is never acknowledged: the broker keeps it.
    if (!record_batch()) return round_end::failed;
    // A failed read skips the writing, but its batch has been recorded above; those messages come
    // again after the reconnect and count as repeated.
    if (result == MOSQ_ERR_SUCCESS && mosquitto_want_write(client_)) result = mosquitto_loop_write(client_, 1);
    if (result == MOSQ_ERR_SUCCESS) result = mosquitto_loop_misc(client_);
    if (result != MOSQ_ERR_SUCCESS) {
        lost(result == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(result));
        return round_end::lost;
    }
    return round_end::going_on;
}

int hall_recorder::run(int stop_fd) {
    int delay_ms = 1000;
    // The result can be ignored: connected_ holds it, and the loop turns to try_again if it is
    // false.
    connect_once();
    for (;;) {
        if (!connected_) {
            if (!try_again(stop_fd, delay_ms)) break;
            continue;
        }
        const round_end end = one_round(stop_fd);
        if (end == round_end::stop) break;
        if (end == round_end::failed) return exit_database_failed;
        if (end == round_end::lost) delay_ms = 1000;
    }
    if (!record_batch()) return exit_database_failed;
    if (connected_) {
        // Sends the acknowledgements still queued before the goodbye. mosquitto_disconnect only
        // queues its packet in this mode, so a second write follows it.
        if (mosquitto_want_write(client_)) mosquitto_loop_write(client_, 1);
        mosquitto_disconnect(client_);
        mosquitto_loop_write(client_, 1);
    }
    say_summary();
    return 0;
}
