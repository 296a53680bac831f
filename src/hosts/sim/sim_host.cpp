#include "hosts/sim/sim_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

#include "hosts/sim/png_writer.h"
#include "hosts/sim/text_shot.h"
#include "platform/front_ends/screen_render.h"
#include "platform/front_ends/screen_texts.h"

namespace {

constexpr int64_t never_ms = std::numeric_limits<int64_t>::max();

int64_t saturating_subtract(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return difference;
}

bool write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

sim_host::sim_host(parsed_script script, const sim_options& options, sim_result& result)
    : script_(std::move(script)),
      options_(options),
      result_(result),
      origin_ms_(options.clock_origin_seconds * 1000 + options.clock_origin_ms) {
    for (size_t i = 0; i < script_.events.size(); ++i)
        (script_.events[i].kind == script_event_kind::key ? key_events_ : shot_events_).push_back(i);
}

sim_host::~sim_host() {
    if (log_file_ != nullptr) std::fclose(log_file_);
}

bool sim_host::open_outputs(std::string& error) {
    if (!options_.log_path.empty()) {
        log_file_ = std::fopen(options_.log_path.c_str(), "w");
        if (log_file_ == nullptr) {
            error = "cannot write the log '" + options_.log_path + "'";
            return false;
        }
    }
    if (!options_.wav_path.empty()) {
        wav_ = std::make_unique<wav_file>();
        if (!wav_->open(options_.wav_path)) {
            error = "cannot write the sound file '" + options_.wav_path + "'";
            return false;
        }
        wav_file* file = wav_.get();
        track_ = std::make_unique<speaker_track>(
            [file](const int16_t* samples, size_t count) { file->append(samples, count); });
    }
    return true;
}

void sim_host::start() { deliver_due(); }

int64_t sim_host::monotonic_ms() { return origin_ms_ + now_ms_; }

void sim_host::calendar_now(int64_t& unix_seconds, int32_t& utc_offset_seconds) {
    const int64_t ms = monotonic_ms();
    unix_seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    utc_offset_seconds = 0;
}

void sim_host::deliver_due() {
    // A shot still to be taken holds back the keys written after it, so a
    // shot and keys at one instant take effect in script order.
    auto due = [this](size_t k) {
        if (k >= key_events_.size() || script_.events[key_events_[k]].time_ms > now_ms_) return false;
        return next_shot_ >= shot_events_.size() || key_events_[k] < shot_events_[next_shot_];
    };
    while (due(next_key_)) {
        uint8_t code = script_.events[key_events_[next_key_]].code;
        // A 0 and the code after it are one extended key: both reach the
        // queue or neither, so a full queue never keeps half of one.
        if (code == 0 && due(next_key_ + 1)) {
            push_extended_key(script_.events[key_events_[next_key_ + 1]].code);
            next_key_ += 2;
        } else {
            push_key(code);
            ++next_key_;
        }
    }
    if (!input_ended_ && next_key_ == key_events_.size() && script_.end_ms <= now_ms_) {
        input_ended_ = true;
        end_input();
    }
}

int64_t sim_host::next_event_ms() const {
    int64_t next = never_ms;
    if (next_key_ < key_events_.size()) next = std::min(next, script_.events[key_events_[next_key_]].time_ms);
    if (next_shot_ < shot_events_.size()) next = std::min(next, script_.events[shot_events_[next_shot_]].time_ms);
    if (!input_ended_) next = std::min(next, script_.end_ms);
    if (next_stall_ < script_.stalls.size()) next = std::min(next, script_.stalls[next_stall_].start_ms);
    return next;
}

bool sim_host::stall_due() const {
    return next_stall_ < script_.stalls.size() && script_.stalls[next_stall_].start_ms <= now_ms_;
}

// Time passes with the program held where it stands. Nothing of the script
// lies inside a stall (it moves the script clock on), so there is no shot
// to take and no key to type on the way.
bool sim_host::stand_still_through_stall() {
    if (!stall_due()) return false;
    const int64_t end_ms = script_.stalls[next_stall_++].end_ms;
    if (end_ms >= options_.limit_ms) {
        now_ms_ = std::max(now_ms_, options_.limit_ms);
        finish(sim_exit_limit);
    }
    now_ms_ = std::max(now_ms_, end_ms);
    return true;
}

void sim_host::wait_until(int64_t deadline_ms, bool until_key) {
    const int64_t target_ms = saturating_subtract(deadline_ms, origin_ms_);
    for (;;) {
        deliver_due();
        if (until_key && key_waiting()) return;
        if (target_ms <= now_ms_) return;
        // The screen as it stands now is the screen of every instant up to
        // the next step: shots due now are taken before time moves on.
        take_shots_through(now_ms_);
        if (stand_still_through_stall()) continue;
        const int64_t event_ms = next_event_ms();
        const int64_t step_ms = std::min(target_ms, event_ms);
        if (step_ms >= options_.limit_ms) {
            now_ms_ = std::max(now_ms_, options_.limit_ms);
            finish(sim_exit_limit);
        }
        now_ms_ = step_ms;
        if (until_key && step_ms == event_ms && !stall_due()) {
            deliver_due();
            return;
        }
    }
}

void sim_host::take_shots_through(int64_t time_ms, bool at_end) {
    while (next_shot_ < shot_events_.size() && script_.events[shot_events_[next_shot_]].time_ms <= time_ms) {
        // Keys written before the shot go first: the program sees them,
        // and the shot waits until it waits again.
        if (!at_end && next_key_ < key_events_.size() && key_events_[next_key_] < shot_events_[next_shot_]) break;
        take_shot(script_.events[shot_events_[next_shot_]]);
        ++next_shot_;
    }
}

void sim_host::take_shot(const script_event& shot) {
    const pc_model& model = pc();
    if (options_.on_shot) {
        options_.on_shot(shot.shot_name, model);
        return;
    }
    std::string bytes;
    if (shot.shot_name.ends_with(".txt")) {
        bytes = text_screen_text(model);
    } else {
        std::vector<uint8_t> indices(static_cast<size_t>(screen_width) * screen_height);
        render_screen_indexed(model, indices.data(), true, false);
        picture_size size = screen_picture_size(model);
        // Palette entry 0 is what colour 0 shows now: the background in
        // graphics mode.
        uint32_t palette[16];
        for (int i = 0; i < 16; ++i) palette[i] = shown_rgb(model, static_cast<uint8_t>(i));
        bytes = encode_indexed_png(size.width, size.height, indices.data(), palette, 16);
    }
    std::error_code ignored;
    std::filesystem::path folder(options_.shots_dir.empty() ? "." : options_.shots_dir);
    std::filesystem::create_directories(folder, ignored);
    std::filesystem::path path = folder / shot.shot_name;
    if (!write_bytes(path, bytes)) cannot_write("cannot write the shot '" + path.string() + "'");
}

std::vector<std::string> sim_host::shots_not_taken() const {
    std::vector<std::string> names;
    for (size_t i = next_shot_; i < shot_events_.size(); ++i)
        names.push_back(script_.events[shot_events_[i]].shot_name);
    return names;
}

// Each line goes to the file as it comes, so a long run holds no log in
// memory unless the caller asks for it.
void sim_host::log(const std::string& line) {
    std::string text = std::to_string(now_ms_) + " " + line + "\n";
    if (options_.keep_log) result_.log += text;
    if (log_file_ != nullptr && std::fputs(text.c_str(), log_file_) == EOF) log_lost(errno);
}

// The log stops at its first failed write; the run goes on to its end.
void sim_host::log_lost(int error_number) {
    std::fclose(std::exchange(log_file_, nullptr));
    cannot_write("cannot write the log '" + options_.log_path + "': " + std::strerror(error_number));
}

// Closing writes what stdio still holds, and that can fail too (a full disk).
void sim_host::close_log() {
    if (log_file_ == nullptr) return;
    std::FILE* file = std::exchange(log_file_, nullptr);
    int error_number = std::fflush(file) == 0 ? 0 : errno;
    if (std::fclose(file) != 0 && error_number == 0) error_number = errno;
    if (error_number != 0)
        cannot_write("cannot write the log '" + options_.log_path + "': " + std::strerror(error_number));
}

void sim_host::cannot_write(const std::string& what) {
    write_failed_ = true;
    if (!result_.error.empty()) result_.error += "\n";
    result_.error += what;
}

void sim_host::present(const pc_model& model) {
    if (model.mode == video_mode::graphics) log_screen_texts();
}

// Whenever what the graphics screen says is not what the last such line
// said.
void sim_host::log_screen_texts() {
    // Working out the texts costs more than a second of play: only for a log.
    if (!options_.keep_log && log_file_ == nullptr) return;
    std::string line;
    if (screen_log_.take_line(line)) log(line);
}

void sim_host::speaker(bool on, uint16_t frequency_hz) {
    log(on ? "tone " + std::to_string(frequency_hz) : std::string("quiet"));
    if (track_) track_->change(now_ms_, on, frequency_hz);
}

void sim_host::write_stdout(const char* text, size_t length) {
    result_.stdout_text.append(text, length);
    // Output nobody reads any more (a closed pipe) is dropped; the run and
    // its files go on.
    if (options_.echo_stdout && !stdout_lost_) {
        if (std::fwrite(text, 1, length, stdout) != length || std::fflush(stdout) != 0) stdout_lost_ = true;
    }
}

void sim_host::mode_changed(video_mode mode, uint8_t background) {
    screen_log_.forget();
    log(mode == video_mode::graphics ? "graphics " + std::to_string(background) : std::string("text"));
}

void sim_host::key_taken(uint8_t code) { log("key " + std::to_string(code)); }

// Announcements are made only with --announce: without it no line.
void sim_host::announce(const char* text) {
    std::string line = "say ";
    append_quoted(line, text);
    log(line);
}

void sim_host::end_program(int exit_code) { finish(exit_code); }

void sim_host::finish(int exit_code) {
    take_shots_through(now_ms_, true);
    log("exit " + std::to_string(exit_code));
    if (track_) track_->finish(now_ms_);
    if (wav_ && !wav_->close()) cannot_write("cannot write the sound file '" + options_.wav_path + "'");
    close_log();
    result_.end_ms = now_ms_;
    throw simulation_ended{exit_code};
}
