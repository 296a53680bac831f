#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/sim/script.h"
#include "hosts/sim/sim_host.h"
#include "platform/front_ends/host.h"

namespace {

// Drives the simulator the way the platform's waits do, with no program: each
// shot records its virtual time and the first cell's character, which the
// test changes to show which screen a shot saw.
class sim_host_test : public ::testing::Test {
protected:
    void start(const char* script_text, int64_t limit_ms = 360000000, int64_t origin_ms = 0) {
        parsed_script script;
        std::string error;
        ASSERT_TRUE(parse_script(script_text, script, error)) << error;
        options_.limit_ms = limit_ms;
        options_.clock_origin_ms = origin_ms;
        options_.on_shot = [this](const std::string& name, const pc_model& model) {
            shots_.push_back(std::to_string(host_->virtual_ms()) + " " + name + " " +
                             static_cast<char>(model.cells[0].character));
        };
        reset_platform();
        host_ = std::make_unique<sim_host>(std::move(script), options_, result_);
        install_host(host_.get());
        host_->start();
    }
    void TearDown() override { install_host(nullptr); }

    void draw(char marker) { pc().cells[0].character = static_cast<uint8_t>(marker); }
    // Takes the queued codes, as reads would.
    std::string take_keys() {
        std::string codes;
        key_queue& keys = pc().keys;
        for (; keys.count > 0; --keys.count, keys.head = static_cast<uint16_t>((keys.head + 1) % key_queue::capacity))
            codes += std::to_string(keys.codes[keys.head]) + " ";
        keys.key_count = 0;
        return codes;
    }
    int exit_code_of_wait(int64_t deadline_ms, bool until_key) {
        try {
            host_->wait_until(deadline_ms, until_key);
        } catch (const simulation_ended& ended) {
            return ended.exit_code;
        }
        return -1;
    }

