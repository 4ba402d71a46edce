// The page's controls around the window, fetched once the first frame is shown (page.js), which
// they do not hold up: the grip that resizes the window, by pointer and by keys; the buttons that
// stand for the program's keys and that turn the model, and the arrow keys that turn it; the
// canvas and the grip as controls whose value is what they show, from the program's own view state
// and the window's size, told once a change has come to rest; and what the page says while the
// browser has taken the drawing away. For a mouse, a finger, a keyboard, a switch and a screen
// reader alike. What a screen reader says of them is these words, in the page's language.
(function() {
  var words = {
    en: {
      name: 'Cube frame',
      role: '3-D view',
      how: 'Turn it with the arrow keys or by dragging it; Enter switches the lighting off and on, ' +
           'Escape ends the program.',
      state: '{light}, turned {x}° about the X axis and {y}° about the Y axis',
      lit: 'lit from the front',
      flat: 'drawn flat, lighting off',
      turns: {ArrowLeft: '← left', ArrowRight: '→ right', ArrowUp: '↑ up', ArrowDown: '↓ down'},
      grip: 'Window size',
      gripHow: 'The arrow keys resize the window: Left and Right make it narrower or wider, Up and ' +
               'Down shorter or taller.',
      size: '{width} by {height} pixels',
      sized: 'Window {width} by {height} pixels',
      lost: 'The browser has taken the viewer’s drawing away for a moment; it comes back as it was ' +
            'once the browser gives it back.',
      lostName: 'The viewer’s window, empty for a moment: the browser has taken its drawing away ' +
                'and will give it back',
    },
    fr: {
      name: 'Cadre cubique',
      role: 'vue 3D',
      how: 'Faites-le tourner avec les flèches ou en le glissant\u202f; Entrée éteint et rallume ' +
           'l’éclairage, Échap termine le programme.',
      state: '{light}, tourné de {x}° autour de l’axe X et de {y}° autour de l’axe Y',
      lit: 'éclairé de face',
      flat: 'dessiné à plat, éclairage éteint',
      turns: {ArrowLeft: '← gauche', ArrowRight: '→ droite', ArrowUp: '↑ haut', ArrowDown: '↓ bas'},
      grip: 'Taille de la fenêtre',
      gripHow: 'Les flèches redimensionnent la fenêtre\u00a0: gauche et droite la rétrécissent ou ' +
               'l’élargissent, haut et bas la raccourcissent ou l’allongent.',
      size: '{width} sur {height} pixels',
      sized: 'Fenêtre de {width} sur {height} pixels',
      lost: 'Le navigateur a retiré son dessin au programme pour un moment\u202f; il revient tel ' +
            'qu’il était dès que le navigateur le rend.',
      lostName: 'La fenêtre du programme, vide pour un moment\u00a0: le navigateur lui a retiré ' +
                'son dessin et le lui rendra',
    },
  };
  var enterKey = 13;
  var escapeKey = 27;
  // The drag each arrow stands for, in pixels (so degrees): a step a user sees at once.
  var turnStep = 15;
  var turns = {ArrowLeft: [-turnStep, 0], ArrowRight: [turnStep, 0], ArrowUp: [0, -turnStep],
               ArrowDown: [0, turnStep]};
  var ids = {ArrowLeft: 'turn-left', ArrowRight: 'turn-right', ArrowUp: 'turn-up', ArrowDown: 'turn-down'};
  var gripStep = 10;  // CSS pixels a press
  var grows = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
  var smallest = 16;  // CSS pixels each way, the window's least size

  function fill(text, values) {
    return text.replace(/\{(\w+)\}/g, function(_, name) { return values[name]; });
  }

  // The arrow a key event is, with no modifier that makes it the browser's.
  function arrow(event, table) {
    return event.ctrlKey || event.altKey || event.metaKey ? undefined : table[event.key];
  }

  // A change by keys is told once the presses have rested this long (a quick run of presses, or a
  // key held down, is one change, where it ended), and any other once drawn and rested as long.
  var rest = 500;

  window['offerControls'] = function(Module) {
    var said = words[document.documentElement.lang] || words.en;
    var canvas = document.getElementById('viewer');
    var box = document.getElementById('box');
    var grip = document.getElementById('grip');
    var style = document.createElement('link');
    style.rel = 'stylesheet';
    style.href = 'controls.css';
    document.head.appendChild(style);

    // Said politely where the control that changed does not have the focus; never while nothing
    // changes.
    var seen = document.createElement('p');
    seen.id = 'seen';
    seen.className = 'unseen';
    seen.setAttribute('role', 'status');
    document.getElementById('window').after(seen);

    // Each control described in words for a keyboard, from a line of its own, not shown.
    function describe(control, id, text) {
      var line = document.createElement('p');
      line.id = id;
      line.hidden = true;
      line.textContent = text;
      seen.after(line);
      control.setAttribute('aria-describedby', id);
    }

    // A control's value is what it shows, in words, which screen readers read out as it changes
    // where the control has the focus; elsewhere it is said on the page's line. The number beside
    // the words counts the changes told on the page, so that a screen reader that compares numbers
    // to see a change sees each one (Orca compares with the last value it heard of any control);
    // its range is that one number, so that none is read out as a percentage of another.
    var told = 0;
    var bounds = ['aria-valuemax', 'aria-valuenow', 'aria-valuemin'];
    function tell(control, value, sentence) {
      told += 1;
      control.setAttribute('aria-valuetext', value);
      bounds.forEach(function(bound) { control.setAttribute(bound, String(told)); });
      if (document.activeElement !== control) seen.textContent = sentence;
    }
    function sentence(text) {
      return text.charAt(0).toUpperCase() + text.slice(1);
    }
    // A control's value told once its changes have rested, where it differs from the last told:
    // value() is what it shows now (null while there is nothing to tell), said(now) its sentence.
    function toldAtRest(control, value, said) {
      var shown = value();
      var timer = 0;
      control.setAttribute('aria-valuetext', shown);
      return {
        restart: function() {
          clearTimeout(timer);
          timer = setTimeout(function() {
            var now = value();
            if (now === null || now == shown) return;
            shown = now;
            tell(control, now, said(now));
          }, rest);
        },
        stop: function() { clearTimeout(timer); },
      };
    }

    // The canvas's name and role description are the page's own, in its language.
    describe(canvas, 'viewer-how', said.how);
    // The view state as the program holds it now (Module.viewState); none where the program
    // never came to its window.
    var viewState = Module['viewState'];
    var turning = null;
    if (viewState) nameCanvas();
    function nameCanvas() {
      // What the canvas shows: lit or flat, and how far it is turned.
      function state() {
        var view = viewState();
        return fill(said.state, {
          light: view['lightingEnabled'] ? said.lit : said.flat,
          x: Math.round(view['angleX']),
          y: Math.round(view['angleY']),
        });
      }
      turning = toldAtRest(canvas, state, sentence);
      // Once drawn, with no press held, and no arrow either: an arrow held down turns on at each
      // repeat, and is one turn to tell of, at its release (a frame early, where the last repeat's
      // frame is still to come).
      Module['settled'] = function() {
        if (!arrowHeld) turning.restart();
      };
    }

    // The browser takes the drawing away and gives it back (toolkit.js): said on the status line
    // and as the canvas's name meanwhile, which is put back then; the frame drawn then names it
    // anew where it has changed.
    var status = document.getElementById('status');
    var name = '';
    Module['contextLost'] = function() {
      name = canvas.getAttribute('aria-label');
      canvas.setAttribute('aria-label', said.lostName);
      status.textContent = said.lost;
    };
    Module['contextRestored'] = function() {
      canvas.setAttribute('aria-label', name);
      status.textContent = '';
    };

    // The arrow keys turn the model while the canvas has the keys, each press and each repeat,
    // as touch does; the page does not scroll under them.
    var arrowHeld = false;
    canvas.addEventListener('keydown', function(event) {
      var turn = arrow(event, turns);
      if (!turn) return;
      event.preventDefault();
      arrowHeld = true;
      if (turning) turning.stop();
      Module['turn'](turn[0], turn[1]);
    });
    canvas.addEventListener('keyup', function(event) {
      if (!turns[event.key]) return;
      arrowHeld = false;
      if (Module['settled']) Module['settled']();
    });

    // For a device without a keyboard: the program's two keys as buttons, and beside them a turn
    // button for each arrow, for a single pointer without a drag and for a switch.
    document.getElementById('lighting').addEventListener('click', function() { Module['typeKey'](enterKey); });
    document.getElementById('end').addEventListener('click', function() { Module['typeKey'](escapeKey); });
    var keys = document.getElementById('keys');
    // Each named by its arrow and the way it turns: a name of one character is no name to a
    // screen reader, nor text to a check of contrast.
    Object.keys(ids).forEach(function(key) {
      var button = document.createElement('button');
      button.type = 'button';
      button.id = ids[key];
      button.textContent = said.turns[key];
      button.addEventListener('click', function() { Module['turn'](turns[key][0], turns[key][1]); });
      keys.append(' ', button);
    });

    // The window resized by its grip as by a window manager's frame: the box the canvas fills
    // follows the pointer from the press to the release, or grows a step at each arrow key, and
    // the toolkit sees the canvas's new size. The page's width bounds it (the box's max-width),
    // so that the page never scrolls sideways.
    function size() {
      return {width: box.clientWidth, height: box.clientHeight};
    }
    function sizeWindow(width, height) {
      box.style.width = Math.max(smallest, Math.round(width)) + 'px';
      box.style.height = Math.max(smallest, Math.round(height)) + 'px';
    }
    var resizing = null;
    grip.addEventListener('pointerdown', function(event) {
      if (!event.isPrimary || event.button != 0) return;
      event.preventDefault();
      grip.setPointerCapture(event.pointerId);
      var from = size();
      resizing = {pointer: event.pointerId, x: event.clientX, y: event.clientY,
                  width: from.width, height: from.height};
    });
    grip.addEventListener('pointermove', function(event) {
      if (!resizing || event.pointerId !== resizing.pointer) return;
      sizeWindow(resizing.width + event.clientX - resizing.x, resizing.height + event.clientY - resizing.y);
    });
    function endResizing(event) {
      if (resizing && event.pointerId === resizing.pointer) resizing = null;
    }
    grip.addEventListener('pointerup', endResizing);
    grip.addEventListener('pointercancel', endResizing);

    // A slider of the window's size, told as the window's frame would show it, however it came:
    // the pointer, the keys, a narrower page; not as the window goes, once the program has ended.
    grip.tabIndex = 0;
    grip.setAttribute('role', 'slider');
    grip.setAttribute('aria-label', said.grip);
    bounds.forEach(function(bound) { grip.setAttribute(bound, '0'); });
    describe(grip, 'grip-how', said.gripHow);
    // Nothing to tell of a box gone with the program.
    var sizing = toldAtRest(grip, function() {
      return box.clientWidth ? fill(said.size, size()) : null;
    }, function() { return fill(said.sized, size()); });
    new ResizeObserver(sizing.restart).observe(box);
    grip.addEventListener('keydown', function(event) {
      var grow = arrow(event, grows);
      if (!grow) return;
      event.preventDefault();
      var from = size();
      sizeWindow(from.width + grow[0] * gripStep, from.height + grow[1] * gripStep);
    });
  };
  // The words, for the web suite to expect what the page says.
  window['offerControls']['words'] = words;
})();
