// The imports of the browser host (web_page.h). Each hands over to the
// page script (page/page.js, as Module.page), which owns the canvas, the
// audio and the input.
mergeInto(LibraryManager.library, {
  kv_now_ms: function () {
    return Module.page.now();
  },
  kv_wait: function (timeout_ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.sleep(timeout_ms, wakeUp);
    });
  },
  kv_halt: function () {
    return Asyncify.handleSleep(function () {});
  },
  kv_draw: function (rgba, x, y, width, height, picture_width, picture_height) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.page.draw(pixels, x, y, width, height, picture_width, picture_height);
  },
  kv_audio_running: function () {
    return Module.page.audioRunning() ? 1 : 0;
  },
  kv_has_tone: function (frequency_hz) {
    return Module.page.hasTone(frequency_hz) ? 1 : 0;
  },
  kv_tone_samples: function (frequency_hz, samples, count, sample_rate_hz) {
    Module.page.toneSamples(frequency_hz, new Int16Array(HEAPU8.buffer, samples, count), sample_rate_hz);
  },
  kv_speaker: function (on, frequency_hz, at_ms) {
    Module.page.speaker(on !== 0, frequency_hz, at_ms);
  },
  kv_stdout_line: function (text, length) {
    Module.page.stdoutLine(UTF8ToString(text, length));
  },
  kv_log_wanted: function () {
    return Module.page.logWanted ? 1 : 0;
  },
  kv_log_line: function (text, length) {
    console.log(UTF8ToString(text, length));
  },
  kv_announce: function (text, length) {
    Module.page.announce(UTF8ToString(text, length));
  },
  kv_clocks: function (white, black, mover) {
    Module.page.clocks(UTF8ToString(white), UTF8ToString(black), mover);
  },
  kv_table_screen: function (record, length) {
    Module.page.tableScreen(UTF8ToString(record, length));
  },
  kv_table_state: function (program_state, turn_side, turn_passed) {
    Module.page.tableState(program_state, turn_side, turn_passed !== 0);
  },
  kv_table_place: function (place, colour, text, length) {
    Module.page.tablePlace(place, colour, UTF8ToString(text, length));
  },
  kv_board_begin: function (link, length) {
    Module.page.board.begin(JSON.parse(UTF8ToString(link, length)));
  },
  kv_board_state: function (message, length) {
    Module.page.board.state(UTF8ToString(message, length));
  },
  kv_board_turn: function (message, length) {
    Module.page.board.turn(UTF8ToString(message, length));
  },
  kv_board_ended: function () {
    Module.page.board.ended();
  },
  kv_refused: function (text, length) {
    Module.page.refused(UTF8ToString(text, length));
  },
  kv_ended: function (exit_code) {
    Module.page.ended(exit_code);
  },
});