    sim_options options_;
    sim_result result_;
    std::vector<std::string> shots_;
    std::unique_ptr<sim_host> host_;
};

TEST_F(sim_host_test, key_waits_stop_at_each_script_event_and_blocking_waits_do_not) {
    start("Enter @1 \"a\" Up @1.5 shot:mid.png @2 shot:end.txt");
    EXPECT_EQ(take_keys(), "13 ");  // keys at 0 stand ready before the program starts

    host_->wait_until(60000, true);
    EXPECT_EQ(host_->virtual_ms(), 1000);
    EXPECT_EQ(take_keys(), "97 0 72 ");

    host_->wait_until(60000, true);  // the shot's time is an event too
    EXPECT_EQ(host_->virtual_ms(), 1500);
    EXPECT_TRUE(shots_.empty());  // the program may still draw at this instant
    draw('B');
    host_->wait_until(1500, false);  // a poll moves nothing
    EXPECT_TRUE(shots_.empty());

    host_->wait_until(1700, false);
    EXPECT_EQ(host_->virtual_ms(), 1700);
    EXPECT_EQ(shots_, std::vector<std::string>{"1500 mid.png B"});
    EXPECT_FALSE(pc().input_ended);

    host_->wait_until(60000, true);  // input ends at the clock's last value
    EXPECT_EQ(host_->virtual_ms(), 2000);
    EXPECT_TRUE(pc().input_ended);
    host_->wait_until(60000, true);  // and a key wait after that returns at once
    EXPECT_EQ(host_->virtual_ms(), 2000);

    host_->wait_until(9000, false);
    EXPECT_EQ(host_->virtual_ms(), 9000);
    EXPECT_EQ(shots_.back(), "2000 end.txt B");
}

TEST_F(sim_host_test, a_blocking_wait_takes_the_shots_it_passes_with_the_screen_it_began_with) {
    start("@1 shot:a.png @1.2 shot:b.png Esc @3");
    draw('A');
    host_->wait_until(1100, false);
    draw('C');
    host_->wait_until(2500, false);
    EXPECT_EQ(host_->virtual_ms(), 2500);
    EXPECT_EQ(shots_, (std::vector<std::string>{"1000 a.png A", "1200 b.png C"}));
    EXPECT_EQ(take_keys(), "27 ");
}

TEST_F(sim_host_test, keys_and_shots_at_one_instant_take_effect_in_script_order) {
    // The program (this test) reads each key and draws it; a shot sees the
    // keys written before it, and none after.
    start("@1 shot:first.png \"a\" shot:second.png \"bc\" shot:third.png @2");
    draw('T');
    host_->wait_until(60000, true);
    EXPECT_EQ(host_->virtual_ms(), 1000);
    EXPECT_EQ(take_keys(), "");  // held back behind the first shot
    host_->wait_until(60000, true);
    EXPECT_EQ(take_keys(), "97 ");
    draw('a');
    host_->wait_until(60000, true);
    EXPECT_EQ(take_keys(), "98 99 ");
    draw('c');
    host_->wait_until(60000, true);
    EXPECT_EQ(host_->virtual_ms(), 2000);
    EXPECT_EQ(shots_, (std::vector<std::string>{"1000 first.png T", "1000 second.png a", "1000 third.png c"}));

    // A blocking wait passes the instant whole: every shot sees the screen
    // it began with, and the keys are typed all the same.
    start("@1 shot:x.png Esc shot:y.png Enter @3");
    shots_.clear();
    draw('W');
    host_->wait_until(2500, false);
    EXPECT_EQ(shots_, (std::vector<std::string>{"1000 x.png W", "1000 y.png W"}));
    EXPECT_EQ(take_keys(), "27 13 ");
}

TEST_F(sim_host_test, a_stall_holds_every_wait_until_it_ends) {
    start("@1 shot:still.png stall:5 Enter @8 stall:1 +1", 7500);
    draw('S');
    host_->wait_until(2000, true);  // a wait that would end inside the stall ends after it
    EXPECT_EQ(host_->virtual_ms(), 6000);
    EXPECT_EQ(shots_, std::vector<std::string>{"1000 still.png S"});
    EXPECT_EQ(take_keys(), "13 ");                                  // typed as the PC went on
    EXPECT_EQ(exit_code_of_wait(INT64_MAX, true), sim_exit_limit);  // the second stall reaches the limit
    EXPECT_EQ(host_->virtual_ms(), 7500);
}

TEST_F(sim_host_test, the_end_takes_the_shots_due_and_logs_the_exit) {
    start("@1 shot:now.png @1 shot:also.txt @1.001 shot:late.png");
    host_->wait_until(1000, false);
    draw('Z');
    host_->speaker(true, 900);
    host_->mode_changed(video_mode::graphics, 15);
    host_->key_taken(80);
    host_->speaker(false, 900);
    host_->mode_changed(video_mode::text, 15);
    try {
        host_->end_program(2);
        FAIL() << "end_program returned";
    } catch (const simulation_ended& ended) {
        EXPECT_EQ(ended.exit_code, 2);
    }
    EXPECT_EQ(shots_, (std::vector<std::string>{"1000 now.png Z", "1000 also.txt Z"}));
    EXPECT_EQ(host_->shots_not_taken(), std::vector<std::string>{"late.png"});
    EXPECT_EQ(result_.log, "1000 tone 900\n1000 graphics 15\n1000 key 80\n1000 quiet\n1000 text\n1000 exit 2\n");
    EXPECT_EQ(result_.end_ms, 1000);
}

TEST_F(sim_host_test, reaching_the_limit_ends_the_run_at_the_limit) {
    start("@2.5 Enter @3 shot:at_limit.png @4 shot:after.png", 3000);
    EXPECT_EQ(exit_code_of_wait(10000, false), sim_exit_limit);
    EXPECT_EQ(host_->virtual_ms(), 3000);
    EXPECT_EQ(shots_, std::vector<std::string>{"3000 at_limit.png  "});
    EXPECT_EQ(result_.log, "3000 exit 124\n");
    EXPECT_EQ(pc().keys.count, 1);  // the key on the way was typed
}

TEST_F(sim_host_test, the_clock_origin_shifts_what_the_program_reads_not_the_log) {
    start("@1 Enter", 360000000, -2500);
    EXPECT_EQ(host_->monotonic_ms(), -2500);
    host_->wait_until(-2000, false);  // 500 ms of virtual time
    EXPECT_EQ(host_->virtual_ms(), 500);
    host_->wait_until(INT64_MAX, true);
    EXPECT_EQ(host_->virtual_ms(), 1000);
    EXPECT_EQ(host_->monotonic_ms(), -1500);
    host_->key_taken(13);
    EXPECT_EQ(result_.log, "1000 key 13\n");
}

TEST_F(sim_host_test, an_empty_script_has_ended_input_from_the_start) {
    start("");
    EXPECT_TRUE(pc().input_ended);
    host_->wait_until(5000, true);
    EXPECT_EQ(host_->virtual_ms(), 0);
}

}  // namespace
