/*
 * Runs scripts in the simulator and answers questions about the resulting log, pictures and text
 * screen. run_scenario copies each picture as it is taken, and the lookups then work on those
 * copies. Time texts are checked by drawing the wanted text afresh with the program's graphics
 * calls and comparing shown colours. That drawing installs its own host and resets the platform,
 * so it belongs after a run, not within one.
 */
#include "support/scenario.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "hosts/sim/drawing_only_host.h"
#include "platform/front_ends/host.h"
#include "platform/program/graphics.h"

namespace {

// The drawing function passed to reference_play_screen takes no arguments, so shows_time_text
// leaves its text, colour and side here before the call.
const char* reference_text = nullptr;
int reference_colour = 0;
int reference_side = 0;

void draw_reference_time() {
    settextstyle(triplex_font, horiz_dir, 5);
    settextjustify(left_text, top_text);
    setcolor(static_cast<int16_t>(reference_colour));
    outtextxy(static_cast<int16_t>(reference_side * 460), 300, reference_text);
}

}  // namespace

// An unknown name throws with that name in the message. The reference stays good only while the
// outcome keeps the picture.
const pc_model& scenario_outcome::shot(const std::string& name) const {
    auto found = shots.find(name);
    if (found == shots.end()) throw std::runtime_error("no shot named " + name);
    return *found->second;
}

// A line "1100 tone 900" asked for as "tone" gives (1100, "900"): the first two words are read
// off, and one blank before the rest is dropped. Order is that of the log.
std::vector<std::pair<long, std::string>> scenario_outcome::events(const std::string& kind) const {
    std::vector<std::pair<long, std::string>> found;
    std::istringstream lines(result.log);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        long time_ms = 0;
        std::string word;
        words >> time_ms >> word;
        if (word != kind) continue;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        found.emplace_back(time_ms, rest);
    }
    return found;
}

scenario_outcome run_scenario(const std::string& script, const std::vector<std::string>& arguments) {
    scenario_outcome outcome;
    sim_options options;
    options.script = script;
    options.program_arguments = arguments;
    options.echo_stdout = false;
    options.on_shot = [&outcome](const std::string& name, const pc_model& model) {
        // The model is copied because the program goes on changing it. A name used twice keeps the
        // later picture.
        outcome.shots[name] = std::make_shared<pc_model>(model);
    };
    outcome.result = run_simulation(options);
    return outcome;
}

std::string quick_start(const std::string& hours, const std::string& minutes) {
    // The doubled backslash puts the two characters \r into the script, not a carriage return.
    // Hours "1" and minutes "30" give "\r1\r30\r1\r30\rnn\r", quotes included.
    std::string answers = hours + "\\r" + minutes + "\\r";
    return "\"\\r" + answers + answers + "nn\\r\"";
}

pc_model reference_play_screen(void (*draw)()) {
    // Static, because install_host is given its address and the host has to outlive this call.
    static drawing_only_host drawing_host;
    install_host(&drawing_host);
    reset_platform();
    start_graphics(15);
    draw();
    return pc();
}

// Colour 0 is replaced by the background colour only in graphics mode; in other modes the stored
// number is given as it is.
int shown_colour(const pc_model& model, int x, int y) {
    uint8_t colour = model.pixels[y * screen_width + x];
    return colour == 0 && model.mode == video_mode::graphics ? model.background_colour : colour;
}

bool shows_time_text(const pc_model& shot, int side, const char* text, int colour) {
    reference_text = text;
    reference_colour = colour;
    reference_side = side;
    static pc_model expected;
    expected = reference_play_screen(draw_reference_time);
    // Side 0 covers x from 0 to 250, side 1 from 460 to the right edge. The area is larger than
    // the text drawn at y 300, so leftovers of an earlier time around it count as a difference.
    int left = side * 460;
    int right = side == 0 ? 250 : screen_width - 1;
    for (int y = 290; y <= 360; ++y)
        for (int x = left; x <= right; ++x)
            if (shown_colour(shot, x, y) != shown_colour(expected, x, y)) return false;
    return true;
}

int count_colour(const pc_model& model, int left, int top, int right, int bottom, int colour) {
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (shown_colour(model, x, y) == colour) ++count;
    return count;
}

std::string text_row(const pc_model& model, int row) {
    std::string text;
    // Row 1 starts at cell 0. Only blanks are trimmed below, so a cell holding character 0 stays
    // in the string and ends the trimming.
    for (int column = 0; column < text_columns; ++column)
        text += static_cast<char>(model.cells[(row - 1) * text_columns + column].character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}
