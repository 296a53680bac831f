// The graphics surface: a 640x480, 16-colour screen with the drawing calls
// the program uses. Settings stay in force until set again.
#pragma once

#include <cstdint>

// Fonts for settextstyle.
constexpr int default_font = 0;  // built-in 8x8 bitmap font
constexpr int triplex_font = 1;
constexpr int gothic_font = 4;

constexpr int horiz_dir = 0;

// settextjustify codes.
constexpr int left_text = 0;
constexpr int centre_text = 1;
constexpr int right_text = 2;
constexpr int bottom_text = 0;
constexpr int top_text = 2;

// Fill patterns for setfillstyle.
constexpr int empty_fill = 0;
constexpr int solid_fill = 1;
constexpr int alternating_fill = 9;  // rows CC and 33
constexpr int fill_pattern_count = 11;

constexpr int solid_line = 0;
constexpr int norm_width = 1;

// Enters graphics mode with every setting at its default, then sets the
// background colour.
void start_graphics(int16_t background_colour);

void setbkcolor(int16_t colour);
void closegraph();  // back to the start-up text mode
void setcolor(int16_t colour);
void settextstyle(int16_t font, int16_t direction, int16_t size);
void settextjustify(int16_t horizontal, int16_t vertical);
void outtextxy(int16_t x, int16_t y, const char* text);
void setfillstyle(int16_t pattern, int16_t colour);
void setlinestyle(int16_t style, uint16_t pattern, int16_t thickness);
void bar(int16_t left, int16_t top, int16_t right, int16_t bottom);
void bar3d(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t depth, int16_t top_flag);
void pieslice(int16_t x, int16_t y, int16_t start_angle, int16_t end_angle, uint16_t radius);
void circle(int16_t x, int16_t y, uint16_t radius);
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
