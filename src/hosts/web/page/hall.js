// The hall's page: every board's state from the hall's MQTT broker over
// WebSockets, its times counted on between messages, and the boards that
// need the arbiter first. Nothing a board sends is trusted: a message that
// is not what a board writes is dropped whole.
'use strict';
(() => {
  const address = new URLSearchParams(location.search);
  const brokerUrl = address.get('broker') || 'ws://127.0.0.1:9001';
  const hall = address.get('hall') || 'hall';
  const $ = (id) => document.getElementById(id);

  // A running board sends its state at least every 10 s.
  const silentMs = 30_000;
  const largestMessage = 8192;
  const highestBoard = 9999;
  const sides = ['white', 'black'];
  // What needs the arbiter, the most urgent first.
  const reasons = ['flag', 'offline', 'stopped', 'conflict', 'gap', 'low'];
  const reasonWords = {flag: null, offline: 'Offline', stopped: 'Clocks stopped', conflict: 'Two boards send as one',
    gap: null, low: 'Under a minute'};
  // A board's missing turns are told as ranges, so that no sequence number
  // can make the page keep more than a few.
  const mostGaps = 20;

  const boards = new Map();
  let connected = false;
  let cutAtMs = null;
  let client = null;
  let soundOn = true;
  let audio = null;
  let newestCall = null;
  // For the tests: how often the page has called the arbiter, what it
  // dropped, and when each board's latest state came.
  const seen = {calls: 0, dropped: 0, stateMs: {}};
  window.hallPage = seen;

  const link = $('link');
  const grid = $('grid');
  const say = (text) => { if (link.textContent !== text) link.textContent = text; };

  if (!/^[A-Za-z0-9_-]{1,48}$/.test(hall) || !/^wss?:\/\/[^\s/]+(\/[^\s]*)?$/.test(brokerUrl)) {
    say('This page wants an address like hall.html?broker=ws://HOST:9001&hall=HALL (a hall is 1 to 48 letters, digits, - or _).');
    document.body.classList.add('cut');
    return;
  }
  $('heading').textContent = `Hall ${hall}`;
  document.title = `Hall ${hall}`;

  // --- What a board sends, checked field by field.
  const isWhole = (value, low, high) => Number.isInteger(value) && value >= low && value <= high;
  const oneOf = (value, allowed) => allowed.includes(value);
  const text = (value, length) => value === null || value === undefined ? '' :
    typeof value === 'string' && value.length <= length ? value : undefined;

  function readSide(side) {
    if (typeof side !== 'object' || side === null || Array.isArray(side)) return null;
    const name = text(side.name, 64);
    const seconds = side.seconds === null ? null : side.seconds;
    if (name === undefined || (seconds !== null && !isWhole(seconds, 0, 1e7))) return null;
    const overtime = side.overtime_seconds ?? 0;
    const penalty = side.penalty ?? 0;
    if (!isWhole(overtime, 0, 1e7) || !isWhole(penalty, 0, 1e7)) return null;
    return {name, seconds, overtime, penalty};
  }

  function readState(message, number) {
    if (typeof message !== 'object' || message === null || Array.isArray(message)) return null;
    if (message.board !== undefined && message.board !== number) return null;
    const state = {
      phase: message.phase, turn: message.turn ?? null, running: message.running, paused: message.paused,
      flag: message.flag ?? null, move: message.move ?? 0, mode: message.mode ?? 'normal',
      control: text(message.time_control, 120), delay: message.delay_seconds ?? 0,
      bronstein: message.bronstein_seconds ?? 0, penaltyRule: message.penalty_rule ?? 'six_seconds',
      exitCode: message.exit_code ?? null, stampMs: message.stamp_ms, source: message.source,
    };
    const good = oneOf(state.phase, ['setup', 'play', 'ended']) && oneOf(state.turn, [null, ...sides]) &&
      typeof state.running === 'boolean' && typeof state.paused === 'boolean' &&
      oneOf(state.flag, [null, ...sides]) && isWhole(state.move, 0, 1e6) && oneOf(state.mode, ['normal', 'word_game']) &&
      state.control !== undefined && /^[0-9/:+,]*$/.test(state.control) && isWhole(state.delay, 0, 1e6) &&
      isWhole(state.bronstein, 0, 1e6) && oneOf(state.penaltyRule, ['minute', 'six_seconds']) &&
      (state.exitCode === null || isWhole(state.exitCode, 0, 255)) && Number.isFinite(state.stampMs) &&
      typeof state.source === 'string' && state.source.length <= 160;
    if (!good) return null;
    for (const side of sides) {
      state[side] = readSide(message[side]);
      if (!state[side]) return null;
    }
    return state;
  }

  // A turn: only what the page uses of it. A board's own resent turns
  // come again with their old numbers, which is no fault.
  function readTurn(message, number) {
    if (typeof message !== 'object' || message === null || Array.isArray(message)) return null;
    if (message.board !== undefined && message.board !== number) return null;
    const turn = {game: message.game, sequence: message.sequence, source: message.source,
      player: message.player, periodsLeft: message.periods_left ?? 0};
    const good = typeof turn.game === 'string' && turn.game.length <= 40 && isWhole(turn.sequence, 1, 1e9) &&
      typeof turn.source === 'string' && turn.source.length <= 160 && isWhole(turn.periodsLeft, 0, 1e4);
    return good ? turn : null;
  }

  // --- Times.
  const clockText = (seconds) => {
    const hours = Math.floor(seconds / 3600);
    const minutes = Math.floor(seconds / 60) % 60;
    const rest = String(seconds % 60).padStart(2, '0');
    return hours > 0 ? `${hours}:${String(minutes).padStart(2, '0')}:${rest}` : `${minutes}:${rest}`;
  };
  const penaltyOf = (overtime, rule) => rule === 'minute' ? Math.ceil(overtime / 60) * 10 : Math.floor(overtime / 6);

  // Until when the board's times are known: now, or the moment the page
  // lost the broker, or the board's last word when it went silent.
  function knownUntil(board, nowMs) {
    let until = connected ? nowMs : cutAtMs;
    if (board.offline) until = Math.min(until, board.heardMs);
    return until;
  }

  // A side's time: {seconds} or {overtime, penalty}, or null when not shown.
  function sideTime(board, side, nowMs) {
    const state = board.state;
    const given = state[side];
    if (given.seconds === null) return null;
    let left = given.seconds - given.overtime;
    if (state.running && state.turn === side) left -= Math.max(0, Math.floor((knownUntil(board, nowMs) - board.baseMs) / 1000));
    if (state.mode === 'word_game' && (left < 0 || given.overtime > 0)) {
      const overtime = Math.max(0, -left);
      return {overtime, penalty: overtime === given.overtime ? given.penalty : penaltyOf(overtime, state.penaltyRule)};
    }
    return {seconds: Math.max(0, left)};
  }
  const timeText = (time) => time === null ? '' : time.seconds !== undefined ? clockText(time.seconds) :
    `OT ${clockText(time.overtime)} · ${time.penalty} pts`;

  // A duration in few letters: 2h, 1h30, 5m, 1m30s, 45s.
  const shortTime = (seconds) => {
    const hours = Math.floor(seconds / 3600);
    const minutes = Math.floor(seconds / 60) % 60;
    if (hours) return `${hours}h${minutes ? minutes : ''}`;
    return minutes ? `${minutes}m${seconds % 60 ? seconds % 60 + 's' : ''}` : `${seconds % 60}s`;
  };

  // The mode and time control in words, as read aloud, and in the few
  // letters the grid has room for (40/2h 1h, WG 25m, 5m+3s).
  function controlText(state, periodsLeft) {
    const stages = state.control ? state.control.split(',')[0].split(':').map((stage) => {
      const [moves, rest] = stage.includes('/') ? stage.split('/') : [null, stage];
      const [seconds, increment] = rest.split('+').map(Number);
      return {moves, seconds: seconds || 0, increment};
    }) : [];
    const parts = [state.mode === 'word_game' ? 'Word game' : 'Normal'];
    const short = [state.mode === 'word_game' ? 'WG' : ''];
    if (stages.length) {
      parts.push(stages.map(({moves, seconds, increment}) =>
        `${moves ? moves + ' moves in ' : ''}${clockText(seconds)}${increment ? ' +' + increment + 's' : ''}`).join(', then '));
      short.push(stages.map(({moves, seconds, increment}) =>
        `${moves ? moves + '/' : ''}${shortTime(seconds)}${increment ? '+' + increment + 's' : ''}`).join(' '));
    }
    if (state.control && state.control.includes(',')) parts.push('(times differ)'), short.push('≠');
    if (state.delay) parts.push(`delay ${state.delay}s`), short.push(`d${state.delay}s`);
    if (state.bronstein) parts.push(`Bronstein ${state.bronstein}s`), short.push(`B${state.bronstein}s`);
    // Periods left as the sides' last turns told them (byo-yomi, Canadian).
    if (periodsLeft.white !== undefined || periodsLeft.black !== undefined) {
      parts.push(`periods left: White ${periodsLeft.white ?? 'unknown'}, Black ${periodsLeft.black ?? 'unknown'}`);
      short.push(`p${periodsLeft.white ?? '?'}/${periodsLeft.black ?? '?'}`);
    }
    return {spoken: parts.join(' · '), shown: short.filter(Boolean).join(' ') || 'Normal'};
  }

  function endText(state) {
    if (state.flag) return `${state.flag === 'white' ? 'White' : 'Black'}'s flag fell`;
    if (state.phase === 'ended') return state.exitCode === 2 ? 'Stopped by the arbiter' : state.exitCode === 1 ? 'Flag fell' : 'Ended';
    if (state.phase === 'setup') return 'Setting up';
    return state.paused ? 'Paused' : state.running ? 'Playing' : 'Waiting';
  }

  // --- Each board's row, written only where its text changed.
  const columns = ['white', 'whiteTime', 'black', 'blackTime', 'turn', 'move', 'mode', 'status'];
  function newBoard(number) {
    const row = document.createElement('tr');
    const head = document.createElement('th');
    head.scope = 'row';
    head.textContent = String(number);
    row.append(head);
    const cells = {};
    for (const column of columns) {
      cells[column] = document.createElement('td');
      cells[column].className = column;
      row.append(cells[column]);
    }
    const board = {number, state: null, baseMs: 0, heardMs: 0, online: null, offline: false, since: {}, reason: null,
      row, cells, texts: {}, rowClass: '', sortSeconds: Infinity,
      // The turns: this game's highest number (null: not yet heard since
      // the page connected), the ranges missing, the periods left.
      game: null, highest: null, gaps: [], periods: {},
      // Who sends as this board: the latest source, the earlier ones, and
      // a conflict once an earlier one sends again.
      source: null, earlier: new Set(), sourceHeardMs: new Map(), conflict: null,
      // The least delay its states came with, for the source it was seen for.
      offsetMs: null, offsetSource: null};
    boards.set(number, board);
    return board;
  }

  function put(board, column, value) {
    if (board.texts[column] === value) return;
    board.texts[column] = value;
    board.cells[column].textContent = value;
  }
  // The mode: its words for a screen reader, its short form on the screen.
  function putMode(board, mode) {
    const value = mode ? `${mode.spoken}|${mode.shown}` : '';
    if (board.texts.mode === value) return;
    board.texts.mode = value;
    if (!mode) {
      board.cells.mode.textContent = '';
      return;
    }
    const spoken = document.createElement('span');
    spoken.className = 'spoken';
    spoken.textContent = mode.spoken;
    const shown = document.createElement('span');
    shown.ariaHidden = 'true';
    shown.textContent = mode.shown;
    board.cells.mode.replaceChildren(spoken, shown);
  }
  // Overtime's points go smaller beside it, in the same text.
  function putTime(board, column, value) {
    if (board.texts[column] === value) return;
    const at = value.indexOf(' · ');
    board.cells[column].classList.toggle('overtime', at >= 0);
    if (at < 0) {
      put(board, column, value);
      return;
    }
    board.texts[column] = value;
    const points = document.createElement('span');
    points.className = 'points';
    points.textContent = value.slice(at);
    board.cells[column].replaceChildren(value.slice(0, at), points);
  }

  const gapText = (gaps) => {
    const [first, last] = gaps[0];
    const more = gaps.length > 1 ? ` and ${gaps.length - 1} more` : '';
    return first === last ? `Turn ${first} missing${more}` : `Turns ${first}–${last} missing${more}`;
  };

  const since = (fromMs, nowMs) => clockText(Math.max(0, Math.floor((nowMs - fromMs) / 1000)));

  // Works out what needs the arbiter and writes the row; true when the
  // board's place in the order may have changed.
  function refresh(board, nowMs) {
    const state = board.state;
    board.offline = board.online === false || (connected && state !== null && state.running && nowMs - board.heardMs > silentMs);
    const times = state ? sides.map((side) => sideTime(board, side, nowMs)) : [null, null];
    if (board.conflict && board.conflict.some((source) => !(nowMs - (board.sourceHeardMs.get(source) ?? 0) < silentMs)))
      board.conflict = null;
    const present = {
      flag: state !== null && (state.flag !== null || (state.phase === 'ended' && state.exitCode === 1)),
      offline: board.offline,
      stopped: state !== null && state.phase === 'play' && state.paused,
      conflict: board.conflict !== null,
      gap: board.gaps.length > 0,
      low: state !== null && state.phase === 'play' && state.flag === null &&
        times.some((time) => time !== null && time.seconds !== undefined && time.seconds < 60),
    };
    for (const reason of reasons) {
      if (!present[reason]) delete board.since[reason];
      else if (board.since[reason] === undefined) board.since[reason] = reason === 'offline' && board.online !== false ? board.heardMs : nowMs;
    }
    const reason = reasons.find((name) => present[name]) || null;
    const called = reason !== null && board.reason === null;
    board.reason = reason;

    put(board, 'white', state?.white.name || '');
    put(board, 'black', state?.black.name || '');
    putTime(board, 'whiteTime', state ? timeText(times[0]) : board.online === false ? '' : '…');
    putTime(board, 'blackTime', state ? timeText(times[1]) : board.online === false ? '' : '…');
    put(board, 'turn', state?.turn ? (state.turn === 'white' ? 'White' : 'Black') : '');
    put(board, 'move', state && state.move > 0 ? String(state.move) : '');
    putMode(board, state ? controlText(state, board.periods) : null);
    let status = state ? endText(state) : board.online === false ? 'Offline' : 'Waiting for its state';
    if (reason === 'gap') status = gapText(board.gaps);
    if (reason) status = `${reasonWords[reason] || status} ${since(board.since[reason], nowMs)}`;
    if (reason && reason !== 'flag' && state && state.flag) status += ` · ${endText(state)}`;
    put(board, 'status', status);

    const rowClass = [reason ? 'needs needs-' + reason : '', state?.turn ? 'turn-' + state.turn : '',
      board.offline ? 'offline' : '', state ? '' : 'unknown'].filter(Boolean).join(' ');
    if (rowClass !== board.rowClass) {
      board.rowClass = rowClass;
      board.row.className = rowClass;
    }
    const least = Math.min(...times.map((time) => time === null ? Infinity : time.seconds ?? -time.overtime));
    board.reasonChanged = board.lastReason !== reason;
    const moved = board.reasonChanged || least !== board.sortSeconds;
    board.sortSeconds = least;
    board.lastReason = reason;
    if (called) callArbiter(board);
    return moved;
  }

  // --- The arbiter's call: a tone and the title.
  function callArbiter(board) {
    seen.calls += 1;
    newestCall = board.number;
    if (!soundOn) return;
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const level = audio.createGain();
      tone.frequency.value = 880;
      level.gain.setValueAtTime(0.2, audio.currentTime);
      level.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.4);
      tone.connect(level).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.4);
    } catch {
      // no sound on this machine: the title still says it
    }
  }
  $('sound').addEventListener('click', (event) => {
    soundOn = !soundOn;
    event.currentTarget.setAttribute('aria-pressed', String(soundOn));
    event.currentTarget.textContent = soundOn ? 'Sound on' : 'Sound off';
  });

  // --- The order and the panes: tables side by side, each with its header.
  const paneHeader = '<colgroup><col class="board"><col class="name"><col class="time"><col class="name">' +
    '<col class="time"><col class="turn"><col class="move"><col class="mode"><col></colgroup><thead><tr><th scope="col">Board</th><th scope="col">White</th><th scope="col">Time</th>' +
    '<th scope="col">Black</th><th scope="col">Time</th><th scope="col">Turn</th><th scope="col">Move</th>' +
    '<th scope="col">Mode</th><th scope="col">Arbiter</th></tr></thead>';
  const panes = [];
  let lastSummary = '';

  function section() {
    const from = Number($('from').value) || 1;
    const to = Number($('to').value) || highestBoard;
    return [Math.min(from, to), Math.max(from, to)];
  }

  function order() {
    const [from, to] = section();
    const byTime = $('sort').value === 'time';
    const shown = [...boards.values()].filter((board) => board.number >= from && board.number <= to);
    const rank = (board) => board.reason === null ? reasons.length : reasons.indexOf(board.reason);
    shown.sort((a, b) => rank(a) - rank(b) || (byTime ? a.sortSeconds - b.sortSeconds : 0) || a.number - b.number);
    const density = $('density').value;
    const dense = density === 'dense' || (density === 'auto' && shown.length > 150);
    document.body.classList.toggle('dense', dense);
    const count = Math.max(1, Math.min(Math.floor(window.innerWidth / (dense ? 600 : 620)), Math.ceil(shown.length / 10) || 1));
    while (panes.length < count) {
      const table = document.createElement('table');
      table.innerHTML = paneHeader + '<tbody></tbody>';
      panes.push({table, body: table.tBodies[0], rows: []});
    }
    while (panes.length > count) panes.pop().table.remove();
    grid.style.setProperty('--panes', String(count));
    const each = Math.ceil(shown.length / count);
    panes.forEach((pane, index) => {
      if (pane.table.parentNode !== grid) grid.append(pane.table);
      const rows = shown.slice(index * each, (index + 1) * each).map((board) => board.row);
      // Moves only the rows out of place: by least time most keep theirs.
      if (rows.length !== pane.rows.length || rows.some((row, at) => row !== pane.rows[at])) {
        const body = pane.body;
        rows.forEach((row, at) => { if (body.children[at] !== row) body.insertBefore(row, body.children[at] || null); });
        while (body.children.length > rows.length) body.lastChild.remove();
        pane.rows = rows;
      }
      pane.table.hidden = rows.length === 0;
    });
    const needing = shown.filter((board) => board.reason !== null);
    const summary = `${shown.length} board${shown.length === 1 ? '' : 's'}` +
      (needing.length ? `, ${needing.length} need${needing.length === 1 ? 's' : ''} the arbiter` : ', none needs the arbiter');
    if (summary !== lastSummary) $('summary').textContent = lastSummary = summary;
    const title = needing.length ? `(${needing.length}) ` + (newestCall !== null && boards.get(newestCall)?.reason ?
      `Board ${newestCall} needs the arbiter · ` : '') + `Hall ${hall}` : `Hall ${hall}`;
    if (document.title !== title) document.title = title;
  }

  // What came is drawn together, at most every drawGapMs: each drawing of
  // a large grid costs its layout and paint whatever changed, so a hall
  // of 500 boards draws five times a second, not at each message.
  const drawGapMs = 200;
  let reorderDue = false;
  const dirty = new Set();
  let drawDue = false;
  let drawnMs = 0;
  function draw() {
    drawDue = false;
    const nowMs = Date.now();
    drawnMs = nowMs;
    for (const board of dirty) if (refresh(board, nowMs)) reorderDue = true;
    dirty.clear();
    if (reorderDue) {
      reorderDue = false;
      order();
    }
  }
  function later(board) {
    if (board) dirty.add(board);
    if (!drawDue) {
      drawDue = true;
      setTimeout(draw, Math.max(0, drawnMs + drawGapMs - Date.now()));
    }
  }
  for (const id of ['sort', 'from', 'to', 'density']) $(id).addEventListener('input', () => { reorderDue = true; later(); });
  window.addEventListener('resize', () => { reorderDue = true; later(); });

  // One timer for all: on each whole second every board's times move on.
  function tick() {
    const nowMs = Date.now();
    const byTime = $('sort').value === 'time';
    for (const board of boards.values()) {
      if (board.state === null && board.online !== false) continue;
      if (refresh(board, nowMs) && (byTime || board.reasonChanged)) reorderDue = true;
    }
    drawnMs = nowMs;
    if (reorderDue) {
      reorderDue = false;
      order();
    }
    setTimeout(tick, 1000 - (Date.now() % 1000) + 5);
  }
  setTimeout(tick, 1000 - (Date.now() % 1000) + 5);

  // --- The broker.
  const prefix = `kalvendrome/${hall}/board/`;
  function onMessage(topic, payload, packet) {
    if (!topic.startsWith(prefix)) return;
    const [numberText, kind, ...more] = topic.slice(prefix.length).split('/');
    const number = Number(numberText);
    if (more.length || !/^[1-9][0-9]{0,3}$/.test(numberText) || number > highestBoard || payload.length > largestMessage) {
      seen.dropped += 1;
      return;
    }
    const words = new TextDecoder().decode(payload);
    const nowMs = Date.now();
    if (kind === 'online') {
      if (words !== 'true' && words !== 'false') {
        seen.dropped += 1;
        return;
      }
      const board = boards.get(number) || newBoard(number);
      board.online = words === 'true';
      if (board.online) board.heardMs = nowMs;
      reorderDue = true;
      later(board);
      return;
    }
    if (kind === 'turns') {
      let turn = null;
      try {
        turn = readTurn(JSON.parse(words), number);
      } catch {
        turn = null;
      }
      if (turn === null) {
        seen.dropped += 1;
        return;
      }
      const board = boards.get(number) || newBoard(number);
      noteSource(board, turn.source, nowMs);
      noteTurn(board, turn);
      later(board);
      return;
    }
    if (kind !== 'state') return;
    let state = null;
    try {
      state = readState(JSON.parse(words), number);
    } catch {
      state = null;
    }
    if (state === null) {
      seen.dropped += 1;
      return;
    }
    const board = boards.get(number) || newBoard(number);
    // A kept state is an old picture: it says nothing of who sends now.
    if (!(packet && packet.retain)) noteSource(board, state.source, nowMs);
    board.state = state;
    seen.stateMs[number] = nowMs;
    // A state counts from its stamp moved onto this machine's clock: by
    // the least delay its board's states have come with, free of the two
    // machines' clocks, which an old state sent again (a board back on
    // the broker resends its last) cannot fool. Never from the future.
    const retained = Boolean(packet && packet.retain);
    if (board.offsetSource !== state.source) {
      board.offsetSource = state.source;
      board.offsetMs = null;
    }
    if (!retained) board.offsetMs = Math.min(board.offsetMs ?? Infinity, nowMs - state.stampMs);
    board.baseMs = Math.min(nowMs, state.stampMs + (board.offsetMs ?? 0));
    board.heardMs = board.baseMs;
    reorderDue = true;
    later(board);
  }

  // Two boards that claim one number: the one that had stopped sending
  // sends again. A board started anew has a new source, which is no fault.
  function noteSource(board, source, nowMs) {
    board.sourceHeardMs.set(source, nowMs);
    if (board.source === null || board.source === source) {
      board.source = source;
      return;
    }
    if (board.earlier.has(source) && board.conflict === null) board.conflict = [board.source, source];
    board.earlier.add(board.source);
    board.source = source;
    // A few sources a board are all a hall sees; more are forgotten.
    if (board.earlier.size > 8) board.earlier.delete(board.earlier.values().next().value);
    if (board.sourceHeardMs.size > 10) board.sourceHeardMs.delete(board.sourceHeardMs.keys().next().value);
  }

  // A turn's number against the game's: one skipped is a gap until it comes.
  function noteTurn(board, turn) {
    if (turn.game !== board.game) {
      if (board.game !== null && turn.game < board.game) return;  // an older game's turn, resent
      board.game = turn.game;
      board.highest = null;
      board.gaps = [];
      board.periods = {};
    }
    if (turn.periodsLeft > 0 || board.periods.white !== undefined || board.periods.black !== undefined) {
      if (turn.player === 'White') board.periods.white = turn.periodsLeft;
      if (turn.player === 'Black') board.periods.black = turn.periodsLeft;
    }
    const sequence = turn.sequence;
    if (board.highest === null) {
      board.highest = sequence;
    } else if (sequence > board.highest) {
      if (sequence > board.highest + 1 && board.gaps.length < mostGaps) board.gaps.push([board.highest + 1, sequence - 1]);
      board.highest = sequence;
    } else {
      // A late one fills its place in a gap.
      const at = board.gaps.findIndex(([first, last]) => sequence >= first && sequence <= last);
      if (at >= 0) {
        const [first, last] = board.gaps[at];
        const rest = [[first, sequence - 1], [sequence + 1, last]].filter(([low, high]) => low <= high);
        board.gaps.splice(at, 1, ...rest);
      }
    }
  }

  function cutOff(why) {
    if (connected) {
      connected = false;
      cutAtMs = Date.now();
    }
    cutAtMs = cutAtMs ?? Date.now();
    document.body.classList.add('cut');
    const at = new Date(cutAtMs).toLocaleTimeString();
    say(`Cut off from the broker ${brokerUrl} since ${at}${why ? ` (${why})` : ''}: times are stopped where they were known; trying again.`);
    // The banner and the stopped times show together.
    for (const board of boards.values()) dirty.add(board);
    draw();
  }

  function connect() {
    const login = JSON.parse(sessionStorage.getItem(`hall-login ${brokerUrl}`) || 'null');
    const options = {reconnectPeriod: 2000, connectTimeout: 10_000, clean: true, resubscribe: true};
    if (login) Object.assign(options, {username: login.user, password: login.password});
    client = mqtt.connect(brokerUrl, options);
    client.on('connect', () => {
      connected = true;
      cutAtMs = null;
      document.body.classList.remove('cut');
      say(`Connected to ${brokerUrl}.`);
      // Kept states come again: until each arrives, no time is shown.
      // The turns sent meanwhile are lost to this page, not to the hall: the
      // count of each game begins again at its next turn.
      for (const board of boards.values()) {
        board.state = null;
        board.online = null;
        board.since = {};
        board.highest = null;
        dirty.add(board);
      }
      // At once: no time from before the cut shows ungreyed.
      reorderDue = true;
      draw();
      client.subscribe({[`${prefix}+/state`]: {qos: 0}, [`${prefix}+/online`]: {qos: 0}, [`${prefix}+/turns`]: {qos: 1}});
    });
    client.on('message', onMessage);
    client.on('close', () => cutOff(''));
    client.on('error', (error) => {
      // 4 and 5: the broker wants another user or password.
      if (error && (error.code === 4 || error.code === 5 || error.code === 134 || error.code === 135)) {
        client.end(true);
        cutOff('the broker asks for a user and password');
        $('login').hidden = false;
        $('user').value = login ? login.user : '';
        $('user').focus();
      }
    });
  }
  $('login').addEventListener('submit', (event) => {
    event.preventDefault();
    sessionStorage.setItem(`hall-login ${brokerUrl}`, JSON.stringify({user: $('user').value, password: $('password').value}));
    $('password').value = '';
    $('login').hidden = true;
    connect();
  });
  cutOff('connecting');
  say(`Connecting to ${brokerUrl}…`);
  connect();

  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  }
})();
