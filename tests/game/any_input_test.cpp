// Whatever keys arrive, whenever, and wherever the input ends, the program
// ends through its own paths: exit code 1 or 2, never a hang or a crash.
#include <gtest/gtest.h>

#include <random>

#include "support/scenario.h"

namespace {

std::string random_script(std::mt19937& random) {
    std::string script;
    std::uniform_int_distribution<int> step_ms(0, 3000);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> any_code(0, 255);
    const char* common[] = {"Enter", "Esc", "Space", "Backspace", "Up",    "Down",
                            "F1",    "F12", "\"p\"", "\"y\"",     "\"-\"", "\"9\""};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(common)) - 1);
    int key_count = std::uniform_int_distribution<int>(0, 60)(random);
    for (int key = 0; key < key_count; ++key) {
        script += " +" + std::to_string(step_ms(random) / 1000.0) + " ";
        script += kind(random) < 4 ? std::to_string(any_code(random)) : common[pick(random)];
    }
    return script;
}

TEST(any_input, always_ends_the_program_through_its_own_paths) {
    std::mt19937 random(20261222);
    for (int run = 0; run < 150; ++run) {
        std::string script = random_script(random);
        std::vector<std::string> arguments;
        if (run % 2 == 1) arguments.push_back("s");
        scenario_outcome game = run_scenario(script, arguments);
        ASSERT_TRUE(game.result.exit_code == 1 || game.result.exit_code == 2)
            << "exit " << game.result.exit_code << " for" << script;
        // Nothing waits once the input is over: at most a pass's sounds later.
        EXPECT_LT(game.result.end_ms, 200 * 1000) << script;
    }
}

}  // namespace
