// The toolkit in a page: the part of GLUT that the program uses, whole, over the page's own events
// and a WebGL context on its canvas, so that the window, its input and its end behave as the
// native toolkit's do, whatever emscripten's own GLUT does in a given release. It is built on what
// emscripten gives a library: Module, callUserCallback, the runtime's keepalive and the C
// library's exit. The context is the page's OpenGL layer's to draw in (webgl.js).
mergeInto(LibraryManager.library, {
  $webToolkit__deps: ['$callUserCallback', '$runtimeKeepalivePush', '$runtimeKeepalivePop',
    '$libraryExit', '$webGL'],
  $webToolkit__postset: 'webToolkit.offerKeys();',
  $webToolkit: {
    canvas: null,
    displayMode: 0,
    // The program's callbacks, as function-table indices; 0 where it registered none.
    display: 0,
    reshape: 0,
    mouse: 0,
    motion: 0,
    keyboard: 0,
    windowStatus: 0,
    // The runtime is held for the page's events from the main loop on, until the program exits.
    held: false,
    redraw: 0,
    // The browser has taken the window's context away, until it gives it back: nothing is drawn
    // meanwhile, and the window is drawn anew once it is back.
    lost: false,
    // The pointer (mouse, finger or pen) whose press the program has, until its release; the
    // buttons held and the last position, in canvas pixels.
    pointer: null,
    buttons: 0,
    x: 0,
    y: 0,
    listeners: [],
    sizes: null,
    // Who hears each call the toolkit makes into the program and each the program makes back, by
    // its name and its arguments as GLUT gives them: the page's panel of them, once a learner
    // opens it (Module.watchCalls). Until then, nothing is told.
    watcher: null,

    tell: function(call, args) {
      if (webToolkit.watcher) webToolkit.watcher(call, args);
    },

    // Runs a callback of the program's as the runtime's own, which takes the exit that Escape
    // asks for and does nothing once the program has ended.
    call: function(callback) {
      callUserCallback(callback);
    },

    listen: function(target, type, handler) {
      var listener = function(event) {
        webToolkit.call(function() { handler(event); });
      };
      target.addEventListener(type, listener, {passive: false});
      webToolkit.listeners.push([target, type, listener]);
    },

    // The page's stand-ins for a key and for a drag, for a device without a keyboard or without
    // a drag, and its watcher of calls.
    offerKeys: function() {
      Module['typeKey'] = function(key) {
        webToolkit.call(function() { webToolkit.typed(key); });
      };
      Module['turn'] = function(dx, dy) {
        webToolkit.call(function() { webToolkit.turn(dx, dy); });
      };
      Module['watchCalls'] = function(watcher) {
        webToolkit.watcher = watcher;
      };
    },

    // A turn without a drag, as a desktop's Mouse Keys makes one (the page's arrow keys and turn
    // buttons, controls.js): the left drag that a pointer would make from the canvas's middle, dx
    // and dy pixels long, through the program's own callbacks. A press a pointer holds is left
    // alone.
    turn: function(dx, dy) {
      if (webToolkit.buttons) return;
      webToolkit.x = webToolkit.canvas.width >> 1;
      webToolkit.y = webToolkit.canvas.height >> 1;
      webToolkit.button(0, 0 /* GLUT_DOWN */);
      webToolkit.x += dx;
      webToolkit.y += dy;
      if (webToolkit.motion) {
        webToolkit.tell('motion', [webToolkit.x, webToolkit.y]);
        {{{ makeDynCall('vii', 'webToolkit.motion') }}}(webToolkit.x, webToolkit.y);
      }
      webToolkit.button(0, 1 /* GLUT_UP */);
    },

    // The page hears (Module.settled) when what the window shows has come to rest: a frame drawn
    // with no button held, or a release with no frame to come.
    settled: function() {
      if (!webToolkit.buttons && !webToolkit.redraw && !webToolkit.lost && Module['settled']) {
        Module['settled']();
      }
    },

    typed: function(key) {
      if (webToolkit.keyboard) {
        webToolkit.tell('keyboard', [key, webToolkit.x, webToolkit.y]);
        {{{ makeDynCall('viii', 'webToolkit.keyboard') }}}(key, webToolkit.x, webToolkit.y);
      }
    },

    // The window is made: its context, its input, and its size, which follows the box it fills.
    open: function() {
      var canvas = webToolkit.canvas;
      webToolkit.listen(canvas, 'pointerdown', webToolkit.onPointerDown);
      webToolkit.listen(canvas, 'pointermove', webToolkit.onPointerMove);
      webToolkit.listen(canvas, 'pointerup', webToolkit.onPointerUp);
      webToolkit.listen(canvas, 'pointercancel', webToolkit.onPointerCancel);
      webToolkit.listen(canvas, 'wheel', webToolkit.onWheel);
      webToolkit.listen(canvas, 'keydown', webToolkit.onKeyDown);
      webToolkit.listen(document, 'visibilitychange', webToolkit.onVisibilityChange);
      webToolkit.listen(canvas, 'webglcontextlost', webToolkit.onContextLost);
      webToolkit.listen(canvas, 'webglcontextrestored', webToolkit.onContextRestored);
      // One canvas pixel a CSS pixel, so that one pixel of drag is one degree on any screen.
      webToolkit.sizes = new ResizeObserver(function(entries) {
        var size = entries[0].contentRect;
        var width = Math.round(size.width);
        var height = Math.round(size.height);
        if (width != canvas.width || height != canvas.height) {
          webToolkit.call(function() { webToolkit.resize(width, height); });
        }
      });
      webToolkit.sizes.observe(canvas);
    },

    // The window is gone: nothing of the page reaches the program, and the canvas keeps nothing.
    close: function() {
      webToolkit.listeners.forEach(function(entry) {
        entry[0].removeEventListener(entry[1], entry[2]);
      });
      webToolkit.listeners = [];
      if (webToolkit.sizes) webToolkit.sizes.disconnect();
      if (webToolkit.redraw) cancelAnimationFrame(webToolkit.redraw);
      webToolkit.redraw = 0;
      if (webToolkit.canvas) webToolkit.canvas.width = webToolkit.canvas.height = 1;
    },

    // A canvas given a size, even the one it has, makes its drawing buffer anew: only a new size
    // is given.
    resize: function(width, height) {
      var canvas = webToolkit.canvas;
      if (canvas.width != width) canvas.width = width;
      if (canvas.height != height) canvas.height = height;
      if (webToolkit.reshape) {
        webToolkit.tell('reshape', [width, height]);
        {{{ makeDynCall('vii', 'webToolkit.reshape') }}}(width, height);
      }
      webToolkit.redisplay();
    },

    // One frame for however many redisplays come before the browser's next frame; none while the
    // context is lost, which the browser may have done before it says so.
    redisplay: function() {
      if (!webToolkit.display || webToolkit.redraw || webToolkit.lost) return;
      webToolkit.redraw = requestAnimationFrame(function() {
        webToolkit.redraw = 0;
        if (webGL.gl.isContextLost()) return;
        webGL.startFrame();
        webToolkit.call(function() {
          webToolkit.tell('display', []);
          {{{ makeDynCall('v', 'webToolkit.display') }}}();
          webToolkit.settled();
        });
      });
    },

    // The browser takes the context away: the page keeps it to be given back (the event's default
    // would forbid that), and hears of it (Module.contextLost). Input still reaches the program,
    // whose frames wait.
    onContextLost: function(event) {
      event.preventDefault();
      webToolkit.lost = true;
      if (webToolkit.redraw) cancelAnimationFrame(webToolkit.redraw);
      webToolkit.redraw = 0;
      if (Module['contextLost']) Module['contextLost']();
    },

    // The context comes back with nothing in it: the layer makes its own again, and the window,
    // empty now, is drawn as the program's state stands.
    onContextRestored: function() {
      webToolkit.lost = false;
      webGL.restore();
      if (Module['contextRestored']) Module['contextRestored']();
      webToolkit.redisplay();
    },

    // Where the event is, in the canvas's pixels (top left 0, 0), also outside it.
    locate: function(event) {
      var canvas = webToolkit.canvas;
      var box = canvas.getBoundingClientRect();
      webToolkit.x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
      webToolkit.y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
    },

    // The program's mouse callback, for a button going down (0) or up (1) where the pointer is.
    button: function(button, state) {
      webToolkit.buttons = state == 0 ? webToolkit.buttons | (1 << button)
                                      : webToolkit.buttons & ~(1 << button);
      if (webToolkit.mouse) {
        webToolkit.tell('mouse', [button, state, webToolkit.x, webToolkit.y]);
        {{{ makeDynCall('viiii', 'webToolkit.mouse') }}}(button, state, webToolkit.x, webToolkit.y);
      }
      if (state) webToolkit.settled();
    },

    // A press on the canvas is the program's until its release, wherever the pointer goes then,
    // as the X server grabs the pointer for the window that was pressed. One pointer at a time:
    // a second finger while one drags turns nothing. The same pointer pressing again has lost
    // its release (the page was hidden, say) and starts afresh. The press gives the canvas the
    // keys, as a click on a window does.
    onPointerDown: function(event) {
      event.preventDefault();
      var held = webToolkit.pointer;
      if (!event.isPrimary || (held !== null && held !== event.pointerId)) return;
      webToolkit.pointer = event.pointerId;
      webToolkit.canvas.setPointerCapture(event.pointerId);
      webToolkit.canvas.focus({preventScroll: true});
      webToolkit.locate(event);
      webToolkit.button(event.button, 0 /* GLUT_DOWN */);
    },

    // The motion callback while the press is held, at the pointer's new position. Another button
    // pressed or released while one is held comes as a move that names it. With nothing held,
    // the move only says where the pointer is, which a key's callback is given.
    onPointerMove: function(event) {
      if (webToolkit.pointer === null && event.isPrimary) {
        webToolkit.locate(event);
        return;
      }
      if (event.pointerId !== webToolkit.pointer) return;
      var lastX = webToolkit.x;
      var lastY = webToolkit.y;
      webToolkit.locate(event);
      if (webToolkit.motion && (webToolkit.x != lastX || webToolkit.y != lastY)) {
        event.preventDefault();
        webToolkit.tell('motion', [webToolkit.x, webToolkit.y]);
        {{{ makeDynCall('vii', 'webToolkit.motion') }}}(webToolkit.x, webToolkit.y);
      }
      if (event.button >= 0) {
        var held = event.buttons & [1, 4, 2, 8, 16][event.button];
        webToolkit.button(event.button, held ? 0 /* GLUT_DOWN */ : 1 /* GLUT_UP */);
      }
    },

    onPointerUp: function(event) {
      if (event.pointerId !== webToolkit.pointer) return;
      event.preventDefault();
      webToolkit.pointer = null;
      webToolkit.locate(event);
      webToolkit.button(event.button, 1 /* GLUT_UP */);
    },

    // The browser took the pointer over (the touch became a gesture of its own): its buttons are
    // released where it last was.
    onPointerCancel: function(event) {
      if (event.pointerId !== webToolkit.pointer) return;
      webToolkit.pointer = null;
      webToolkit.releaseAll();
    },

    releaseAll: function() {
      for (var button = 0; webToolkit.buttons; button++) {
        if (webToolkit.buttons & (1 << button)) webToolkit.button(button, 1 /* GLUT_UP */);
      }
    },

    // A turn of the wheel is a press and release of button 3 (up) or 4 (down), as on X.
    onWheel: function(event) {
      if (!webToolkit.mouse || event.deltaY == 0) return;
      event.preventDefault();
      webToolkit.locate(event);
      var button = event.deltaY < 0 ? 3 : 4;
      webToolkit.button(button, 0 /* GLUT_DOWN */);
      webToolkit.button(button, 1 /* GLUT_UP */);
    },

    // The character a key gives, as the native toolkit hands it to the keyboard callback: a
    // printable Latin-1 character, or the control character of Backspace, Tab, Enter, Escape or
    // Delete. Keys with Ctrl, Alt or Meta are the browser's, as are all others.
    character: function(event) {
      if (event.ctrlKey || event.altKey || event.metaKey) return null;
      // Quoted: the keys are the browser's names, which the minifier must not rename.
      var named = {'Backspace': 8, 'Tab': 9, 'Enter': 13, 'Escape': 27, 'Delete': 127}[event.key];
      if (named !== undefined) return named;
      if (event.key.length != 1) return null;
      var code = event.key.charCodeAt(0);
      return code >= 32 && code < 256 && code != 127 ? code : null;
    },

    // A key the program takes is not the browser's too, but for Tab, which moves the focus on,
    // as everywhere on a page.
    onKeyDown: function(event) {
      var key = webToolkit.character(event);
      if (key === null || !webToolkit.keyboard) return;
      if (key != 9) event.preventDefault();
      webToolkit.typed(key);
    },

    // The page hidden (another tab in front, the browser minimised) is the window hidden; the
    // release of a button held then never comes, so the pointer is the program's no more.
    onVisibilityChange: function() {
      if (document.hidden) {
        webToolkit.pointer = null;
        webToolkit.buttons = 0;
      }
      if (webToolkit.windowStatus) {
        var state = document.hidden ? 0 /* GLUT_HIDDEN */ : 1 /* GLUT_FULLY_RETAINED */;
        webToolkit.tell('windowStatus', [state]);
        {{{ makeDynCall('vi', 'webToolkit.windowStatus') }}}(state);
      }
    },
  },

  // The C library's exit as emscripten has it: it ends the runtime once nothing holds it.
  $libraryExit: LibraryManager.library.exit,
  $libraryExit__deps: LibraryManager.library.exit__deps || [],

  // The runtime's end of a process as emscripten has it, which throws to stop the program where it
  // is.
  $libraryProcExit: LibraryManager.library.proc_exit,
  $libraryProcExit__deps: LibraryManager.library.proc_exit__deps || [],

  // The program's main returns into the runtime the toolkit holds, and the runtime takes that for
  // an exit of a program that goes on: it ends nothing, and there is nothing to unwind, so nothing
  // is thrown (the page's first exception would cost its first frame a millisecond). Emscripten 3.1
  // ends main there itself, and the page answers it the same (page.js). Every other exit ends the
  // program where it is.
  proc_exit__deps: ['$webToolkit', '$libraryProcExit'],
  proc_exit: function(code) {
    if (!webToolkit.held) libraryProcExit(code);
    EXITSTATUS = code;
  },

  // The program ends: the toolkit lets go of the page and of the runtime, which then ends, and the
  // page hears the status.
  exit__deps: ['$webToolkit'],
  exit: function(status) {
    webToolkit.close();
    if (webToolkit.held) {
      webToolkit.held = false;
      {{{ runtimeKeepalivePop() }}}
    }
    libraryExit(status);
  },

  // A page has no command line for the toolkit.
  glutInit__deps: ['$webToolkit'],
  glutInit: function(argcp, argv) {
    webToolkit.canvas = Module['canvas'];
  },

  glutInitDisplayMode__deps: ['$webToolkit'],
  glutInitDisplayMode: function(mode) {
    webToolkit.displayMode = mode;
  },

  glutInitWindowSize__deps: ['$webToolkit'],
  glutInitWindowSize: function(width, height) {
    webToolkit.canvas.width = width;
    webToolkit.canvas.height = height;
  },

  // A page has no window position.
  glutInitWindowPosition__deps: [],
  glutInitWindowPosition: function(x, y) {},

  // The window's title goes where the page shows it (Module.showTitle), as a window manager shows
  // it, or else is the page's. Without WebGL there is no window, and the program ends as the
  // native toolkit ends it when it cannot open one.
  // UTF8ToString is a library function in some releases, a part of the runtime in others.
  glutCreateWindow__deps: ['$webToolkit', '$webGL', 'exit'].concat(
    '$UTF8ToString' in LibraryManager.library ? ['$UTF8ToString'] : []),
  glutCreateWindow: function(title) {
    var text = UTF8ToString(title);
    if (Module['showTitle']) Module['showTitle'](text); else document.title = text;
    var mode = webToolkit.displayMode;
    // Offered to the page (Module.windowAttributes), for a context made as the window's was.
    var attributes = Module['windowAttributes'] = {
      'alpha': (mode & 0x0008 /* GLUT_ALPHA */) != 0,
      'depth': (mode & 0x0010 /* GLUT_DEPTH */) != 0,
      'stencil': (mode & 0x0020 /* GLUT_STENCIL */) != 0,
      'antialias': (mode & 0x0080 /* GLUT_MULTISAMPLE */) != 0,
    };
    var context = webToolkit.canvas.getContext('webgl', attributes);
    if (!context) {
      if (Module['noWebGL']) Module['noWebGL']();
      err('WebGL is not available in this browser, so the viewer has no window to draw in.');
      _exit(1);
    }
    webGL.open(context);
    webToolkit.open();
    return 1;
  },

  glutDisplayFunc__deps: ['$webToolkit'],
  glutDisplayFunc: function(func) {
    webToolkit.display = func;
  },

  glutReshapeFunc__deps: ['$webToolkit'],
  glutReshapeFunc: function(func) {
    webToolkit.reshape = func;
  },

  glutMouseFunc__deps: ['$webToolkit'],
  glutMouseFunc: function(func) {
    webToolkit.mouse = func;
  },

  glutMotionFunc__deps: ['$webToolkit'],
  glutMotionFunc: function(func) {
    webToolkit.motion = func;
  },

  glutKeyboardFunc__deps: ['$webToolkit'],
  glutKeyboardFunc: function(func) {
    webToolkit.keyboard = func;
  },

  glutWindowStatusFunc__deps: ['$webToolkit'],
  glutWindowStatusFunc: function(func) {
    webToolkit.windowStatus = func;
  },

  glutPostRedisplay__deps: ['$webToolkit'],
  glutPostRedisplay: function() {
    webToolkit.tell('glutPostRedisplay', []);
    webToolkit.redisplay();
  },

  // The program's swap, heard once the layer has drawn the frame out (fixed_function.cpp).
  webToolkitSwapBuffers__deps: ['$webToolkit'],
  webToolkitSwapBuffers: function() {
    webToolkit.tell('glutSwapBuffers', []);
  },

  // The window is reshaped to its size and drawn; then the page's events drive the program. The
  // loop returns, and main with it, into a runtime that the toolkit holds until the program exits:
  // unwinding the program's stack with an exception instead cost a first frame in Chromium a
  // millisecond.
  glutMainLoop__deps: ['$webToolkit'],
  glutMainLoop: function() {
    webToolkit.held = true;
    {{{ runtimeKeepalivePush() }}}
    webToolkit.resize(webToolkit.canvas.width, webToolkit.canvas.height);
  },
});
