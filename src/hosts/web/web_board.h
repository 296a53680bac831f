// The browser's clock as a board of a tournament hall (the page's address
// has hall=ws://HOST:PORT/HALL&board=N): the same state and turns as a
// native board's, made by the same code, handed to the page, whose board.js
// keeps them and publishes them over the broker's WebSockets.
#pragma once

#include "game/program_options.h"
#include "hosts/hall/hall_options.h"

// Once the host is installed, with the options the front door read: the
// page hears where to connect, and from then on every state and turn.
void begin_web_board(const hall_options& hall, const program_options& program);
