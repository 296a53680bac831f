// The time control chosen by touch before a game: presets, a form for any
// other, and the last few choices, remembered. A choice starts the program
// with its arguments, as args= in the address gives them (the page is
// loaded again with them); the program's other arguments stay.
'use strict';
window.KalvendromeTimeControl = (function () {
  const presets = [
    {group: 'Bullet', choices: [['1+0', '--time-control=60'], ['2+1', '--time-control=120+1']]},
    {group: 'Blitz', choices: [['3+0', '--time-control=180'], ['3+2', '--time-control=180+2'],
      ['5+0', '--time-control=300'], ['5+3', '--time-control=300+3']]},
    {group: 'Rapid', choices: [['10+0', '--time-control=600'], ['10+5', '--time-control=600+5'],
      ['15+10', '--time-control=900+10'], ['25+10', '--time-control=1500+10']]},
    {group: 'Classical', choices: [['90+30', '--time-control=5400+30'],
      ['FIDE 40/90+30, 30+30', '--time-control=40/5400+30:1800+30']]},
    {group: 'Other games', choices: [['Word game 25 min, a penalty a minute', 's --time-control=1500 --penalty=minute'],
      ['Go 60 min, byo-yomi 5×30 s', '--time-control=3600 --byo-yomi=5x30']]},
  ];
  const rememberedKey = 'kalvendrome.time-controls';
  const rememberedCount = 4;
  // A tap this soon after the dialog opened is the second half of the tap
  // that opened it.
  const settleMs = 500;

  // The arguments a time control decides; every other one is kept.
  const timeArgument = (argument) => argument === 's' || argument === 'S' || argument === '--hourglass' ||
    /^--(time-control|delay|bronstein|byo-yomi|canadian|penalty|overtime-limit)(=|$)/.test(argument);

  // args= with %20 between the arguments and %2B for a plus, as the page
  // reads it.
  function addressWith(programArguments, chosen) {
    const params = new URLSearchParams(location.search);
    params.delete('args');
    const args = [...chosen.split(' '), ...programArguments.filter((argument) => !timeArgument(argument))];
    const query = [params.toString(), 'args=' + encodeURIComponent(args.join(' '))].filter((part) => part !== '').join('&');
    return location.pathname + '?' + query;
  }

  // The form's fields as arguments: each side's minutes (Black's only when
  // it differs), the increment, a delay, and byo-yomi or Canadian periods.
  function formArguments(form) {
    const number = (name) => Number(form.elements[name].value) || 0;
    const seconds = (name) => Math.round(number(name) * 60);
    const increment = number('increment');
    const side = (time) => String(time) + (increment > 0 ? '+' + increment : '');
    const white = seconds('white');
    const black = form.elements.black.value === '' ? white : seconds('black');
    const args = ['--time-control=' + side(white) + (black !== white ? ',' + side(black) : '')];
    const delay = number('delay');
    if (delay > 0 && form.elements.delayKind.value !== 'none') args.push(`--${form.elements.delayKind.value}=${delay}`);
    const kind = form.elements.overtime.value;
    if (kind === 'byo-yomi') args.push(`--byo-yomi=${number('periods')}x${number('periodSeconds')}`);
    if (kind === 'canadian') args.push(`--canadian=${number('periods')}/${number('periodSeconds')}`);
    return args.join(' ');
  }

  function remembered() {
    try {
      const list = JSON.parse(localStorage.getItem(rememberedKey) || '[]');
      return Array.isArray(list) ? list.filter((entry) => typeof entry?.args === 'string') : [];
    } catch (error) {
      return [];
    }
  }
  function remember(label, args) {
    const list = [{label, args}, ...remembered().filter((entry) => entry.args !== args)].slice(0, rememberedCount);
    try {
      localStorage.setItem(rememberedKey, JSON.stringify(list));
    } catch (error) {
      // not remembered
    }
  }

  function element(tag, attributes = {}, text) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
    if (text !== undefined) made.textContent = text;
    return made;
  }
  const field = (label, input) => {
    const wrapper = element('label', {}, label + ' ');
    wrapper.append(input);
    return wrapper;
  };
  const numberInput = (name, value, step = '1') =>
    element('input', {name, type: 'number', min: '0', step, inputmode: 'decimal', value});
  function select(name, options) {
    const made = element('select', {name});
    for (const [value, text] of options) made.append(element('option', {value}, text));
    return made;
  }

  // go(address): loads the page with the chosen arguments.
  function create(programArguments, go) {
    const dialog = element('dialog', {id: 'time-controls', 'aria-label': 'Time control'});
    let openedMs = -Infinity;
    dialog.addEventListener('click', (event) => {
      if (performance.now() - openedMs < settleMs) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
    }, true);
    const choose = (label, args) => {
      remember(label, args);
      go(addressWith(programArguments, args));
    };
    const choiceButton = (label, args) => {
      const button = element('button', {type: 'button', 'data-args': args}, label);
      button.addEventListener('click', () => choose(label, args));
      return button;
    };
    const group = (title, id) => {
      const section = element('section', {'aria-label': title, ...(id ? {id} : {})});
      section.append(element('h2', {}, title));
      return section;
    };

    const recent = group('Recent', 'time-controls-recent');
    const recentChoices = remembered();
    recent.hidden = recentChoices.length === 0;
    for (const {label, args} of recentChoices) recent.append(choiceButton(label, args));

    const form = element('form', {id: 'time-controls-custom', method: 'dialog'});
    form.append(element('h2', {}, 'Your own'),
      field('White, minutes', numberInput('white', '10', 'any')),
      field('Black, minutes (if other)', element('input', {name: 'black', type: 'number', min: '0', step: 'any', inputmode: 'decimal'})),
      field('Increment, seconds', numberInput('increment', '0')),
      field('Delay', select('delayKind', [['none', 'none'], ['delay', 'simple'], ['bronstein', 'Bronstein']])),
      field('Delay, seconds', numberInput('delay', '0')),
      field('Overtime', select('overtime', [['none', 'none'], ['byo-yomi', 'byo-yomi'], ['canadian', 'Canadian']])),
      field('Periods or moves', numberInput('periods', '5')),
      field('Period, seconds', numberInput('periodSeconds', '30')));
    const start = element('button', {type: 'submit', id: 'time-controls-start'}, 'Start');
    form.append(start);
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const args = formArguments(form);
      choose(args, args);
    });

    const close = element('button', {type: 'button', id: 'time-controls-close'}, 'Close');
    close.addEventListener('click', () => dialog.close());
    dialog.append(element('h2', {}, 'Time control'), element('p', {}, 'A choice starts a new game.'), recent);
    for (const {group: title, choices} of presets) {
      const section = group(title);
      for (const [label, args] of choices) section.append(choiceButton(label, args));
      dialog.append(section);
    }
    dialog.append(form, close);
    document.body.append(dialog);

    return {
      open() {
        if (dialog.open) return;
        openedMs = performance.now();
        dialog.showModal();
      },
      get isOpen() {
        return dialog.open;
      },
    };
  }

  return {create, formArguments, addressWith};
})();
