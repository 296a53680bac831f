// How fast the simulator plays a long game, how much memory it takes, and
// what drawing and erasing one time text costs. Prints figures, and
// "figure KEY VALUE UNIT" lines for bench/compare.py, which judges them.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/sim/drawing_only_host.h"
#include "hosts/sim/simulation.h"
#include "platform/front_ends/host.h"
#include "platform/program/graphics.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    // Ten hours of play, a move a minute, with the flashing square on.
    constexpr int game_seconds = 10 * 3600;
    std::string script = "\"\\r5\\r\\r5\\r\\ryn\\r\"";
    for (int at = 60; at < game_seconds; at += 60) script += " @" + std::to_string(at) + " Space";
    script += " @" + std::to_string(game_seconds) + " Esc";

    sim_options options;
    options.script = script;
    options.echo_stdout = false;
    // Several games: a shared machine's noise shows in the range.
    constexpr int runs = 5;
    std::vector<double> ratios;
    sim_result result{};
    rusage usage{};  // after the first game: one game's memory
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        result = run_simulation(options);
        ratios.push_back(static_cast<double>(result.end_ms) / 1000.0 / seconds_since(start));
        if (run == 0) getrusage(RUSAGE_SELF, &usage);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf(
        "ten-hour game (exit %d, %.1f virtual s), %d runs: %.0f times real time (%.0f..%.0f) "
        "(target >= 100000)\n",
        result.exit_code, static_cast<double>(result.end_ms) / 1000.0, runs, ratios[runs / 2], ratios.front(),
        ratios.back());
    std::printf("peak resident memory: %.1f MB (target < 20 MB)\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("figure sim.speed %.0f x\n", ratios[runs / 2]);
    std::printf("figure sim.memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);

    // The same game with announcements: what watching the screen costs,
    // next to the plain game in this run.
    sim_options announced = options;
    announced.program_arguments = {"--announce"};
    std::vector<double> announced_ratios;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const sim_result announced_result = run_simulation(announced);
        announced_ratios.push_back(static_cast<double>(announced_result.end_ms) / 1000.0 / seconds_since(start));
    }
    std::sort(announced_ratios.begin(), announced_ratios.end());
    std::printf("the same game with --announce: %.0f times real time, %.2f of the plain game's speed\n",
                announced_ratios[runs / 2], announced_ratios[runs / 2] / ratios[runs / 2]);
    std::printf("figure sim.announce_speed %.2f x\n", announced_ratios[runs / 2] / ratios[runs / 2]);

    drawing_only_host drawing_host;
    install_host(&drawing_host);
    reset_platform();
    start_graphics(15);
    settextstyle(triplex_font, horiz_dir, 5);
    settextjustify(left_text, top_text);
    constexpr int rounds = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        setcolor(9);
        outtextxy(0, 300, "01:29:59");
        setcolor(15);
        outtextxy(0, 300, "01:29:59");
    }
    const double drawing_us = seconds_since(start) / rounds * 1e6;
    std::printf("draw and erase one size-5 time text: %.2f us\n", drawing_us);
    std::printf("figure sim.draw_time_text %.2f us\n", drawing_us);
    return 0;
}
