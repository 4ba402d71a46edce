// The toolkit in a page: emscripten 3.1.6's GLUT, mended where a user would see it differ from the
// native toolkit, and the window-status callback it lacks. Each mend says why it is there.
mergeInto(LibraryManager.library, {
  $webToolkit__deps: ['$GLUT', '$Browser', '$callUserCallback', 'glutPostRedisplay'],
  $webToolkit__postset: 'webToolkit.mend();',
  $webToolkit: {
    windowStatusFunc: 0,
    // The pointer (mouse, finger or pen) whose press the program has, until its release.
    pointer: null,

    mend: function() {
      // 3.1.6 has the program's reshape follow a resized canvas but draws nothing after it.
      Browser.resizeListeners.push(function() { _glutPostRedisplay(); });

      // The page hidden (another tab in front, the browser minimised) is the window hidden; the
      // release of a button held then never comes, so the pointer is the program's no more.
      var onVisibilityChange = function() {
        if (document.hidden) {
          webToolkit.pointer = null;
          GLUT.buttons = 0;
        }
        if (webToolkit.windowStatusFunc) {
          callUserCallback(function() {
            {{{ makeDynCall('vi', 'webToolkit.windowStatusFunc') }}}(
                document.hidden ? 0 /* GLUT_HIDDEN */ : 1 /* GLUT_FULLY_RETAINED */);
          });
        }
      };
      document.addEventListener('visibilitychange', onVisibilityChange);
      __ATEXIT__.push(function() {
        document.removeEventListener('visibilitychange', onVisibilityChange);
      });

      // The page's stand-in for a key, for a device without a keyboard.
      Module['typeKey'] = function(key) {
        callUserCallback(function() {
          if (GLUT.keyboardFunc) {
            {{{ makeDynCall('viii', 'GLUT.keyboardFunc') }}}(key, Browser.mouseX, Browser.mouseY);
          }
          if (GLUT.keyboardUpFunc) {
            {{{ makeDynCall('viii', 'GLUT.keyboardUpFunc') }}}(key, Browser.mouseX, Browser.mouseY);
          }
        });
      };
    },

    // 3.1.6 listens on the whole window: it took presses that began on the page around the canvas
    // (the box's resize grip, the text), cancelled Tab, so that the focus could never leave the
    // page, and Enter on a link, and it knew touch only where the browser has a touch API, where it
    // could not stop the page from scrolling. The canvas alone is the window here: pointer events
    // for mouse, touch and pen alike, and keys while it has the focus.
    listen: function() {
      var canvas = Module['canvas'];
      [['keydown', GLUT.onKeydown], ['keyup', GLUT.onKeyup], ['mousemove', GLUT.onMousemove],
       ['mousedown', GLUT.onMouseButtonDown], ['mouseup', GLUT.onMouseButtonUp],
       ['mousewheel', GLUT.onMouseWheel], ['DOMMouseScroll', GLUT.onMouseWheel],
       ['touchmove', GLUT.touchHandler], ['touchstart', GLUT.touchHandler],
       ['touchend', GLUT.touchHandler]].forEach(function(own) {
        window.removeEventListener(own[0], own[1], true);
      });
      // Each runs as the runtime's own callback, which takes the exit that Escape asks for and
      // does nothing once the program has ended.
      var handlers = {
        pointerdown: webToolkit.onPointerDown,
        pointermove: webToolkit.onPointerMove,
        pointerup: webToolkit.onPointerUp,
        pointercancel: webToolkit.onPointerCancel,
        keydown: function(event) { webToolkit.onKey(event, GLUT.keyboardFunc, GLUT.specialFunc); },
        keyup: function(event) { webToolkit.onKey(event, GLUT.keyboardUpFunc, GLUT.specialUpFunc); },
        wheel: GLUT.onMouseWheel,
      };
      var listeners = Object.keys(handlers).map(function(type) {
        var listener = function(event) {
          callUserCallback(function() { handlers[type](event); });
        };
        canvas.addEventListener(type, listener, {passive: false});
        return [type, listener];
      });
      __ATEXIT__.push(function() {
        listeners.forEach(function(typed) { canvas.removeEventListener(typed[0], typed[1]); });
      });
    },

    // The program's mouse callback, for a button going down (0) or up (1) where the event is.
    button: function(event, button, state) {
      Browser.calculateMouseEvent(event);
      GLUT.buttons = state == 0 ? GLUT.buttons | (1 << button) : GLUT.buttons & ~(1 << button);
      if (GLUT.mouseFunc) {
        GLUT.saveModifiers(event);
        {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(button, state, Browser.mouseX, Browser.mouseY);
      }
    },

    // A press on the canvas is the program's until its release, wherever the pointer goes then,
    // as the X server grabs the pointer for the window that was pressed. One pointer at a time:
    // a second finger while one drags turns nothing. The same pointer pressing again has lost
    // its release (the page was hidden, say) and starts afresh.
    onPointerDown: function(event) {
      event.preventDefault();
      if (!event.isPrimary || (webToolkit.pointer !== null && webToolkit.pointer !== event.pointerId)) {
        return;
      }
      var canvas = Module['canvas'];
      webToolkit.pointer = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
      canvas.focus({preventScroll: true});
      webToolkit.button(event, event.button, 0 /* GLUT_DOWN */);
    },

    onPointerMove: function(event) {
      var pressed = event.pointerId === webToolkit.pointer;
      if (!pressed && (webToolkit.pointer !== null || !event.isPrimary)) return;
      // 3.1.6 handed the motion callback the pointer's previous position, so every drag lost its
      // last step: the current one it is.
      var lastX = Browser.mouseX;
      var lastY = Browser.mouseY;
      Browser.calculateMouseEvent(event);
      var moved = pressed ? GLUT.motionFunc : GLUT.passiveMotionFunc;
      if (moved && (Browser.mouseX != lastX || Browser.mouseY != lastY)) {
        event.preventDefault();
        GLUT.saveModifiers(event);
        {{{ makeDynCall('vii', 'moved') }}}(Browser.mouseX, Browser.mouseY);
      }
      // Another button pressed or released while one is held comes as a move that names it.
      if (pressed && event.button >= 0) {
        var held = event.buttons & [1, 4, 2, 8, 16][event.button];
        webToolkit.button(event, event.button, held ? 0 /* GLUT_DOWN */ : 1 /* GLUT_UP */);
      }
    },

    onPointerUp: function(event) {
      if (event.pointerId !== webToolkit.pointer) return;
      event.preventDefault();
      webToolkit.pointer = null;
      webToolkit.button(event, event.button, 1 /* GLUT_UP */);
    },

    // The browser took the pointer over (the touch became a gesture of its own): its buttons are
    // released where it last was.
    onPointerCancel: function(event) {
      if (event.pointerId !== webToolkit.pointer) return;
      webToolkit.pointer = null;
      for (var button = 0; GLUT.buttons; button++) {
        if (GLUT.buttons & (1 << button)) {
          GLUT.buttons &= ~(1 << button);
          if (GLUT.mouseFunc) {
            {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(button, 1, Browser.mouseX, Browser.mouseY);
          }
        }
      }
    },

    // A key as 3.1.6 maps it, to the program's callback for it if it has one; that key's default
    // is then cancelled, but for Tab, which moves the focus on, as everywhere on a page. Keys with
    // Ctrl, Alt or Meta map to nothing and stay the browser's.
    onKey: function(event, plainFunc, specialFunc) {
      var key = GLUT.getSpecialKey(event['keyCode']);
      var func = specialFunc;
      if (key === null) {
        key = GLUT.getASCIIKey(event);
        func = plainFunc;
      }
      if (key === null || !func) return;
      if (key != 9 /* Tab */) event.preventDefault();
      GLUT.saveModifiers(event);
      {{{ makeDynCall('viii', 'func') }}}(key, Browser.mouseX, Browser.mouseY);
    },
  },

  $glutInitWindowListeners: LibraryManager.library.glutInit,
  $glutInitWindowListeners__deps: LibraryManager.library.glutInit__deps,
  glutInit__deps: ['$glutInitWindowListeners', '$webToolkit'],
  glutInit: function(argcp, argv) {
    glutInitWindowListeners(argcp, argv);
    webToolkit.listen();
  },

  glutWindowStatusFunc__deps: ['$webToolkit'],
  glutWindowStatusFunc__sig: 'vi',
  glutWindowStatusFunc: function(func) {
    webToolkit.windowStatusFunc = func;
  },

  // 3.1.6 leaves the page's title alone: it takes the window's, as a window manager shows it.
  // Without WebGL there is no window, and the toolkit ends the program as it does natively when it
  // cannot open one. WebKit without WebGL has no WebGLRenderingContext at all, which 3.1.6's
  // workaround for Safari's contexts names unguarded: the program would stop on that error.
  $glutCreateWindowUntitled: LibraryManager.library.glutCreateWindow,
  $glutCreateWindowUntitled__deps: LibraryManager.library.glutCreateWindow__deps,
  glutCreateWindow__deps: ['$glutCreateWindowUntitled', '$webToolkit', 'emscripten_force_exit'],
  glutCreateWindow: function(title) {
    document.title = UTF8ToString(title);
    var window = typeof WebGLRenderingContext == 'undefined' ? 0 : glutCreateWindowUntitled(title);
    if (!window) {
      err('WebGL is not available in this browser, so the viewer has no window to draw in.');
      _emscripten_force_exit(1);
    }
    // The emulation gives the colour attribute of each fixed-function shader a default value.
    // Where the shader compiler has dropped that attribute, as Mesa's does from the lit shader,
    // its location is -1, which WebGL refuses with INVALID_VALUE, and the program's next frame
    // would report that error as its own. A default for an attribute the shader lacks is nothing.
    var setAttribute = GLctx.vertexAttrib4fv;
    GLctx.vertexAttrib4fv = function(index, value) {
      if (index >= 0) setAttribute.call(GLctx, index, value);
    };
    return window;
  },

  // 3.1.6 returns to the page without holding the runtime, which, built to end when the program
  // exits, would then end after the first frame.
  glutMainLoop__deps: ['$runtimeKeepalivePush', 'glutReshapeWindow', 'glutPostRedisplay'],
  glutMainLoop: function() {
    {{{ runtimeKeepalivePush() }}}
    _glutReshapeWindow(Module['canvas'].width, Module['canvas'].height);
    _glutPostRedisplay();
    throw 'unwind';
  },

  // The C library's exit only throws while the runtime is held for the page's events: the program
  // ends, the toolkit lets go of the page, and the page hears the status.
  exit__deps: ['emscripten_force_exit'],
  exit: function(status) {
    _emscripten_force_exit(status);
  },
});
