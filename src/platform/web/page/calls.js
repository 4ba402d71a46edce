// The panel of the calls the program is told, fetched the first time a learner opens it (page.js):
// each call the toolkit makes into the program as it comes, and under it what the program asks
// back and prints, in GLUT's names, each name leading to its step in how it works. Below them, one
// frame captured call by call, and its picture after each of its draws.
(function() {
  var words = {
    en: {
      about: 'Each call the toolkit makes into the program, as it comes, and under it what the ' +
             'program asks back or prints. The moves between two frames fold into one line: ' +
             'how many, and where the last one ended.',
      log: 'The calls, the latest last',
      clear: 'Clear',
      state: 'The view state, as the program holds it',
      prints: 'prints',
      guide: 'how-it-works.html',
      frame: 'The frame, call by call',
      frameAbout: 'The next frame the program draws: each of its calls in order with its ' +
                  'arguments, indented by the depth of the modelview stack. A call of GLU or ' +
                  'GLUT opens on the OpenGL calls it makes. Step through its draws to see the ' +
                  'picture as it is drawn; the window above goes on as it is.',
      capture: 'Capture the next frame',
      waiting: 'Waiting for the next frame: drag the model, press Enter or resize the window.',
      captured: 'Captured: {calls} calls, {draws} draws, in a window of {width} by {height}.',
      glCalls: function(n) { return n == 1 ? '1 OpenGL call' : n + ' OpenGL calls'; },
      calls: 'The frame\u2019s calls, in order',
      draw: 'Draw',
      previous: 'Previous draw',
      next: 'Next draw',
      step: function(k, n, call) {
        return k == 0 ? 'Before the first draw: the window cleared'
                      : 'After draw ' + k + ' of ' + n + ': ' + call;
      },
      picture: function(k, n) { return 'The frame as it stands after ' + k + ' of its ' + n + ' draws'; },
    },
    fr: {
      about: 'Chaque appel que la boîte à outils fait au programme, au moment où il arrive, et ' +
             'en dessous ce que le programme demande en retour ou écrit. Les mouvements entre ' +
             'deux images tiennent sur une ligne\u00a0: leur nombre et la position du dernier.',
      log: 'Les appels, le plus récent en dernier',
      clear: 'Effacer',
      state: 'L’état de la vue, tel que le programme le garde',
      prints: 'écrit',
      guide: 'how-it-works.fr.html',
      frame: 'L’image, appel par appel',
      frameAbout: 'La prochaine image que dessine le programme\u00a0: chacun de ses appels dans ' +
                  'l’ordre avec ses arguments, en retrait selon la profondeur de la pile ' +
                  'modelview. Un appel de GLU ou de GLUT s’ouvre sur les appels OpenGL qu’il fait. ' +
                  'Parcourez ses dessins pour voir l’image se faire\u00a0; la fenêtre au-dessus ' +
                  'continue telle quelle.',
      capture: 'Capturer la prochaine image',
      waiting: 'En attente de la prochaine image\u00a0: faites glisser le modèle, appuyez sur ' +
               'Entrée ou redimensionnez la fenêtre.',
      captured: 'Capturée\u00a0: {calls} appels, {draws} dessins, dans une fenêtre de {width} sur ' +
                '{height}.',
      glCalls: function(n) { return n == 1 ? '1 appel OpenGL' : n + ' appels OpenGL'; },
      calls: 'Les appels de l’image, dans l’ordre',
      draw: 'Dessin',
      previous: 'Dessin précédent',
      next: 'Dessin suivant',
      step: function(k, n, call) {
        return k == 0 ? 'Avant le premier dessin\u00a0: la fenêtre effacée'
                      : 'Après le dessin ' + k + ' sur ' + n + '\u00a0: ' + call;
      },
      picture: function(k, n) { return 'L’image telle qu’elle est après ' + k + ' de ses ' + n + ' dessins'; },
    },
  };
  // The step of how it works where each call comes in.
  var steps = {
    mouse: 'drag-2', motion: 'drag-4', glutPostRedisplay: 'drag-4', display: 'drag-6',
    glutSwapBuffers: 'drag-8', print: 'drag-8', keyboard: 'enter-2', reshape: 'resize',
    windowStatus: 'hidden',
  };
  // GLUT's names for the values the calls carry; a wheel's buttons (3, 4) have none.
  var buttons = ['GLUT_LEFT_BUTTON', 'GLUT_MIDDLE_BUTTON', 'GLUT_RIGHT_BUTTON'];
  var states = ['GLUT_DOWN', 'GLUT_UP'];
  var visibilities = ['GLUT_HIDDEN', 'GLUT_FULLY_RETAINED', 'GLUT_PARTIALLY_RETAINED',
                      'GLUT_FULLY_COVERED'];
  var named = {
    mouse: function(args) {
      return [buttons[args[0]] || args[0], states[args[1]], args[2], args[3]];
    },
    windowStatus: function(args) { return [visibilities[args[0]]]; },
  };
  // What the program asks back and prints comes within the call it answers.
  var back = {glutPostRedisplay: true, glutSwapBuffers: true, print: true};
  // A screenful or two of frames: enough to scroll back through a drag, never a page that grows.
  var kept = 300;
  // The view state's variables, in the order the program declares them.
  var variables = ['lightingEnabled', 'dragging', 'lastX', 'lastY', 'angleX', 'angleY'];

  // viewState reads the program's view state where it keeps it; none where the program never came
  // to its window. attributes are those its window's context was made with.
  window['showCalls'] = function(panel, listen, viewState, attributes) {
    var said = words[document.documentElement.lang] || words.en;
    var about = document.createElement('p');
    about.textContent = said.about;
    // The log is read when a reader goes to it, not spoken as it grows: a drag adds sixty lines
    // a second.
    var log = document.createElement('div');
    log.id = 'call-log';
    log.setAttribute('role', 'log');
    log.setAttribute('aria-live', 'off');
    log.setAttribute('aria-label', said.log);
    log.tabIndex = 0;
    var clear = document.createElement('button');
    clear.type = 'button';
    clear.textContent = said.clear;
    // The view state beside the calls, each variable with its value as the program holds it.
    var state = document.createElement('div');
    state.setAttribute('role', 'group');
    state.setAttribute('aria-label', said.state);
    var list = document.createElement('dl');
    list.id = 'view-state';
    state.appendChild(list);
    var values = {};
    variables.forEach(function(name) {
      var pair = document.createElement('div');
      var term = document.createElement('dt');
      var code = document.createElement('code');
      code.textContent = name;
      term.appendChild(code);
      values[name] = document.createElement('dd');
      pair.append(term, values[name]);
      list.appendChild(pair);
    });
    function showState() {
      if (!viewState) return;
      var view = viewState();
      variables.forEach(function(name) { values[name].textContent = String(view[name]); });
    }
    showState();
    // Clear before the log: after it, Tab would pass every call's link to reach it.
    panel.append(about, state, clear, log);
    var style = document.createElement('link');
    style.rel = 'stylesheet';
    style.href = 'calls.css';
    document.head.appendChild(style);

    // The line of a run of moves while it runs, and of the redisplays they asked for.
    var run = null;

    function line(call, args) {
      var item = document.createElement('div');
      var name = document.createElement('a');
      name.href = said.guide + '#' + steps[call];
      if (back[call]) item.className = 'back';
      if (call == 'print') {
        name.textContent = said.prints;
        var printed = document.createElement('samp');
        printed.textContent = args[0];
        item.append(name, ' ', printed);
      } else {
        name.textContent = call;
        var code = document.createElement('code');
        var shown = document.createElement('span');
        code.append(name, shown);
        item.append(code);
        item.shown = shown;
        show(item, call, args);
      }
      log.appendChild(item);
      while (log.childElementCount > kept) log.firstElementChild.remove();
      return item;
    }
    function show(item, call, args) {
      item.shown.textContent = '(' + (named[call] ? named[call](args) : args).join(', ') + ')';
    }
    function count(item, times) {
      if (!item.times) {
        item.times = document.createElement('span');
        item.times.className = 'times';
        item.appendChild(item.times);
      }
      item.times.textContent = ' \u00d7' + times;
    }

    // Kept at its end while a reader is there, and the view state shown as the calls left it, once
    // a frame however many calls come; where the reader is, the log's scrolling says, not a
    // measure taken at each call.
    // The scroll to the end that the log makes itself is not the reader's: lines that come before
    // its scroll event would have it seem scrolled back from the end.
    var atEnd = true;
    var following = 0;
    var ownScroll = -1;
    log.addEventListener('scroll', function() {
      atEnd = log.scrollTop == ownScroll || log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
    });
    function follow() {
      if (following) return;
      following = requestAnimationFrame(function() {
        following = 0;
        showState();
        if (!atEnd) return;
        log.scrollTop = log.scrollHeight;
        ownScroll = log.scrollTop;
      });
    }

    function heard(call, args) {
      if (call == 'display') capture.frameComes();
      follow();
      if (run && call == 'motion') {
        show(run.motion, call, args);
        count(run.motion, ++run.moves);
        return;
      }
      if (run && call == 'glutPostRedisplay') {
        if (run.posted) {
          count(run.posted, ++run.posts);
        } else {
          run.posted = line(call, args);
          run.posts = 1;
        }
        return;
      }
      run = call == 'motion' ? {motion: line(call, args), moves: 1, posted: null, posts: 0} : null;
      if (!run) line(call, args);
    }

    var capture = offerCapture(said, viewState, attributes);
    panel.appendChild(capture.section);

    clear.addEventListener('click', function() {
      log.textContent = '';
      run = null;
    });
    // Closed, the panel hears nothing, and a run of moves before it closed has ended.
    panel.addEventListener('toggle', function() {
      run = null;
      listen(panel.open ? heard : null);
    });
    listen(panel.open ? heard : null);
  };

  // GL's and GLU's names for the values the frame's calls carry.
  var enums = {
    0: 'GL_NO_ERROR', 0x500: 'GL_INVALID_ENUM', 0x501: 'GL_INVALID_VALUE',
    0x502: 'GL_INVALID_OPERATION', 0x503: 'GL_STACK_OVERFLOW', 0x504: 'GL_STACK_UNDERFLOW',
    0x505: 'GL_OUT_OF_MEMORY', 0x0b50: 'GL_LIGHTING', 0x0b71: 'GL_DEPTH_TEST', 0x0ba1: 'GL_NORMALIZE',
    0x4000: 'GL_LIGHT0', 0x1700: 'GL_MODELVIEW', 0x1701: 'GL_PROJECTION', 0x1702: 'GL_TEXTURE',
    0x0404: 'GL_FRONT', 0x0405: 'GL_BACK', 0x0408: 'GL_FRONT_AND_BACK', 0x1200: 'GL_AMBIENT',
    0x1201: 'GL_DIFFUSE', 0x1202: 'GL_SPECULAR', 0x1203: 'GL_POSITION', 0x1600: 'GL_EMISSION',
    0x1601: 'GL_SHININESS', 0x1602: 'GL_AMBIENT_AND_DIFFUSE', 100010: 'GLU_POINT',
    100011: 'GLU_LINE', 100012: 'GLU_FILL', 100013: 'GLU_SILHOUETTE',
  };
  var modes = ['GL_POINTS', 'GL_LINES', 'GL_LINE_LOOP', 'GL_LINE_STRIP', 'GL_TRIANGLES',
               'GL_TRIANGLE_STRIP', 'GL_TRIANGLE_FAN', 'GL_QUADS', 'GL_QUAD_STRIP', 'GL_POLYGON'];
  var buffers = [[0x4000, 'GL_COLOR_BUFFER_BIT'], [0x100, 'GL_DEPTH_BUFFER_BIT'],
                 [0x400, 'GL_STENCIL_BUFFER_BIT'], [0x200, 'GL_ACCUM_BUFFER_BIT']];
  function hex(value) { return '0x' + value.toString(16); }

  // A call's arguments as GL names them: floats to a float's seven digits, enums by their names,
  // a quadric as "...", an array in braces.
  function argumentsOf(call) {
    var shown = [];
    var open = null;
    var k = 0;
    for (var i = 0; i < call.kinds.length; i++) {
      var kind = call.kinds[i];
      if (kind == '{') { open = []; continue; }
      if (kind == '}') { shown.push('{' + open.join(', ') + '}'); open = null; continue; }
      var value = call.args[k++];
      var text = kind == 'f' ? String(+value.toPrecision(7))
               : kind == 'd' ? String(+value.toPrecision(15))
               : kind == 'q' ? '...'
               : kind == 'e' ? (call.name == 'glBegin' ? modes[value] : enums[value]) || hex(value)
               : kind == 'm' ? buffers.filter(function(b) { return value & b[0]; })
                                 .map(function(b) { return b[1]; }).join(' | ') || '0'
               : String(value);
      (open || shown).push(text);
    }
    return '(' + shown.join(', ') + ')' + (call.answer === undefined ? ''
           : ' = ' + (enums[call.answer] || hex(call.answer)));
  }

  // The step of how it works that tells of each call of the frame; a call inside another, of the
  // step of the one it is in.
  var frameSteps = {
    glEnable: 'frame-1', glDisable: 'frame-1', glClearColor: 'frame-1', glClear: 'frame-1',
    glPushMatrix: 'frame-2', glPopMatrix: 'frame-2', glRotatef: 'frame-2', glTranslatef: 'frame-2',
    gluNewQuadric: 'frame-3', gluQuadricDrawStyle: 'frame-3', gluCylinder: 'frame-3',
    gluDeleteQuadric: 'frame-3', glutSolidCube: 'frame-4', glFlush: 'frame-5',
    glutSwapBuffers: 'frame-5', glGetError: 'frame-5', print: 'frame-5',
  };

  function glCount(call) {
    return (call.calls || []).reduce(function(n, inner) { return n + 1 + glCount(inner); }, 0);
  }

  // The frame's capture, in a fold: a button that asks for the next frame, the frame's calls as a
  // list whose calls of GLU and GLUT open on theirs, and the picture after each draw. The capture
  // is a second build of the program with each call recorded (cube-frame-capture.js), fetched on
  // the first capture; it draws the frame again with the view state and window size the program
  // has as it draws, into a canvas of its own.
  function offerCapture(said, viewState, attributes) {
    // A fold of its own, closed until a learner opens it: the panel stays as short as the log,
    // and the page's status line where it was.
    var section = document.createElement('details');
    section.id = 'capture';
    var title = document.createElement('summary');
    title.id = 'capture-title';
    title.textContent = said.frame;
    var about = document.createElement('p');
    about.textContent = said.frameAbout;
    var ask = document.createElement('button');
    ask.type = 'button';
    ask.id = 'capture-next';
    ask.textContent = said.capture;
    var status = document.createElement('p');
    status.id = 'capture-status';
    status.setAttribute('role', 'status');

    var steps = document.createElement('div');
    steps.id = 'steps';
    steps.hidden = true;
    var picture = document.createElement('canvas');
    picture.id = 'step-picture';
    picture.setAttribute('role', 'img');
    var controls = document.createElement('div');
    controls.className = 'step-controls';
    var previous = document.createElement('button');
    previous.type = 'button';
    previous.id = 'step-previous';
    previous.textContent = said.previous;
    var slider = document.createElement('input');
    slider.type = 'range';
    slider.id = 'step';
    slider.min = 0;
    var label = document.createElement('label');
    label.htmlFor = slider.id;
    label.textContent = said.draw;
    var next = document.createElement('button');
    next.type = 'button';
    next.id = 'step-next';
    next.textContent = said.next;
    var step = document.createElement('p');
    step.id = 'step-said';
    // Said as the slider's value too, where the engine takes it (Chromium's tree keeps the number),
    // and as its description everywhere.
    slider.setAttribute('aria-describedby', step.id);
    controls.append(previous, ' ', label, ' ', slider, ' ', next);
    steps.append(picture, controls, step);

    var list = document.createElement('ol');
    list.id = 'frame-calls';
    list.setAttribute('aria-label', said.calls);
    list.hidden = true;
    section.append(title, about, ask, status, steps, list);

    var module = null;
    var fetching = false;
    var waiting = [];
    var armed = false;
    var frame = null;
    // Lines the frame prints are its own while it is recorded, not again at each step's picture.
    var recording = false;

    function whenReady(then) {
      if (module) return then(module);
      waiting.push(then);
      if (fetching) return;
      fetching = true;
      var script = document.createElement('script');
      script.src = 'cube-frame-capture.js';
      script.onload = function() {
        // A promise of the module, or with emscripten 3.1 and a module compiled as it comes,
        // the module itself.
        var made = window['makeCapture']({
          'canvas': picture,
          'attributes': attributes || {},
          'recorded': recorded,
          'answered': function(answer) { last.answer = answer; },
          'print': function(line) {
            if (recording) frame.calls.push({name: 'print', text: line, depth: 1});
          },
          // The browser gave the picture's context back, empty: the step shown is drawn again.
          'restored': function() {
            if (frame && frame.draws) goTo(+slider.value);
          },
        });
        Promise.resolve(made).then(function(ready) {
          module = ready;
          waiting.splice(0).forEach(function(then) { then(module); });
        });
      };
      document.head.appendChild(script);
    }

    // The calls as the capture records them, each inside the GLU or GLUT call that made it.
    var open = [];
    var last = null;
    function recorded(name, kinds, args, depth, holds) {
      if (name === null) {
        open.pop();
        return;
      }
      last = {name: name, kinds: kinds, args: args, depth: depth, draw: holds == 2,
              calls: holds ? [] : null};
      open[open.length - 1].calls.push(last);
      if (holds) open.push(last);
    }

    // The frame drawn again: with every draw and recorded (count -1), or with its first `count`
    // draws and not recorded, for a step's picture.
    function draw(count) {
      var v = frame.view;
      recording = count < 0;
      module['_captureFrame'](v.lightingEnabled, v.dragging, v.lastX, v.lastY, v.angleX, v.angleY,
                              frame.width, frame.height, recording ? 1 : 0, count);
      recording = false;
    }

    function item(call, within) {
      var li = document.createElement('li');
      call.item = li;
      li.style.marginInlineStart = (call.depth - 1) * 1.5 + 'em';
      var name = document.createElement('a');
      name.href = said.guide + '#' + (frameSteps[within ? within.name : call.name] || 'frame-2');
      if (call.name == 'print') {
        name.textContent = said.prints;
        var printed = document.createElement('samp');
        printed.textContent = call.text;
        li.append(name, ' ', printed);
        return li;
      }
      name.textContent = call.name;
      var code = document.createElement('code');
      code.append(name, argumentsOf(call));
      var count = glCount(call);
      if (!count) {
        li.appendChild(code);
        return li;
      }
      // Opened on demand, a rod alone holds 175 calls. The fold's summary is how many: a link
      // inside it would be a control inside a control.
      var fold = document.createElement('details');
      var summary = document.createElement('summary');
      summary.className = 'times';
      summary.textContent = said.glCalls(count);
      fold.appendChild(summary);
      fold.addEventListener('toggle', function fill() {
        fold.removeEventListener('toggle', fill);
        var inner = document.createElement('ol');
        call.calls.forEach(function(c) { inner.appendChild(item(c, within || call)); });
        fold.appendChild(inner);
      });
      li.append(code, fold);
      return li;
    }

    function show(k) {
      var n = frame.draws.length;
      slider.value = k;
      var shown = k == 0 ? '' : frame.draws[k - 1].name + argumentsOf(frame.draws[k - 1]);
      step.textContent = said.step(k, n, shown);
      slider.setAttribute('aria-valuetext', step.textContent);
      picture.setAttribute('aria-label', said.picture(k, n));
      previous.disabled = k == 0;
      next.disabled = k == n;
      frame.draws.forEach(function(d, i) {
        if (i == k - 1) d.item.setAttribute('aria-current', 'step'); else d.item.removeAttribute('aria-current');
      });
    }

    function goTo(k) {
      k = Math.max(0, Math.min(frame.draws.length, k));
      draw(k);
      show(k);
    }

    function run(taken) {
      frame = taken;
      frame.calls = [];
      open = [frame];
      picture.width = frame.width;
      picture.height = frame.height;
      draw(-1);
      frame.draws = frame.calls.filter(function(call) { return call.draw; });
      list.textContent = '';
      frame.calls.forEach(function(call) { list.appendChild(item(call, null)); });
      var total = frame.calls.reduce(function(n, call) {
        return n + (call.name == 'print' ? 0 : 1 + glCount(call));
      }, 0);
      status.textContent = said.captured.replace('{calls}', total)
        .replace('{draws}', frame.draws.length).replace('{width}', frame.width)
        .replace('{height}', frame.height);
      slider.max = frame.draws.length;
      steps.hidden = false;
      list.hidden = false;
      show(frame.draws.length);
      ask.disabled = false;
    }

    ask.addEventListener('click', function() {
      armed = true;
      ask.disabled = true;
      status.textContent = said.waiting;
      whenReady(function() {});
    });
    slider.addEventListener('input', function() { goTo(+slider.value); });
    previous.addEventListener('click', function() { goTo(+slider.value - 1); });
    next.addEventListener('click', function() { goTo(+slider.value + 1); });

    return {
      section: section,
      // The program is about to draw: the frame it draws is taken, with the view state and the
      // window's size it is drawn with, and run once the capture is there.
      frameComes: function() {
        if (!armed || !viewState) return;
        armed = false;
        var viewer = document.getElementById('viewer');
        var taken = {view: viewState(), width: viewer.width, height: viewer.height};
        whenReady(function() { run(taken); });
      },
    };
  }
})();
