// The clock's page: starts the program (kalvendrome.js and .wasm), shows its
// screen on the canvas or as the table view (table.js), gives it keys, taps
// and the key buttons, plays its speaker, keeps the screen awake, and makes
// the site work offline.
'use strict';
(function () {
  // The PC's command tail holds 126 characters; a longer args is cut.
  const longestArguments = 126;
  // How far ahead of the audio clock a switch is placed, so that it is
  // never already past when the audio thread reaches it.
  const audioLeadSeconds = 0.03;
  // A pause longer than this between the wall clock and the page's clock
  // is the machine's sleep, which the page's clock does not count.
  const sleepGapMs = 1000;
  // The picture's digits are this many pixels high; below this many
  // millimetres they cannot be read across a board, and the table view is
  // the default.
  const digitPixels = 33;
  const readableDigitMm = 8;
  // A second tap on Esc within this long ends the game.
  const escConfirmMs = 3000;
  // A key button takes no tap this long after it appeared or was armed:
  // such a tap is the second half of a double tap meant for what stood
  // there before.
  const buttonSettleMs = 500;
  // Nothing this soon after the end starts a new game: the end screen is
  // the game's result, and a tap or key then belongs to the game.
  const endSettleMs = 2000;
  // The play screen's rows between the labels and the times, empty at the
  // end; and the colour of the report in each player's half.
  const emptyBandTop = 148;
  const emptyBandBottom = 296;
  const reportColour = 0;

  const params = new URLSearchParams(location.search);
  const flagSet = (name) => params.get(name) === '1';
  // Percent escapes decoded where they are whole; any other text stays as
  // it stands (a stray % too).
  function decodeLoosely(text) {
    return text.replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
      try {
        return decodeURIComponent(run);
      } catch (error) {
        return run;
      }
    });
  }
  // args= as the address has it: the arguments apart at spaces (%20), and
  // a '+' the plus it is (--time-control=300+3), not the space a form would
  // make of it; %2B is a plus too.
  function addressArguments() {
    for (const pair of location.search.slice(1).split('&')) {
      const equals = pair.indexOf('=');
      if (decodeLoosely(equals < 0 ? pair : pair.slice(0, equals)) !== 'args') continue;
      const value = equals < 0 ? '' : decodeLoosely(pair.slice(equals + 1));
      return value.slice(0, longestArguments).split(' ').filter((a) => a !== '');
    }
    return [];
  }
  const programArguments = addressArguments();
  // In the table view either player can stop both clocks (a mistaken tap
  // is put right while they stand): the program is given the arbiter's
  // keys there, where the command tail has room for them.
  const arbiterOption = '--arbiter';
  function startArguments(view) {
    if (view !== 'table' || programArguments.includes(arbiterOption)) return programArguments;
    const longer = [...programArguments, arbiterOption];
    return longer.join(' ').length <= longestArguments ? longer : programArguments;
  }
  let arbiter = programArguments.includes(arbiterOption);
  // A board of a tournament hall: hall=ws://HOST:PORT/HALL&board=N, and
  // names=WHITE,BLACK and hall_user=NAME, as the program's hall options
  // (the front end's, not the command tail's). The password is asked on
  // the page, never taken from the address.
  const hallArguments = [];
  for (const [name, option] of [['hall', '--hall'], ['board', '--board'], ['names', '--names'], ['hall_user', '--hall-user']]) {
    if (params.has(name)) hallArguments.push(`${option}=${params.get(name)}`);
  }
  const hallWanted = params.has('hall');
  // The page's own links keep a board in its hall: following one must not
  // stop the board reporting.
  if (hallWanted) {
    for (const link of document.querySelectorAll('nav a')) {
      const target = new URL(link.href);
      for (const name of ['hall', 'board', 'names', 'hall_user']) {
        if (params.has(name)) target.searchParams.set(name, params.get(name));
      }
      link.href = target.href;
    }
  }

  const canvas = document.getElementById('screen');
  // Opaque, and drawn straight to the screen where the browser can: a
  // changed digit then costs the page about half as much.
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const stage = document.getElementById('stage');
  const message = document.getElementById('message');
  const status = document.getElementById('status');
  const againButton = document.getElementById('again');
  const muteButton = document.getElementById('mute');
  const muteNote = document.getElementById('mute-note');
  const keyRow = document.getElementById('keys');
  const picture = document.getElementById('picture');
  const tableElement = document.getElementById('table');
  const viewButton = document.getElementById('view');
  const facingButton = document.getElementById('facing');
  const escButton = document.getElementById('esc');
  const fullscreenButton = document.getElementById('fullscreen');
  const stopButton = document.getElementById('stop');
  const menuButton = document.getElementById('menu-button');
  const bar = document.getElementById('bar');
  const strip = document.getElementById('shared');
  const ending = document.getElementById('ending');
  const endingText = document.getElementById('ending-text');
  const report = document.getElementById('report');
  const table = window.KalvendromeTable.create(tableElement);
  const announcer = window.KalvendromeAnnounce.start(programArguments, document.getElementById('bar'),
    document.getElementById('clock-keys'));
  // A chosen time control is a new game on purpose: the page does not ask
  // whether to leave the old one.
  const timeControls = window.KalvendromeTimeControl.create(programArguments, (address) => {
    window.removeEventListener('beforeunload', guardGame);
    location.assign(address);
  });
  const titleTimeButton = document.getElementById('time-control-title');

  let ready = false;
  let ended = false;

  // What the page tells tests and the benchmark.
  // waits: how often the program handed the thread back, that is, how
  // often it woke.
  const state = {firstPictureMs: null, exitCode: null, phase: 'starting', view: null, tableDefault: null, waits: 0};
  window.kalvendrome = state;

  // --- Time: a clock that counts on while the tab is hidden and while the
  // machine sleeps, and never runs backwards.
  let lastPageMs = performance.now();
  let lastWallMs = Date.now();
  let sleptMs = 0;
  function now() {
    const pageMs = performance.now();
    const wallMs = Date.now();
    const gapMs = (wallMs - lastWallMs) - (pageMs - lastPageMs);
    if (gapMs > sleepGapMs) sleptMs += gapMs;
    lastPageMs = pageMs;
    lastWallMs = wallMs;
    return pageMs + sleptMs;
  }

  // --- The program's waits: one at a time, ended by a timer or by input.
  let wakeProgram = null;
  let wakeTimer = 0;
  function sleep(timeoutMs, wakeUp) {
    ++state.waits;
    wakeProgram = wakeUp;
    wakeTimer = setTimeout(wake, timeoutMs);
  }
  function wake() {
    if (wakeProgram === null) return;
    clearTimeout(wakeTimer);
    const wakeUp = wakeProgram;
    wakeProgram = null;
    wakeUp();
  }

  // --- Screen: the canvas is the PC's picture; CSS scales it by the
  // largest whole number of device pixels that fits, else as large as
  // fits. On a dense screen (a phone) a whole number below one CSS pixel
  // per picture pixel would leave the picture needlessly small, and there
  // an uneven device pixel cannot be seen: the picture fills the room.
  // The scale is the graphics screen's in every mode, and the canvas's
  // box keeps its size: the text screen's picture, less high, sits in it
  // at the same scale, and nothing on the page moves.
  function pictureScale() {
    const ratio = window.devicePixelRatio || 1;
    const fit = Math.min(stage.clientWidth * ratio / 640, stage.clientHeight * ratio / 480);
    const scale = fit >= 1 && Math.floor(fit) >= ratio ? Math.floor(fit) : fit;
    return scale / ratio;  // CSS pixels per picture pixel
  }
  // Millimetres of a CSS pixel, roughly: a desktop's are 1/96 inch, a
  // touch screen's smaller, a large tablet's in between.
  function cssPixelMm() {
    const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (!coarse) return 25.4 / 96;
    return Math.min(screen.width, screen.height) >= 900 ? 0.19 : 0.16;
  }
  function layout() {
    const scale = pictureScale();
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
    state.tableDefault = digitPixels * scale * cssPixelMm() < readableDigitMm;
    showView(chosenView() || (state.tableDefault ? 'table' : 'picture'));
    sizeKeyRow();
    placeEnding();
  }
  function draw(pixels, x, y, width, height, pictureWidth, pictureHeight) {
    if (canvas.width !== pictureWidth || canvas.height !== pictureHeight) {
      canvas.width = pictureWidth;
      canvas.height = pictureHeight;
    }
    context.putImageData(new ImageData(pixels, width, height), x, y);
    if (state.firstPictureMs === null) state.firstPictureMs = performance.now();
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.setAttribute('aria-pressed', document.fullscreenElement ? 'true' : 'false');
    layout();
  });

  // --- The two views: the picture, or the table view; the player's choice
  // is remembered, the address's view= overrides it for one visit.
  const stored = (name) => {
    try {
      return localStorage.getItem('kalvendrome.' + name);
    } catch (error) {
      return null;  // storage refused: nothing is remembered
    }
  };
  const store = (name, value) => {
    try {
      localStorage.setItem('kalvendrome.' + name, value);
    } catch (error) {
      // not remembered
    }
  };
  function chosenView() {
    const asked = params.get('view') || stored('view');
    return asked === 'table' || asked === 'picture' ? asked : null;
  }
  function showView(view) {
    if (state.view === view) return;
    state.view = view;
    picture.hidden = view !== 'picture';
    tableElement.hidden = view !== 'table';
    document.body.classList.toggle('table-view', view === 'table');
    if (view !== 'table') showMenu(false);
    placeKeys();
    showStop();
    viewButton.setAttribute('aria-pressed', view === 'table' ? 'true' : 'false');
    announcer.timersShown(view === 'picture');
    if (ready) Module._web_picture_shown(view === 'picture' ? 1 : 0);
    placeEnding();
  }
  viewButton.addEventListener('click', () => {
    const view = state.view === 'table' ? 'picture' : 'table';
    store('view', view);
    showView(view);
  });
  function showFacing(facing) {
    tableElement.classList.toggle('facing', facing);
    facingButton.setAttribute('aria-pressed', facing ? 'true' : 'false');
  }
  facingButton.addEventListener('click', () => {
    const facing = !tableElement.classList.contains('facing');
    store('facing', facing ? '1' : '0');
    showFacing(facing);
  });
  showFacing(stored('facing') !== '0');

  // --- What the program is doing, from the table's record: the key row
  // offers only the keys that do something now.
  let programRuns = false;
  let turnSide = -1;
  const phaseKeys = {
    starting: [13],
    title: [13],
    dialog: [48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 8, 13, 89, 78],
    play: [80, 27],
    stopped: [27],
    waiting: [13],
    ended: [13],
  };
  function phaseNow() {
    if (ended) return 'ended';
    if (table.mode === null) return 'starting';
    if (table.mode === 'text') return 'dialog';
    if (table.background !== 15) return 'title';
    if (stopped) return 'stopped';
    return programRuns ? 'play' : 'waiting';
  }
  // The arbiter's stop, as the play screen says it.
  let stopped = false;
  function showStop() {
    stopButton.hidden = !(arbiter && state.view === 'table' && (state.phase === 'play' || state.phase === 'stopped'));
    stopButton.textContent = stopped ? 'Resume' : 'Stop';
    tableElement.classList.toggle('stopped', stopped);
  }
  // In the table view the game's keys stand small in the strip between
  // the halves during play, where both players reach them; elsewhere in
  // their row below the stage.
  function placeKeys() {
    const inStrip = state.view === 'table' && table.background === 15 && table.mode === 'graphics';
    if (inStrip === keyRow.classList.contains('in-strip')) return;
    keyRow.classList.toggle('in-strip', inStrip);
    menuButton.classList.toggle('in-strip', inStrip);
    if (inStrip) strip.append(menuButton, keyRow);
    else document.body.insertBefore(keyRow, bar), document.body.insertBefore(menuButton, bar);
    sizeKeyRow();
  }
  // When each key button last appeared or was armed.
  const settlingFrom = new Map();
  const settling = (button) => performance.now() - (settlingFrom.get(button) ?? -Infinity) < buttonSettleMs;
  function showPhase() {
    const phase = phaseNow();
    if (phase === state.phase) return;
    state.phase = phase;
    disarmEsc();
    showKeys();
    // At the title only: in play a tap there is the game's.
    titleTimeButton.hidden = phase !== 'title';
  }
  function showKeys() {
    const wanted = phaseKeys[state.phase];
    readShown = readable();
    showStop();
    for (const button of keyRow.querySelectorAll('button[data-code]')) {
      const code = Number(button.dataset.code);
      const hidden = code === readCode ? !readShown : !wanted.includes(code);
      if (button.hidden && !hidden) settlingFrom.set(button, performance.now());
      button.hidden = hidden;
    }
  }
  // With announcements, the read key (c) as a button, for a screen reader
  // on a touch screen: while the clocks can be read, in play and in a
  // pause (after a flag fall the key would end the program).
  const readCode = 99;
  if (announcer.announcing) {
    const readButton = document.createElement('button');
    readButton.dataset.code = String(readCode);
    readButton.id = 'read-clocks';
    readButton.hidden = true;
    readButton.textContent = 'Read clocks';
    keyRow.append(readButton);
  }
  const readable = () => !ended && (state.phase === 'play' || table.clockStates.includes('paused'));
  let readShown = false;
  function showReadButton() {
    if (announcer.announcing && readable() !== readShown) showKeys();
  }
  // The row keeps the height of all its keys, so that offering fewer moves
  // nothing on the page.
  function sizeKeyRow() {
    keyRow.style.height = '';
    if (keyRow.offsetParent === null || keyRow.classList.contains('in-strip')) return;
    const hidden = [];
    for (const button of keyRow.querySelectorAll('button[hidden]')) {
      hidden.push(button);
      button.hidden = false;
    }
    keyRow.style.height = '';
    keyRow.style.height = keyRow.offsetHeight + 'px';
    for (const button of hidden) button.hidden = true;
  }
  function tableScreen(record) {
    table.screen(record);
    placeKeys();
    if (state.firstPictureMs === null && state.view === 'table') state.firstPictureMs = performance.now();
    showPhase();
  }
  function tablePlace(index, colour, text) {
    table.place(index, colour, text);
    showClockStates();
    if ((index === 4 || index === 5) && !flagFallen && / out of time\./.test(text)) {
      flagFallen = true;
      buzz(flagBuzzMs);
    }
    if (index === 7 && stopped !== (text === 'Clocks stopped')) {
      stopped = !stopped;
      showPhase();
      showStop();
    }
  }
  function tableState(programState, side, turnPassed) {
    programRuns = programState === 1;
    // Kept through the end, which leaves the play screen: whose flag fell.
    if (side >= 0) turnSide = side;
    table.state(programRuns, side, turnPassed);
    showPhase();
    showClockStates();
  }
  // The clocks' states as the table view's timers name them, for the
  // announcements' timers and the read button.
  let shownClockStates = null;
  function showClockStates() {
    const states = table.clockStates;
    if (states === shownClockStates) return;
    shownClockStates = states;
    announcer.clockStates(states);
    showReadButton();
  }

  // --- Sound: the speaker's tones, each a looping second rendered by the
  // program, started and stopped at the times of its switches.
  let muted = flagSet('mute');
  let audio = null;
  let output = null;
  let sounding = null;
  let audioOffset = 0;  // audio clock minus page clock, seconds
  let lastSwitchMs = -Infinity;
  const tones = new Map();
  // Between tones the audio context is suspended, so that the audio
  // thread does no work while nothing sounds; the next tone resumes it.
  let resting = false;
  let restTimer = 0;
  const restAfterMs = 50;
  Object.defineProperty(state, 'audio', {get: () => (audio === null ? null : audio.state)});
  function restAudio(untilSeconds) {
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      if (sounding !== null || audio === null || audio.state !== 'running') return;
      resting = true;
      audio.suspend().catch(() => {});
    }, Math.max(0, (untilSeconds - audio.currentTime) * 1000) + restAfterMs);
  }

  function startAudio() {
    if (muted) return;
    if (audio !== null) {
      // Suspended by the browser (another tab's call, a phone's lock): a
      // new gesture may start it again.
      if (!resting && audio.state !== 'running' && audio.state !== 'closed') audio.resume().catch(() => {});
      return;
    }
    try {
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType) return;
      // The rate the program renders at, where the browser offers it.
      try {
        audio = new AudioContextType({sampleRate: 44100});
      } catch (error) {
        audio = new AudioContextType();
      }
      output = audio.createGain();
      output.connect(audio.destination);
      audio.resume().then(showMute, () => {});
      audio.addEventListener('statechange', showMute);
    } catch (error) {
      audio = null;  // no audio: the clock runs silent
    }
  }
  function audioRunning() {
    return audio !== null && !muted && (audio.state === 'running' || resting);
  }
  function toneSamples(frequencyHz, samples, sampleRateHz) {
    const buffer = audio.createBuffer(1, samples.length, sampleRateHz);
    const channel = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) channel[i] = samples[i] / 32768;
    tones.set(frequencyHz, buffer);
  }
  function silence() {
    if (sounding !== null) {
      try {
        sounding.stop();
      } catch (error) {
        // never started
      }
      sounding = null;
    }
  }
  // The time warning's low buzz (42 Hz, then 34 Hz) is seen as well as
  // heard: the running half of the table view shows it until its turn
  // ends, muted or not.
  const warningToneHz = 42;
  function speaker(on, frequencyHz, atMs) {
    if (on && frequencyHz === warningToneHz) document.querySelector('.half.running')?.classList.add('warned');
    if (!audioRunning()) {
      silence();
      return;
    }
    const rate = audio.sampleRate;
    // One mapping of the page's clock onto the audio clock for a run of
    // switches, so tones and the gaps between them keep their lengths.
    let when = atMs / 1000 + audioOffset;
    if (atMs - lastSwitchMs > 1000 || when < audio.currentTime) {
      audioOffset = audio.currentTime + audioLeadSeconds - atMs / 1000;
      when = atMs / 1000 + audioOffset;
    }
    lastSwitchMs = atMs;
    // At the first sample at or after the switch.
    when = Math.ceil(when * rate) / rate;
    if (sounding !== null) {
      sounding.stop(when);
      sounding = null;
    }
    const tone = on ? tones.get(frequencyHz) : undefined;
    if (tone === undefined) {
      restAudio(when);
      return;
    }
    clearTimeout(restTimer);
    if (resting) {
      resting = false;
      audio.resume().catch(() => {});
    }
    sounding = audio.createBufferSource();
    sounding.buffer = tone;
    sounding.loop = true;
    sounding.connect(output);
    sounding.start(when);
  }
  function showMute() {
    // Browsers let a page sound only after a gesture: until then the
    // control says so.
    const waiting = !muted && (audio === null || (audio.state !== 'running' && !resting));
    muteButton.textContent = muted ? 'Sound off' : waiting ? 'Sound starts with the first tap' : 'Sound on';
    // Its name stays "Sound"; pressed is sound on.
    muteButton.setAttribute('aria-pressed', muted ? 'false' : 'true');
    muteNote.textContent = waiting ? 'Starts with the first key or tap.' : '';
  }
  muteButton.addEventListener('click', () => {
    muted = !muted;
    if (muted) silence();
    else startAudio();
    showMute();
  });
  showMute();
  // The control keeps the width of its longest words, so that none of its
  // changes moves the page.
  muteButton.style.minWidth = muteButton.offsetWidth + 'px';

  // --- The screen kept awake while the clock runs.
  let wakeLock = null;
  function keepAwake() {
    if (ended || wakeLock !== null || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    wakeLock = 'asking';
    navigator.wakeLock.request('screen').then((lock) => {
      wakeLock = lock;
      lock.addEventListener('release', () => {
        wakeLock = null;
      });
      if (ended) lock.release();
    }, () => {
      wakeLock = null;
    });
  }
  document.addEventListener('visibilitychange', () => {
    keepAwake();
    // Timers of a hidden tab run late: show the screen as it is now.
    if (document.visibilityState === 'visible') wake();
  });

  // --- Feel: a short buzz when a tap passes the turn, a long one when a
  // flag falls, where the browser can (the Vibration control turns it off).
  const turnBuzzMs = 30;
  const flagBuzzMs = 600;
  const vibrateButton = document.getElementById('vibrate');
  let vibrating = stored('vibrate') !== '0';
  function buzz(lengthMs) {
    if (vibrating && typeof navigator.vibrate === 'function') navigator.vibrate(lengthMs);
  }
  function showVibrate() {
    vibrateButton.textContent = vibrating ? 'Vibration on' : 'Vibration off';
    vibrateButton.setAttribute('aria-pressed', vibrating ? 'true' : 'false');
  }
  vibrateButton.hidden = typeof navigator.vibrate !== 'function';
  vibrateButton.addEventListener('click', () => {
    vibrating = !vibrating;
    store('vibrate', vibrating ? '1' : '0');
    showVibrate();
  });
  showVibrate();
  let flagFallen = false;

  // --- Input. The first key or tap also lets the page make sound.
  function userGesture() {
    startAudio();
    keepAwake();
    if (!ended) window.addEventListener('beforeunload', guardGame);
  }
  function modifiers(event) {
    const has = (name) => (event.getModifierState ? event.getModifierState(name) : false);
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0) |
      (has('AltGraph') ? 16 : 0);
  }
  // The character a key event types, or 0 (Enter, F1, Dead, ...).
  function typedCharacter(event) {
    const key = event.key || '';
    const codePoint = key.codePointAt(0);
    return codePoint !== undefined && key.length === (codePoint > 0xffff ? 2 : 1) ? codePoint : 0;
  }
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  // --- Focus. The clock's area is an application to screen readers: while
  // it has the focus, every key reaches the clock in a reader's default
  // mode. It has the focus from the start. F6 or Shift+F6 moves between it
  // and the page's controls (the last one used, else the first); the
  // program never sees F6. At the title and after the end no key of the
  // game needs Tab, and Tab and Shift+Tab move as they do on any page.
  let lastControl = null;
  document.addEventListener('focusin', (event) => {
    if (event.target instanceof Element && event.target !== stage && event.target.matches('a, button')) lastControl = event.target;
  });
  const showing = (element) => element.getClientRects().length > 0;
  function switchFocus() {
    if (document.activeElement !== stage) {
      stage.focus({preventScroll: true});
      return;
    }
    const control = lastControl !== null && lastControl.isConnected && showing(lastControl) ? lastControl
      : [...document.querySelectorAll('#bar a, #bar button')].find(showing);
    if (control) control.focus();
  }
  function movesFocus(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return false;
    if (event.key === 'F6') {
      event.preventDefault();
      if (!event.repeat) switchFocus();
      return true;
    }
    return event.key === 'Tab' && (ended || state.phase === 'starting' || state.phase === 'title');
  }

  // A page control with the focus works its own Enter, Space and Tab; a
  // text field (the hall's password) every key.
  function controlFocused(event) {
    const target = event.target;
    if (target instanceof Element && target.closest('input, textarea') !== null) return true;
    return target instanceof Element && target.closest('button, a, input, select, textarea') !== null &&
      (event.key === 'Enter' || event.key === ' ' || event.key === 'Tab');
  }

  // A key as the keyboard gives it: its code name, modifiers, the
  // character it types. 0: not the program's; 2: fullscreen.
  function keyDown(name, modifierBits, typed) {
    const buffer = Module._web_key_name_buffer();
    for (let i = 0; i < 31; ++i) Module.HEAPU8[buffer + i] = i < name.length ? name.charCodeAt(i) & 0x7f : 0;
    return Module._web_key_down(modifierBits, typed);
  }

  window.addEventListener('keydown', (event) => {
    if (event.isComposing || timeControls.isOpen) return;
    if (movesFocus(event) || controlFocused(event)) return;
    disarmEsc();
    if (ended) {
      if (event.key === 'Enter' && !event.repeat) {
        event.preventDefault();
        askNewGame();
      }
      return;
    }
    if (!ready) return;
    const taken = keyDown(event.code || '', modifiers(event), typedCharacter(event));
    if (taken === 0) return;
    event.preventDefault();
    userGesture();
    if (taken === 2) toggleFullscreen();
    wake();
  }, true);

  // The half a tap falls on: White's (0), Black's (1), or neither (-1).
  function tappedHalf(event) {
    if (state.view === 'table') {
      const half = event.target instanceof Element ? event.target.closest('.half') : null;
      return half === null ? -1 : half.id === 'white-half' ? 0 : 1;
    }
    const box = canvas.getBoundingClientRect();
    return event.clientX < box.left + box.width / 2 ? 0 : 1;
  }
  // Every finger counts on its own: one resting on the screen takes
  // nothing from the other player's tap. After the end a tap does nothing:
  // the end screen stays until a new game is asked for.
  stage.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    // A button in the stage takes its own tap.
    if (event.target instanceof Element && event.target.closest('button') !== null) return;
    event.preventDefault();
    // Keys go where the taps go.
    if (document.activeElement !== stage) stage.focus({preventScroll: true});
    userGesture();
    disarmEsc();
    if (ended || !ready) return;
    const inPlay = state.phase === 'play';
    if (Module._web_tap(tappedHalf(event)) === 0) return;
    if (inPlay) buzz(turnBuzzMs);
    wake();
  });
  stage.addEventListener('contextmenu', (event) => event.preventDefault());
  // A touch counts as the gesture that allows sound only when it ends.
  for (const type of ['pointerup', 'touchend']) {
    window.addEventListener(type, () => {
      if (ready && !ended) userGesture();
    });
  }

  // A touch screen has the row from the start (page.css); keys=1 asks for it anywhere.
  if (flagSet('keys')) keyRow.classList.add('wanted');
  for (const button of document.querySelectorAll('button')) {
    // A pointer never leaves the keyboard's focus on a button: Space and
    // Enter stay the clock's keys. (Tab reaches them, and a focused one
    // takes its own.)
    button.addEventListener('pointerdown', (event) => event.preventDefault());
  }

  // Esc on screen ends the game only when tapped twice: the first tap arms it.
  let escArmedTimer = 0;
  function disarmEsc() {
    if (escArmedTimer === 0) return;
    clearTimeout(escArmedTimer);
    escArmedTimer = 0;
    settlingFrom.delete(escButton);
    escButton.classList.remove('armed');
    escButton.textContent = 'Esc';
    escButton.removeAttribute('aria-label');
  }
  function armEsc() {
    escButton.classList.add('armed');
    // The button keeps its size: nothing else in the row moves.
    escButton.textContent = 'Tap again';
    escButton.setAttribute('aria-label', 'Esc: tap again within three seconds to end the game');
    escArmedTimer = setTimeout(disarmEsc, escConfirmMs);
    settlingFrom.set(escButton, performance.now());
  }
  keyRow.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button === null) return;
    userGesture();
    if (settling(button)) return;
    if (ended) {
      askNewGame();
      return;
    }
    if (!ready) return;
    const code = Number(button.dataset.code);
    if (button.dataset.key !== undefined) {
      disarmEsc();
      if (keyDown(button.dataset.key, 0, 0) !== 0) wake();
      return;
    }
    if (button === escButton && (state.phase === 'play' || state.phase === 'stopped') && escArmedTimer === 0) {
      armEsc();
      return;
    }
    disarmEsc();
    if (Module._web_push_key(code) !== 0) wake();
  });
  // The corrections while the clocks stand: the side chosen (Left,
  // Right), then a minute (Up, Down) or a move (+, -), as typed.
  const typedBy = {NumpadAdd: 43, NumpadSubtract: 45};
  tableElement.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('button[data-fix]') : null;
    if (button === null || !ready || !stopped) return;
    userGesture();
    if (settling(button)) return;
    keyDown(button.closest('.half').id === 'white-half' ? 'ArrowLeft' : 'ArrowRight', 0, 0);
    const fix = button.dataset.fix;
    keyDown(fix, 0, typedBy[fix] ?? 0);
    wake();
  });

  // The page's own controls, in the table view behind one menu button: a
  // stray tap opens the menu and works nothing in it, which takes taps
  // only after it has stood a moment.
  const menuSettleMs = buttonSettleMs;
  let menuOpenedMs = -Infinity;
  function showMenu(open) {
    bar.classList.toggle('open', open);
    menuButton.setAttribute('aria-expanded', open ? 'true' : 'false');
    if (open) menuOpenedMs = performance.now();
  }
  menuButton.addEventListener('click', () => showMenu(!bar.classList.contains('open')));
  bar.addEventListener('click', (event) => {
    if (getComputedStyle(menuButton).display === 'none') return;
    if (performance.now() - menuOpenedMs < menuSettleMs) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  }, true);
  fullscreenButton.addEventListener('click', toggleFullscreen);
  document.getElementById('time-control').addEventListener('click', () => {
    showMenu(false);
    timeControls.open();
  });
  titleTimeButton.addEventListener('click', () => {
    if (state.phase === 'title') timeControls.open();
  });
  againButton.addEventListener('click', askNewGame);
  showPhase();
  layout();
  stage.focus({preventScroll: true});

  // --- The end: the last screen stays, with one line on how it ended.
  // The game's report (Word Game Mode), as the program printed it.
  const reportLines = [];
  function stdoutLine(line) {
    console.log(line);
    reportLines.push(line);
  }
  let endedAtMs = 0;
  // The program's one line on why it refused its arguments, when it did.
  let refusal = null;
  function refused(text) {
    refusal = text;
  }
  function endingSentence(exitCode) {
    if (refusal !== null) return `The clock did not start (code ${exitCode}): ${refusal}.`;
    const player = ['White', 'Black'][turnSide];
    if (exitCode === 1) return player ? `${player}'s flag fell: the game is over.` : 'A flag fell: the game is over.';
    if (exitCode === 2) return 'The game was ended with Esc.';
    return 'The clock stopped with code ' + exitCode + '.';
  }
  function programEnded(exitCode) {
    ended = true;
    endedAtMs = performance.now();
    state.exitCode = exitCode;
    table.ended(exitCode);
    showClockStates();
    silence();
    disarmEsc();
    if (wakeLock !== null && wakeLock !== 'asking') wakeLock.release();
    window.removeEventListener('beforeunload', guardGame);
    const sentence = endingSentence(exitCode);
    status.textContent = sentence + ' Enter or New game starts another.';
    endingText.textContent = sentence;
    for (const side of ['white', 'black']) document.getElementById(side + '-end').textContent = sentence;
    report.replaceChildren(...reportLines.filter((line) => line !== '').map((line) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    }));
    // In the table view each player reads the report in their own half.
    if (reportLines.length > 0) {
      ['White', 'Black'].forEach((player, side) => {
        const own = reportLines.filter((line) => line.includes(player)).join('\n');
        if (own !== '') table.place(4 + side, reportColour, own);
      });
    }
    ending.hidden = false;
    tableElement.classList.add('ended');
    placeEnding();
    showPhase();
  }
  // The ending panel stands where it hides neither time: in the table view
  // over the band between the halves; in the picture view below the
  // picture or beside it where there is room, else over the play screen's
  // empty band between the labels and the times. A refusal comes before
  // any screen: it stands in the middle of the stage, in either view.
  function placeEnding() {
    if (ending.hidden) return;
    const room = stage.getBoundingClientRect();
    const inTable = state.view === 'table' && refusal === null;
    ending.classList.toggle('in-table', inTable);
    const put = (box) => {
      ending.style.left = box.left - room.left + 'px';
      ending.style.top = box.top - room.top + 'px';
      ending.style.width = box.width + 'px';
      ending.style.height = box.height === undefined ? '' : box.height + 'px';
    };
    const heightAt = (width) => {
      put({left: room.left, top: room.top, width});
      return ending.offsetHeight;
    };
    if (refusal !== null) {
      const width = Math.min(room.width - 16, 640);
      const height = heightAt(width);
      put({left: room.left + (room.width - width) / 2, top: room.top + (room.height - height) / 2, width});
      return;
    }
    if (inTable) {
      put(document.getElementById('shared').getBoundingClientRect());
      return;
    }
    const shown = canvas.getBoundingClientRect();
    const below = room.bottom - shown.bottom;
    const belowHeight = heightAt(shown.width);
    if (belowHeight <= below) {
      put({left: shown.left, top: shown.bottom + (below - belowHeight) / 2, width: shown.width});
      return;
    }
    const beside = room.right - shown.right;
    const besideWidth = beside - 16;
    if (besideWidth >= 200) {
      const besideHeight = heightAt(besideWidth);
      if (besideHeight <= room.height) {
        put({left: shown.right + 8, top: room.top + (room.height - besideHeight) / 2, width: besideWidth});
        return;
      }
    }
    const scale = shown.height / 480;
    put({left: shown.left, top: shown.top + emptyBandTop * scale, width: shown.width,
      height: (emptyBandBottom - emptyBandTop) * scale});
  }
  // Only on purpose, and not as part of the end's own gesture.
  function askNewGame() {
    if (performance.now() - endedAtMs >= endSettleMs) location.reload();
  }
  // Leaving the page by mistake would lose the game.
  function guardGame(event) {
    event.preventDefault();
    event.returnValue = '';
  }

  function showError(text) {
    ended = true;
    message.textContent = text;
    message.hidden = false;
    picture.hidden = true;
    tableElement.hidden = true;
  }

  const givenArguments = startArguments(state.view);
  arbiter = givenArguments.includes(arbiterOption);
  showStop();
  // What the program hands a board of a hall goes to board.js, when it
  // loaded; nothing of the hall's ever stops the clock.
  const board = (call) => (...values) => {
    try {
      window.KalvendromeBoard?.[call](...values);
    } catch (error) {
      console.error(error);
    }
  };
  window.Module = {
    arguments: [...hallArguments, ...givenArguments],
    page: {
      board: {begin: board('begin'), state: board('state'), turn: board('turn'), ended: board('ended')},
      now, sleep, draw, audioRunning, speaker, ended: programEnded, refused, tableScreen, tablePlace, tableState,
      hasTone: (frequencyHz) => tones.has(frequencyHz),
      toneSamples,
      logWanted: flagSet('log'),
      stdoutLine,
      announce: (text) => announcer.announce(text),
      clocks: (white, black) => announcer.clocks(white, black),
    },
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onRuntimeInitialized: () => {
      ready = true;
      Module._web_picture_shown(state.view === 'picture' ? 1 : 0);
      keepAwake();
    },
    onAbort: (why) => {
      if (state.exitCode === null) showError('The clock could not start: ' + (why || 'the WebAssembly did not load') + '.');
    },
  };

  if (typeof WebAssembly !== 'object') {
    showError('The clock could not start: this browser has no WebAssembly.');
  } else {
    // A board loads the MQTT client and its own script first; run in the
    // order they are added. Without a hall neither is loaded.
    const scripts = hallWanted ? ['mqtt.min.js', 'board.js', 'kalvendrome.js'] : ['kalvendrome.js'];
    for (const file of scripts) {
      const script = document.createElement('script');
      script.src = file;
      script.async = false;
      script.onerror = () => {
        if (file === 'kalvendrome.js') showError('The clock could not start: kalvendrome.js did not load.');
        else console.error(`${file} did not load: this board does not report to the hall`);
      };
      document.body.appendChild(script);
    }
  }

  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  }
})();
