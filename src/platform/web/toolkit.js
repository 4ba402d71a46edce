// The toolkit in a page: emscripten 3.1.6's GLUT, mended where a user would see it differ from the
// native toolkit, and the window-status callback it lacks. Each mend says why it is there.
mergeInto(LibraryManager.library, {
  $webToolkit__deps: ['$GLUT', '$Browser', '$callUserCallback', 'glutPostRedisplay'],
  $webToolkit__postset: 'webToolkit.mend();',
  $webToolkit: {
    windowStatusFunc: 0,

    mend: function() {
      // 3.1.6 hands the motion callback the pointer's previous position, so every drag lost its
      // last step: the current one it is.
      GLUT.onMousemove = function(event) {
        var lastX = Browser.mouseX;
        var lastY = Browser.mouseY;
        Browser.calculateMouseEvent(event);
        if (Browser.mouseX == lastX && Browser.mouseY == lastY) return;
        var moved = GLUT.buttons == 0 ? event.target == Module['canvas'] && GLUT.passiveMotionFunc
                                      : GLUT.motionFunc;
        if (moved) {
          event.preventDefault();
          GLUT.saveModifiers(event);
          {{{ makeDynCall('vii', 'moved') }}}(Browser.mouseX, Browser.mouseY);
        }
      };

      // 3.1.6 calls the program from the page's events straight, so the exit that Escape asks for
      // escaped from them as an error, and an event after the end would still run the program:
      // they run as the runtime's own callbacks, which take the exit and do nothing after it.
      ['onKeydown', 'onKeyup', 'onMousemove', 'onMouseButtonDown', 'onMouseButtonUp',
       'onMouseWheel', 'touchHandler'].forEach(function(name) {
        var handler = GLUT[name];
        GLUT[name] = function(event) {
          callUserCallback(function() { handler(event); });
        };
      });

      // 3.1.6 has the program's reshape follow a resized canvas but draws nothing after it.
      Browser.resizeListeners.push(function() { _glutPostRedisplay(); });

      // The page hidden (another tab in front, the browser minimised) is the window hidden.
      var onVisibilityChange = function() {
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
    },
  },

  glutWindowStatusFunc__deps: ['$webToolkit'],
  glutWindowStatusFunc__sig: 'vi',
  glutWindowStatusFunc: function(func) {
    webToolkit.windowStatusFunc = func;
  },

  // 3.1.6 leaves the page's title alone: it takes the window's, as a window manager shows it.
  // Without WebGL there is no window, and the toolkit ends the program as it does natively when it
  // cannot open one.
  $glutCreateWindowUntitled: LibraryManager.library.glutCreateWindow,
  $glutCreateWindowUntitled__deps: LibraryManager.library.glutCreateWindow__deps,
  glutCreateWindow__deps: ['$glutCreateWindowUntitled', '$webToolkit', 'emscripten_force_exit'],
  glutCreateWindow: function(title) {
    document.title = UTF8ToString(title);
    var window = glutCreateWindowUntitled(title);
    if (!window) {
      err('WebGL is not available in this browser, so the viewer has no window to draw in.');
      _emscripten_force_exit(1);
    }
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
