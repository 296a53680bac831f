// Announcements on the page (args=--announce): the latest one in a polite
// live region, which a screen reader reads when it is idle (the first one
// begins with how to reach the page's controls); each clock as an element
// with role "timer" named by its player, its text the time and its state,
// which a reader does not read at every second but finds when asked (while
// the picture shows; the table view's times are the timers there); and,
// with the Speech control on, the browser's own speech, where a newer
// announcement drops one not yet spoken. The Announce control starts a
// game with or without announcements.
'use strict';
window.KalvendromeAnnounce = (function () {
  const option = '--announce';
  const speechKey = 'kalvendrome-speech';

  function element(tag, attributes, text) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
    if (text !== undefined) made.textContent = text;
    return made;
  }

  // --announce, or --announce=LEVEL.
  const asksAnnouncements = (argument) => argument === option || argument.startsWith(option + '=');

  // The same address with --announce added to args or taken out of it
  // (with its level, if it has one).
  // args= is written with %20 between the arguments and %2B for a plus,
  // as the page reads it (a form's '+' for a space would be a plus there).
  function addressWith(programArguments, announcing) {
    const params = new URLSearchParams(location.search);
    params.delete('args');
    const others = programArguments.filter((argument) => !asksAnnouncements(argument));
    const args = announcing ? [...others, option] : others;
    const parts = [params.toString(), args.length > 0 ? 'args=' + encodeURIComponent(args.join(' ')) : ''];
    const query = parts.filter((part) => part !== '').join('&');
    return location.pathname + (query ? '?' + query : '');
  }

  // What the page says once as it opens.
  const controlsHint = 'F6 moves between the clock and the page\'s controls.';

  // bar: where the controls go; keysHint: the clock's description of its keys.
  function start(programArguments, bar, keysHint) {
    const announcing = programArguments.some(asksAnnouncements);
    // One name; the state is aria-pressed's to tell.
    const toggle = element('button', {id: 'announce', 'aria-label': 'Announce', 'aria-pressed': String(announcing)},
      announcing ? 'Announce on' : 'Announce off');
    toggle.addEventListener('click', () => location.assign(addressWith(programArguments, !announcing)));
    bar.insertBefore(toggle, document.getElementById('mute'));
    if (!announcing) return {announcing, announce() {}, clocks() {}, clockStates() {}, timersShown() {}};

    keysHint.append(' C reads both clocks in play.');
    const region = element('section', {id: 'announcements', 'aria-label': 'Announcements'});
    const latest = element('p', {id: 'announcement', 'aria-live': 'polite'});
    const timers = [0, 1].map((side) => {
      const name = side === 0 ? 'White' : 'Black';
      return element('p', {id: `${name.toLowerCase()}-clock`, role: 'timer', 'aria-label': `${name}'s time`});
    });
    // What the timers say; written to them only while they show.
    const times = ['', ''];
    let states = ['stopped', 'stopped'];
    let timersShown = true;
    function showTimes() {
      if (!timersShown) return;
      times.forEach((time, side) => {
        const text = time === '' ? '' : `${side === 0 ? 'White' : 'Black'} ${time}` +
          (states[side] === 'stopped' ? '' : `, ${states[side]}`);
        if (timers[side].textContent !== text) timers[side].textContent = text;
      });
    }
    const speechButton = element('button', {id: 'speech', 'aria-label': 'Speech', 'aria-pressed': 'false'});
    let speaking = false;
    const speech = window.speechSynthesis;
    function showSpeech() {
      speechButton.textContent = speaking ? 'Speech on' : 'Speech off';
      speechButton.setAttribute('aria-pressed', String(speaking));
    }
    speechButton.addEventListener('click', () => {
      speaking = !speaking && speech !== undefined;
      if (!speaking && speech !== undefined) speech.cancel();
      try {
        localStorage.setItem(speechKey, speaking ? '1' : '0');
      } catch (error) {
        // no storage: the choice lasts for this page
      }
      showSpeech();
    });
    try {
      speaking = speech !== undefined && localStorage.getItem(speechKey) === '1';
    } catch (error) {
      speaking = false;
    }
    showSpeech();
    region.append(latest, ...timers);
    bar.insertBefore(speechButton, document.getElementById('mute'));
    bar.parentNode.insertBefore(region, bar);

    // Said once, before the program's first words.
    let hint = controlsHint + ' ';
    return {
      announcing,
      announce(programText) {
        const text = hint + programText;
        hint = '';
        latest.textContent = text;
        if (!speaking) return;
        // A time said late misleads: what is still queued goes.
        speech.cancel();
        speech.speak(new SpeechSynthesisUtterance(text));
      },
      // The times as the screen shows them ('' before a clock first
      // shows), and the clocks' states (table.js).
      clocks(white, black) {
        times[0] = white;
        times[1] = black;
        showTimes();
      },
      clockStates(now) {
        states = now;
        showTimes();
      },
      // The table view has timers of its own, named as these: one set at a
      // time is on the page.
      timersShown(shown) {
        timersShown = shown;
        for (const timer of timers) timer.hidden = !shown;
        showTimes();
      },
    };
  }

  return {start};
})();
