// The title screen shown once at start; returns in text mode after a key.
#pragma once

void show_title_screen();
