// Runs the program in the simulator and keeps what a test looks at: the
// exit code, the log, the output and the pictures taken by shot:NAME.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sim/simulation.h"
#include "platform/front_ends/pc_model.h"

struct scenario_outcome {
    sim_result result;
    std::map<std::string, std::shared_ptr<pc_model>> shots;

    const pc_model& shot(const std::string& name) const;
    // Log lines whose event word is `kind` ("tone", "key", ...), as
    // (time in ms, rest of the line).
    std::vector<std::pair<long, std::string>> events(const std::string& kind) const;
};

scenario_outcome run_scenario(const std::string& script, const std::vector<std::string>& arguments = {});

// Keys that pass the title screen and answer the dialog with the given
// hours and minutes for both players and no options; the game starts at
// once (graphics at 1.1 s, White's clock from second 1).
std::string quick_start(const std::string& hours = "", const std::string& minutes = "");

// A picture of the play screen drawn by the program's own graphics calls
// on a blank white screen, for comparing regions of shots with.
pc_model reference_play_screen(void (*draw)());

// Whether the shot shows `text` as a time text of `side` in `colour` and
// nothing else in that player's time area.
bool shows_time_text(const pc_model& shot, int side, const char* text, int colour);

// The colour number a viewer sees at (x, y): in graphics mode entry 0 is
// the background colour.
int shown_colour(const pc_model& model, int x, int y);

// Shown colours counted in a rectangle (edges included).
int count_colour(const pc_model& model, int left, int top, int right, int bottom, int colour);

// The text screen's row (1-based) as a string, trailing blanks removed.
std::string text_row(const pc_model& model, int row);
