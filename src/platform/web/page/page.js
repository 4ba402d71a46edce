// The page around the program, run before its runtime starts: the window it draws in (the canvas,
// the frame that shows its title), the console its standard output goes to, the panel of the
// calls the program is told, and what the page says when the program ends or cannot start, in the
// page's own language: its words are its document's (the status line's data-* attributes), so
// that one script serves every language. Its controls come once the first frame is shown.
(function() {
  var root = document.documentElement;
  // The page opened without a language chosen (index.html) follows the first of the reader's
  // languages that it has a page in; a page chosen by its address stays as it is.
  var offered = (root.getAttribute('data-languages') || '').split(' ');
  var preferred = navigator.languages || [navigator.language];
  for (var i = 0; offered[0] && i < preferred.length; i++) {
    var language = String(preferred[i]).slice(0, 2).toLowerCase();
    if (offered.indexOf(language) < 0) continue;
    if (language != root.lang) {
      Module['noInitialRun'] = true;
      location.replace(language + '.html' + location.search + location.hash);
      return;
    }
    break;
  }

  var canvas = document.getElementById('viewer');
  var pane = document.getElementById('console');
  var nothing = document.getElementById('nothing');
  var status = document.getElementById('status');
  var lastWarning = '';
  var noWebGL = false;

  // One of the page's sentences, with its blanks filled.
  function say(name, code, why) {
    return status.getAttribute('data-' + name).replace('{status}', code).replace('{reason}', why);
  }
  function end(message) {
    document.body.classList.add('ended');
    status.textContent = message;
  }

  Module['canvas'] = canvas;
  // The window's title, in its frame's title bar, as a window manager shows it.
  Module['showTitle'] = function(title) {
    document.getElementById('title').textContent = title;
  };
  // Standard output, in the pane as on the console beside a Windows program, and in the browser's
  // console; standard error in the browser's console only. Until the program prints, the page
  // says that it has not. The panel of calls hears the lines too, once it is open.
  var watcher = null;
  Module['print'] = function(line) {
    nothing.hidden = true;
    pane.hidden = false;
    pane.textContent += line + '\n';
    console.log(line);
    if (watcher) watcher('print', [line]);
  };
  Module['printErr'] = function(line) {
    lastWarning = line;
    console.warn(line);
  };
  // The toolkit finds no WebGL: the page says so in its words, and what helps, which reloading
  // alone does not.
  Module['noWebGL'] = function() {
    noWebGL = true;
  };
  var started = false;
  Module['onRuntimeInitialized'] = function() {
    started = true;
    status.textContent = '';
  };
  // A program that cannot start (its module does not compile) ends the page in words, never in
  // "Loading…" for ever.
  window.addEventListener('error', function(event) {
    if (started) return;
    event.preventDefault();
    end(say('unstarted', '', event.message));
  });
  var ended = false;
  // The program's main returns into a runtime that the toolkit holds for the page's events, and
  // the runtime would throw, to unwind a program that has nothing left to unwind: the page's first
  // exception, which costs the first frame a millisecond. An exit that ends the program still
  // stops it where it is.
  Module['quit'] = function(status, toThrow) {
    if (ended || !toThrow || toThrow.name != 'ExitStatus') throw toThrow;
  };
  Module['onExit'] = function(code) {
    ended = true;
    if (noWebGL) return end(say('no-webgl', code, ''));
    end(code != 0 && lastWarning ? say('failed', code, lastWarning) : say('ended', code, ''));
  };
  Module['onAbort'] = function(what) {
    end(say('stopped', '', what));
  };

  // A right-button drag turns nothing, as in the window, and opens no menu over the canvas.
  canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });

  // A script of the page's fetched after the first frame, which it does not hold up.
  function fetchScript(name, then) {
    var script = document.createElement('script');
    script.src = name;
    script.onload = then;
    document.head.appendChild(script);
  }

  // The panel of the calls the program is told: its script is fetched the first time a learner
  // opens it, and hears the toolkit while it is open (calls.js); until then the toolkit tells no
  // one anything.
  var calls = document.getElementById('calls');
  calls.addEventListener('toggle', function fetchPanel() {
    calls.removeEventListener('toggle', fetchPanel);
    fetchScript('calls.js', function() {
      window['showCalls'](calls, function(heard) {
        watcher = heard;
        if (Module['watchCalls']) Module['watchCalls'](heard);
      }, Module['viewState'], Module['windowAttributes']);
    });
  });

  // The keys are the program's from the start, as in a new window. Focus lays the page out, so it
  // waits until the browser is idle after the first frame rather than hold up the program's start
  // and that frame, as do the page's controls around the window (controls.js). The browser may be
  // idle before the first frame too: the wait starts in it.
  requestAnimationFrame(function() {
    (window.requestIdleCallback || setTimeout)(function() {
      canvas.focus({preventScroll: true});
      fetchScript('controls.js', function() { window['offerControls'](Module); });
    });
  });
})();
