// The clock's page: starts the program (kalvendrome.js and .wasm), shows its
// screen on the canvas, gives it keys, taps and the key buttons, plays its
// speaker, keeps the screen awake, and makes the site work offline.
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

  const params = new URLSearchParams(location.search);
  const flagSet = (name) => params.get(name) === '1';
  const programArguments = (params.get('args') || '').slice(0, longestArguments).split(' ').filter((a) => a !== '');

  const canvas = document.getElementById('screen');
  // Opaque, and drawn straight to the screen where the browser can: a
  // changed digit then costs the page about half as much.
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const stage = document.getElementById('stage');
  const message = document.getElementById('message');
  const status = document.getElementById('status');
  const againButton = document.getElementById('again');
  const muteButton = document.getElementById('mute');
  const keyRow = document.getElementById('keys');

  let ready = false;
  let ended = false;

  // What the page tells tests and the benchmark.
  const state = {firstPictureMs: null, exitCode: null};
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
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = stage.clientWidth * ratio;
    const roomHeight = stage.clientHeight * ratio;
    const fit = Math.min(roomWidth / canvas.width, roomHeight / canvas.height);
    const scale = fit >= 1 && Math.floor(fit) >= ratio ? Math.floor(fit) : fit;
    canvas.style.width = (canvas.width * scale) / ratio + 'px';
    canvas.style.height = (canvas.height * scale) / ratio + 'px';
  }
  function draw(pixels, x, y, width, height, pictureWidth, pictureHeight) {
    if (canvas.width !== pictureWidth || canvas.height !== pictureHeight) {
      canvas.width = pictureWidth;
      canvas.height = pictureHeight;
      layout();
    }
    context.putImageData(new ImageData(pixels, width, height), x, y);
    if (state.firstPictureMs === null) state.firstPictureMs = performance.now();
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  // --- Sound: the speaker's tones, each a looping second rendered by the
  // program, started and stopped at the times of its switches.
  let muted = flagSet('mute');
  let audio = null;
  let output = null;
  let sounding = null;
  let audioOffset = 0;  // audio clock minus page clock, seconds
  let lastSwitchMs = -Infinity;
  const tones = new Map();

  function startAudio() {
    if (muted) return;
    if (audio !== null) {
      // Suspended by the browser (another tab's call, a phone's lock): a
      // new gesture may start it again.
      if (audio.state !== 'running' && audio.state !== 'closed') audio.resume().catch(() => {});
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
      audio.resume().catch(() => {});
    } catch (error) {
      audio = null;  // no audio: the clock runs silent
    }
  }
  function audioRunning() {
    return audio !== null && !muted && audio.state === 'running';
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
  function speaker(on, frequencyHz, atMs) {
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
    if (tone === undefined) return;
    sounding = audio.createBufferSource();
    sounding.buffer = tone;
    sounding.loop = true;
    sounding.connect(output);
    sounding.start(when);
  }
  function showMute() {
    muteButton.textContent = muted ? 'Sound off' : 'Sound on';
    muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
  }
  muteButton.addEventListener('click', () => {
    muted = !muted;
    if (muted) silence();
    else startAudio();
    showMute();
  });
  showMute();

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

  window.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    if (ended) {
      if (event.key === 'Enter' && !event.repeat) {
        event.preventDefault();
        newGame();
      }
      return;
    }
    if (!ready) return;
    const name = event.code || '';
    const buffer = Module._web_key_name_buffer();
    for (let i = 0; i < 31; ++i) Module.HEAPU8[buffer + i] = i < name.length ? name.charCodeAt(i) & 0x7f : 0;
    const taken = Module._web_key_down(modifiers(event), typedCharacter(event));
    if (taken === 0) return;
    event.preventDefault();
    userGesture();
    if (taken === 2) toggleFullscreen();
    wake();
  }, true);

  stage.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    userGesture();
    if (!ready || ended) return;
    Module._web_tap();
    wake();
  });
  stage.addEventListener('contextmenu', (event) => event.preventDefault());
  // A touch counts as the gesture that allows sound only when it ends.
  for (const type of ['pointerup', 'touchend']) {
    window.addEventListener(type, () => {
      if (ready && !ended) userGesture();
    });
  }

  if (flagSet('keys') || (window.matchMedia && window.matchMedia('(pointer: coarse)').matches)) keyRow.hidden = false;
  for (const button of document.querySelectorAll('button')) {
    // Buttons never take the keyboard's focus: Space and Enter are the
    // clock's keys.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
  }
  keyRow.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button === null) return;
    userGesture();
    if (!ready || ended) return;
    Module._web_push_key(Number(button.dataset.code));
    wake();
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  const announcer = window.KalvendromeAnnounce.start(programArguments, document.getElementById('bar'));
  againButton.addEventListener('click', newGame);
  layout();

  // --- The end: the last screen stays, with one line on how it ended.
  const endings = {
    1: 'A flag fell: the game is over.',
    2: 'The game was ended with Esc.',
  };
  function programEnded(exitCode) {
    ended = true;
    state.exitCode = exitCode;
    silence();
    if (wakeLock !== null && wakeLock !== 'asking') wakeLock.release();
    window.removeEventListener('beforeunload', guardGame);
    status.textContent = (endings[exitCode] || 'The clock stopped with code ' + exitCode + '.') +
      ' Enter or New game starts another.';
    againButton.hidden = false;
  }
  function newGame() {
    location.reload();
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
    canvas.hidden = true;
  }

  window.Module = {
    arguments: programArguments,
    page: {
      now, sleep, draw, audioRunning, speaker, ended: programEnded,
      hasTone: (frequencyHz) => tones.has(frequencyHz),
      toneSamples,
      logWanted: flagSet('log'),
      stdoutLine: (line) => console.log(line),
      announce: (text) => announcer.announce(text),
      clocks: (white, black, mover) => announcer.clocks(white, black, mover),
    },
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onRuntimeInitialized: () => {
      ready = true;
      keepAwake();
    },
    onAbort: (why) => {
      if (state.exitCode === null) showError('The clock could not start: ' + (why || 'the WebAssembly did not load') + '.');
    },
  };

  if (typeof WebAssembly !== 'object') {
    showError('The clock could not start: this browser has no WebAssembly.');
  } else {
    const script = document.createElement('script');
    script.src = 'kalvendrome.js';
    script.onerror = () => showError('The clock could not start: kalvendrome.js did not load.');
    document.body.appendChild(script);
  }

  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  }
})();
