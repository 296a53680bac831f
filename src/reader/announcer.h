// Announcements for players who cannot see the screen: short plain words
// made from what the program draws and prints, handed to the front end
// (host::announce) when the program waits. Off unless asked for; then the
// read key, c or C, reads both clocks during play without reaching the
// program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/announcement_level.h"

// Announcements on from now until the platform is reset, at the level
// given; once on, the level stays as it was first asked.
void enable_announcements(announcement_level level = announcement_level::normal);
bool announcements_enabled();

// Each clock's time text as the play screen last showed it ("" when it
// shows none), and whose clock runs (0 White, 1 Black, -1 none): for front
// ends that show the clocks apart.
const char* announced_clock_time(int side);
int announced_mover();

// The announcement last made, `said`, as a reader that follows lines
// wants it: a turn gives both clocks, as the read key does ("Move 12.
// White 1 hour 3 minutes 20 seconds, running. Black 58 minutes 10
// seconds."). said itself when it is not the last one made.
const char* announcement_as_lines(const char* said);

// Both clocks as play last showed them, for when the program ends: the
// mover's clock "stopped", or "out of time" after a flag fall. False when
// the game never reached play.
bool final_clocks_line(char* line, size_t size);
