// The table view: the clock's screen as text of the page, for two players
// with a phone or tablet between them. It is made from what the program
// drew, as the platform recorded it (the texts of the graphics screen, the
// rows of the text screen): it has no clock of its own and shows the
// second the picture shows. On the play screen each player has a half with
// a label and a time (an element with role "timer": white-time,
// black-time, named by its player and its clock's state), its notes, and
// a copy of the texts both share (banner, pause notice, move number), so
// each reads all of it the right way up. The table view's colours are its
// own, each text legible on its ground: the running half lit, the waiting
// one dark, overtime in red. The host puts the play screen's texts in
// their places (web_table.cpp) and hands over only those that changed.
// Other screens are shown as lines of text.
'use strict';
window.KalvendromeTable = (function () {
  const palette = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  const playBackground = 15;
  // The pause notice, as the program draws it.
  const pauseNotice = '***paused***';
  const names = ['White', 'Black'];
  // The colour a time has in overtime.
  const overtimeColour = 12;
  // The least contrast of a text with its ground (WCAG's AA).
  const legibleContrast = 4.5;

  function luminance(hex) {
    const [r, g, b] = [1, 3, 5].map((at) => {
      const value = parseInt(hex.slice(at, at + 2), 16) / 255;
      return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  }
  const contrast = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  // The colour, lightened toward white until it reads on black.
  function legibleOnBlack(hex) {
    const channels = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
    for (let step = 0; step <= 20; ++step) {
      const mixed = '#' + channels.map((value) => Math.round(value + (255 - value) * step / 20)
        .toString(16).padStart(2, '0')).join('');
      if (contrast(mixed, '#000000') >= legibleContrast) return mixed;
    }
    return '#ffffff';
  }
  // Blanks in a row of the text screen that part two texts.
  const textGap = 3;

  // "graphics BACKGROUND TURN" and "X BASELINE COLOUR SIZE LEFT RIGHT<tab>TEXT"
  // lines, or "text ROW COLUMN CURSOR" and "INKS<tab>CHARACTERS" rows
  // (web_table.cpp).
  function parse(record) {
    const lines = record.split('\n');
    const head = lines[0].split(' ');
    const rest = lines.slice(1).map((line) => {
      const tab = line.indexOf('\t');
      return {fields: line.slice(0, tab), text: line.slice(tab + 1)};
    });
    if (head[0] === 'graphics') {
      return {
        mode: 'graphics', background: Number(head[1]), turnSide: Number(head[2]),
        texts: rest.map(({fields, text}) => {
          const [x, baseline, colour, size, left, right] = fields.split(' ').map(Number);
          return {x, baseline, colour, size, left, right, text};
        }),
      };
    }
    return {
      mode: 'text', cursorRow: Number(head[1]), cursorColumn: Number(head[2]), cursorShown: head[3] === '1',
      rows: rest.map(({fields, text}) => ({inks: fields, text})),
    };
  }

  // The text screen as the texts it holds: its cells read as one stream
  // (a text that runs past the last column goes on in the next row), cut
  // where blanks part them. Each gives its first cell, its end, its colour.
  function textScreenParts(screen) {
    const cells = screen.rows.map((row) => row.text.padEnd(80)).join('');
    const inks = screen.rows.map((row) => row.inks.padEnd(80, '7')).join('');
    const parts = [];
    const blanks = new RegExp(`\\S+(?: {1,${textGap - 1}}\\S+)*`, 'g');
    for (const match of cells.matchAll(blanks)) {
      // Dark inks on the page's black are lightened to be read.
      let ink = parseInt(inks[match.index], 16);
      if (ink > 0 && ink < 8) ink += 8;
      parts.push({start: match.index, end: match.index + match[0].length, text: match[0], colour: ink});
    }
    if (screen.cursorShown) {
      const cursor = screen.cursorRow * 80 + screen.cursorColumn;
      let part = parts.find((candidate) => candidate.start <= cursor && cursor <= candidate.end + textGap - 1);
      if (part === undefined) {
        part = {start: cursor, end: cursor, text: '', colour: 7};
        parts.push(part);
        parts.sort((a, b) => a.start - b.start);
      }
      part.text = cells.slice(part.start, Math.max(part.end, cursor));
      part.cursorAt = cursor - part.start;
    }
    return parts;
  }

  function create(root) {
    const byId = (id) => root.querySelector('#' + id);
    const halves = [byId('white-half'), byId('black-half')];
    // In the host's order of places.
    const places = ['white-label', 'black-label', 'white-time', 'black-time', 'white-notes', 'black-notes',
      'shared-top', 'shared-middle', 'shared-bottom'].map(byId);
    // Black's copies of the shared texts.
    const copies = new Map(['shared-top', 'shared-middle', 'shared-bottom'].map((id) => [byId(id), byId('black-' + id)]));
    const lines = byId('lines');
    let screen = null;
    let turnSide = -1;
    let running = false;
    // A key passed the running turn: its clock stopped at the key.
    let passed = false;
    let exitCode = null;
    // Whose turn the play screen marked last, kept through the end, which
    // leaves it.
    let clockSide = -1;

    // What each slot shows, kept here: a second of play compares these and
    // changes one text node's characters, nothing more, and reads nothing
    // back from the page.
    const shownSlots = new Map();
    function show(element, text, colour) {
      let shown = shownSlots.get(element);
      if (shown === undefined) {
        shown = {text: '', colour: '', node: document.createTextNode('')};
        element.replaceChildren(shown.node);
        shownSlots.set(element, shown);
      }
      if (shown.text !== text) {
        shown.text = text;
        shown.node.data = text;
      }
      // The program's colour, kept as a mark: the style sheet gives the
      // text its legible colour.
      const colourShown = colour === undefined ? '' : String(colour);
      if (shown.colour !== colourShown) {
        shown.colour = colourShown;
        element.dataset.colour = colourShown;
        if (element.classList.contains('time')) {
          element.closest('.half').classList.toggle('overtime', colour === overtimeColour);
        }
      }
    }
    let shownKind = null;
    let shownBackground = null;

    function lineScreen() {
      lines.replaceChildren();
      const parts = screen.mode === 'text' ? textScreenParts(screen)
        : screen.texts.map((text) => ({text: text.text, colour: text.colour}));
      for (const part of parts) {
        const line = document.createElement('p');
        line.style.color = legibleOnBlack(palette[part.colour]);
        if (part.cursorAt === undefined) {
          line.textContent = part.text;
        } else {
          const caret = document.createElement('span');
          caret.className = 'caret';
          caret.textContent = part.text.slice(part.cursorAt, part.cursorAt + 1) || ' ';
          line.append(part.text.slice(0, part.cursorAt), caret, part.text.slice(part.cursorAt + 1));
        }
        lines.append(line);
      }
    }

    function markRunning() {
      halves.forEach((half, side) => {
        const runs = running && side === turnSide;
        half.classList.toggle('running', runs);
        // The time warning lasts the turn it came in.
        if (!runs) half.classList.remove('warned');
      });
    }

    const textAt = (index) => shownSlots.get(places[index])?.text ?? '';
    // Each clock as the screen shows it: "running" while its turn runs,
    // "paused" through a pause of its turn, "out of time" once its flag
    // fell (its message under the time, the program waiting for the key
    // that ends the game), else "stopped": from the key that passes a
    // turn on, through the click, until the next one starts.
    function clockStates() {
      const paused = [6, 7, 8].some((index) => textAt(index).includes(pauseNotice));
      const flagFell = exitCode === 1 ||
        (exitCode === null && !running && !paused && clockSide >= 0 && textAt(4 + clockSide) !== '');
      return [0, 1].map((side) => {
        if (side !== clockSide) return 'stopped';
        if (flagFell) return 'out of time';
        if (exitCode !== null) return 'stopped';
        if (paused) return 'paused';
        return running && !passed ? 'running' : 'stopped';
      });
    }
    // The timers' names say their clocks' states; changed only when one
    // changes, not at every second.
    let shownStates = [];
    function nameTimers() {
      const states = clockStates();
      if (states.every((state, side) => state === shownStates[side])) return;
      shownStates = states;
      states.forEach((state, side) => places[2 + side].setAttribute('aria-label', `${names[side]}'s time, ${state}`));
    }

    nameTimers();
    return {
      screen(record) {
        screen = parse(record);
        const play = screen.mode === 'graphics' && screen.background === playBackground;
        const kind = play ? 'play' : 'lines';
        if (shownKind !== kind) {
          shownKind = kind;
          root.dataset.screen = kind;
        }
        // Every screen's texts on black, where each colour can be made
        // legible; the program's ground is kept as a mark.
        const background = screen.mode === 'graphics' ? String(screen.background) : '';
        if (shownBackground !== background) {
          shownBackground = background;
          root.dataset.background = background;
        }
        if (!play) lineScreen();
      },
      place(index, colour, text) {
        show(places[index], text, colour < 0 ? undefined : colour);
        const copy = copies.get(places[index]);
        if (copy !== undefined) show(copy, text, colour < 0 ? undefined : colour);
        nameTimers();
      },
      state(programRuns, side, turnPassed) {
        running = programRuns;
        turnSide = side;
        passed = turnPassed;
        if (side >= 0) clockSide = side;
        markRunning();
        nameTimers();
      },
      // The program ended with this code: no clock runs any more.
      ended(code) {
        exitCode = code;
        nameTimers();
      },
      get clockStates() {
        return shownStates;
      },
      get mode() {
        return screen === null ? null : screen.mode;
      },
      get background() {
        return screen === null ? null : screen.background;
      },
    };
  }

  return {create, parse, textScreenParts, contrast, legibleOnBlack};
})();
