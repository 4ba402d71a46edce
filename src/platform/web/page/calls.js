// The panel of the calls the program is told, fetched the first time a learner opens it (page.js):
// each call the toolkit makes into the program as it comes, and under it what the program asks
// back and prints, in GLUT's names, each name leading to its step in how it works. Below them, a
// button that captures the next frame, whose views (capture-view.js) come with the capture.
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
    function hear() {
      if (panel.open) capture.listening();
      listen(panel.open ? heard : null);
    }
    panel.addEventListener('toggle', function() {
      run = null;
      hear();
    });
    hear();
  };

  // The frame's capture, in a fold: a button that asks for the next frame, which is taken with the
  // view state and window size the program draws it with, and its views once it is taken. The
  // capture is a second build of the program with each call recorded; it and its views are
  // fetched on the first capture.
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

    section.append(title, about, ask, status);

    var views = null;
    var fetching = false;
    var waiting = [];
    var armed = false;

    // The capture's views, fetched once with their style; their script fetches the capture.
    function whenReady(then) {
      if (views) return then(views);
      waiting.push(then);
      if (fetching) return;
      fetching = true;
      var style = document.createElement('link');
      style.rel = 'stylesheet';
      style.href = 'capture-view.css';
      document.head.appendChild(style);
      var script = document.createElement('script');
      script.src = 'capture-view.js';
      script.onload = function() {
        window['showCapture'](section, status, attributes, function(ready) {
          views = ready;
          waiting.splice(0).forEach(function(then) { then(views); });
        });
      };
      document.head.appendChild(script);
    }

    ask.addEventListener('click', function() {
      armed = true;
      ask.disabled = true;
      status.textContent = said.waiting;
      whenReady(function() {});
    });

    // Whether the program's frame before was lit: the lighting GL holds as the next one starts.
    var litBefore = false;
    return {
      section: section,
      // The panel hears the program from now on. The program draws only when its view changes,
      // so its last frame was drawn with the view as it stands.
      listening: function() {
        if (viewState) litBefore = viewState().lightingEnabled;
      },
      // The program is about to draw: the frame it draws is taken, with the view state and the
      // window's size it is drawn with and the lighting the frame before left, and run once the
      // capture is there.
      frameComes: function() {
        if (!viewState) return;
        var view = viewState();
        var lit = litBefore;
        litBefore = view.lightingEnabled;
        if (!armed) return;
        armed = false;
        var viewer = document.getElementById('viewer');
        var taken = {view: view, litBefore: lit, width: viewer.width, height: viewer.height};
        whenReady(function(ready) {
          ready.run(taken);
          ask.disabled = false;
        });
      },
    };
  }
})();
