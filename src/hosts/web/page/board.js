// The clock as a board of a tournament hall, loaded only when the page's
// address names a hall: the program hands over its state and each turn,
// written by the same code as a native board's, and this publishes them to
// the hall's broker over MQTT's WebSockets (the npm package mqtt). A turn is
// kept in this browser's storage the moment it comes and leaves it once the
// broker has taken it: a reload or a closed tab loses none, and the next
// opening of the same board sends them first. Nothing here makes the clock
// wait: the program's call only stores and hands the message on.
'use strict';
(() => {
  // Turns the broker took this long before a lost connection are sent again
  // when it is back: a broker that was killed may not have saved them (the
  // recorder keeps each turn once).
  const resendWindowMs = 60_000;
  const reconnectMs = 2000;
  const connectTimeoutMs = 10_000;
  // What the broker keeps of the board's session while it is away.
  const sessionExpirySeconds = 3600;
  // How long "the hall is back" stays on the page.
  const backShownMs = 10_000;
  // MQTT 5's reasons from here up are refusals; 4 and 5 are MQTT 3's
  // refused logins.
  const firstRefusal = 0x80;
  const loginRefusals = [4, 5, 0x86, 0x87];

  // For the tests: every line said, whether the link is up, the turns the
  // program gave and those not yet taken, the connections tried.
  const seen = {said: [], connected: false, given: 0, waiting: 0, attempts: 0};
  window.kalvendromeBoard = seen;

  let link = null;  // from the program: broker, hall, board, topic, client_id, user, keepalive_seconds
  let client = null;
  let owned = false;  // no other tab of this browser is this board
  let storageKey = null;
  let connected = false;
  let everConnected = false;
  let lostMs = 0;
  let outageSaid = false;
  let refusalSaid = false;
  let refusedMessagesSaid = false;
  let storageSaid = false;
  let state = null;
  let ending = false;
  let goodbyeSent = false;
  let keepDue = false;
  // Each turn: its message, whether the broker took it (and when), and
  // whether it is on its way on this connection.
  let turns = [];

  // The page's line on the hall: in the page, empty, before it first says
  // anything, so that a screen reader hears each change.
  const line = document.createElement('p');
  line.id = 'hall-line';
  line.setAttribute('role', 'status');
  document.body.append(line);
  let hideTimer = 0;
  function say(text, fleeting = false) {
    seen.said.push(text);
    console.warn('kalvendrome: ' + text);
    clearTimeout(hideTimer);
    line.textContent = text;
    if (fleeting) hideTimer = setTimeout(() => { line.textContent = ''; }, backShownMs);
  }
  const where = () => `${link.broker}/${link.hall}`;

  // --- The turns the broker has not taken, in this browser's storage.
  function keep() {
    keepDue = false;
    const waiting = turns.filter((turn) => !turn.taken).map((turn) => turn.message);
    seen.waiting = waiting.length;
    if (!owned) return;
    try {
      if (waiting.length > 0) localStorage.setItem(storageKey, JSON.stringify(waiting));
      else localStorage.removeItem(storageKey);
    } catch (error) {
      if (storageSaid) return;
      storageSaid = true;
      say('This browser cannot keep the hall\'s turns in its storage: they are kept in memory until the hall takes them.');
    }
  }
  // Acknowledgements come in runs: the storage is written once for a run.
  function keepSoon() {
    if (keepDue) return;
    keepDue = true;
    queueMicrotask(keep);
  }
  function keptTurns() {
    try {
      const kept = JSON.parse(localStorage.getItem(storageKey) || '[]');
      return Array.isArray(kept) ? kept.filter((message) => typeof message === 'string') : [];
    } catch (error) {
      return [];
    }
  }
  function forgetOldTurns() {
    const before = Date.now() - resendWindowMs;
    let first = 0;
    while (first < turns.length && turns[first].taken && turns[first].takenMs < before) ++first;
    if (first > 0) turns = turns.slice(first);
  }

  // --- Publishing, only while connected; the rest waits for the connection.
  function publish(subtopic, message, retain, done) {
    client.publish(`${link.topic}/${subtopic}`, message, {qos: 1, retain}, done);
  }
  function send(turn) {
    turn.sending = true;
    const by = client;
    publish('turns', turn.message, false, (error) => {
      // A client given up for a new login: its answers no longer count.
      if (by !== client) return;
      turn.sending = false;
      // Not sent (the connection went): sent again on the next one.
      if (error && !(error.code >= firstRefusal)) return;
      // A refused turn is dropped too: sending it again would not help.
      if (error && !refusedMessagesSaid) {
        refusedMessagesSaid = true;
        say(`The hall refuses this board's messages (${where()}, ${link.topic}: ${error.message.replace(/^Publish error: /, '')}): is board=${link.board} this board's own number?`);
      }
      turn.taken = true;
      turn.takenMs = Date.now();
      forgetOldTurns();
      keepSoon();
      finishWhenDone();
    });
  }
  function onConnect() {
    if (outageSaid || refusalSaid) say(`The hall is back (${where()}).`, true);
    outageSaid = false;
    refusalSaid = false;
    const resendAfterMs = everConnected ? lostMs - resendWindowMs : Infinity;
    connected = true;
    everConnected = true;
    seen.connected = true;
    publish('online', 'true', true);
    // In order: the client library sends again, first, what was on its way
    // when the connection went.
    for (const turn of turns) {
      if (!turn.sending && (!turn.taken || turn.takenMs >= resendAfterMs)) send(turn);
    }
    // What the hall shows is the board as it is now.
    if (state !== null) publish('state', state, true);
    finishWhenDone();
  }
  function onClose() {
    if (connected) lostMs = Date.now();
    connected = false;
    seen.connected = false;
    if (goodbyeSent) return;
    if (!outageSaid && !refusalSaid) {
      say(`The hall cannot be reached (${where()}): the board plays on and keeps its turns until it reaches the hall again.`);
    }
    outageSaid = true;
  }
  function onError(error) {
    const code = error ? error.code : undefined;
    if (!(code >= firstRefusal) && !loginRefusals.includes(code)) return;
    if (refusalSaid) return;
    refusalSaid = true;
    say(`The hall refuses this board (${where()}: ${String(error.message).replace(/^Connection refused: /, '')}): ` +
      'check the user and password; the board plays on and keeps its turns.');
    if (link.user !== null && loginRefusals.includes(code)) askPassword();
  }

  function connect(password) {
    if (client !== null) {
      // What was on its way goes again on the new client's connection.
      client.removeAllListeners();
      client.end(true);
      connected = false;
      for (const turn of turns) turn.sending = false;
    }
    const options = {
      clientId: link.client_id, clean: false, protocolVersion: 5, keepalive: link.keepalive_seconds,
      reconnectPeriod: reconnectMs, connectTimeout: connectTimeoutMs, reconnectOnConnackError: true,
      properties: {sessionExpiryInterval: sessionExpirySeconds},
      will: {topic: `${link.topic}/online`, payload: 'false', qos: 1, retain: true},
    };
    if (link.user !== null) Object.assign(options, {username: link.user, password});
    client = window.mqtt.connect(link.broker, options);
    ++seen.attempts;
    client.on('reconnect', () => ++seen.attempts);
    client.on('connect', onConnect);
    client.on('close', onClose);
    client.on('error', onError);
  }

  // The end: once the broker has every turn, the board says it is off and
  // leaves, so that no last will follows.
  function finishWhenDone() {
    if (!ending || !connected || goodbyeSent || turns.some((turn) => !turn.taken || turn.sending)) return;
    goodbyeSent = true;
    publish('online', 'false', true, () => client.end());
  }

  // --- The password, asked on the page and kept for this browser session.
  const passwordKey = () => `kalvendrome.hall-password ${link.broker} ${link.user}`;
  let form = null;
  function askPassword() {
    if (form === null) {
      form = document.createElement('form');
      form.id = 'hall-login';
      const label = document.createElement('label');
      label.append(`Board ${link.board}: the password of ${link.user} at the hall `);
      const input = document.createElement('input');
      input.type = 'password';
      input.autocomplete = 'current-password';
      label.append(input);
      const button = document.createElement('button');
      button.type = 'submit';
      button.textContent = 'Connect';
      form.append(label, button);
      form.addEventListener('submit', (event) => {
        event.preventDefault();
        try {
          sessionStorage.setItem(passwordKey(), input.value);
        } catch (error) {
          // asked again on the next visit
        }
        const password = input.value;
        input.value = '';
        form.hidden = true;
        refusalSaid = false;
        document.getElementById('stage').focus({preventScroll: true});
        connect(password);
      });
      document.body.append(form);
    }
    form.hidden = false;
    form.querySelector('input').focus();
  }
  function storedPassword() {
    try {
      return sessionStorage.getItem(passwordKey());
    } catch (error) {
      return null;
    }
  }

  function start() {
    owned = true;
    turns = [...keptTurns().map((message) => ({message, taken: false, takenMs: 0, sending: false})), ...turns];
    keep();
    if (link.user === null) {
      connect();
      return;
    }
    const password = storedPassword();
    if (password === null) askPassword();
    else connect(password);
  }

  window.KalvendromeBoard = {
    begin(given) {
      link = given;
      if (!window.mqtt) {
        say('The MQTT client did not load: this board does not report to the hall.');
        return;
      }
      storageKey = `kalvendrome.hall-turns ${link.hall} ${link.board}`;
      // One tab of a browser is the board: a second would send its turns
      // twice and share its storage.
      if (!navigator.locks) {
        start();
        return;
      }
      navigator.locks.request(storageKey, {ifAvailable: true}, (lock) => {
        if (lock === null) {
          say(`Board ${link.board} of hall ${link.hall} is open in another tab of this browser: this one does not report to the hall.`);
          return undefined;
        }
        start();
        return new Promise(() => {});  // held while the page is open
      });
    },
    // The program's calls keep what they are given and return: the client
    // works once the program has handed the browser its thread back.
    state(message) {
      state = message;
      queueMicrotask(() => {
        if (connected && !goodbyeSent && state === message) publish('state', message, true);
      });
    },
    turn(message) {
      const turn = {message, taken: false, takenMs: 0, sending: false};
      turns.push(turn);
      ++seen.given;
      keep();
      queueMicrotask(() => {
        if (connected && !goodbyeSent && !turn.sending && !turn.taken) send(turn);
      });
    },
    ended() {
      ending = true;
      queueMicrotask(finishWhenDone);
    },
  };
})();
