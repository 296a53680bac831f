// Announcements for players who cannot see the screen: short plain words
// made from what the program draws and prints, handed to the front end
// (host::announce) when the program waits. Off unless asked for; then the
// read key, c or C, reads both clocks during play without reaching the
// program.
#pragma once

#include <cstddef>
#include <cstdint>

// Announcements on from now until the platform is reset.
void enable_announcements();
bool announcements_enabled();

// Each clock's time text as the play screen last showed it ("" when it
// shows none), and whose clock runs (0 White, 1 Black, -1 none): for front
// ends that show the clocks apart.
const char* announced_clock_time(int side);
int announced_mover();

// Both clocks as the screen shows them, on one line: "Move 12. White
// 01:03:20, running. Black 00:58:10." False when no play screen is up.
bool clock_status_line(char* line, size_t size);
