#include "screens/title_screen.h"

#include "platform/program/graphics.h"
#include "platform/program/services.h"

namespace {

constexpr int16_t title_background = 3;
const char* const title_text = "Kalvendrome";
const char* const credit_text = "the Kalvendrome authors";
const char* const contact_text = "Project home, licence and help: see the README";

// The two-dial game clock: a brown case drawn in depth, yellow dials with
// hands, and a white button above each dial.
void draw_clock_picture() {
    setfillstyle(solid_fill, 6);
    bar3d(150, 180, 460, 280, 50, 1);

    setfillstyle(solid_fill, 14);
    pieslice(230, 230, 0, 360, 40);
    pieslice(380, 230, 0, 360, 40);
    circle(230, 230, 2);
    circle(380, 230, 2);
    line(230, 230, 230, 200);
    line(380, 230, 380, 260);

    setfillstyle(solid_fill, 15);
    bar(220, 161, 240, 165);
    bar(370, 164, 390, 165);
}

}  // namespace

void show_title_screen() {
    start_graphics(title_background);

    settextstyle(gothic_font, horiz_dir, 9);
    settextjustify(centre_text, 1);
    setcolor(12);
    outtextxy(320, 50, title_text);

    settextstyle(triplex_font, horiz_dir, 1);
    setcolor(1);  // also the outline colour of the whole picture
    outtextxy(319, 320, "by");

    draw_clock_picture();

    settextstyle(triplex_font, horiz_dir, 4);
    setcolor(1);
    outtextxy(316, 354, credit_text);

    settextstyle(triplex_font, horiz_dir, 1);
    setcolor(6);
    outtextxy(320, 388, contact_text);

    wait_seconds(1);

    settextstyle(triplex_font, horiz_dir, 1);
    setcolor(4);
    outtextxy(316, 454, "PRESS A KEY");

    read_key();
    closegraph();
}
