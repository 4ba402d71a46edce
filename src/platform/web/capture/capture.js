// The page's side of the frame's capture (capture.cpp): the calls recorded, handed to the page as
// they come (Module.recorded, Module.answered), the state around a chosen one (Module.stated),
// and the canvas the frame is drawn again in.
mergeInto(LibraryManager.library, {
  // UTF8ToString is a library function in some releases, a part of the runtime in others.
  captureCall__deps: '$UTF8ToString' in LibraryManager.library ? ['$UTF8ToString'] : [],
  captureCall: function(name, kinds, args, count, depth, holds) {
    Module['recorded'](UTF8ToString(name), UTF8ToString(kinds),
                       Array.from(HEAPF64.subarray(args >> 3, (args >> 3) + count)), depth, holds);
  },

  captureEnd: function() {
    Module['recorded'](null);
  },

  captureAnswer: function(answer) {
    Module['answered'](answer);
  },

  captureState: function(after, values, count) {
    Module['stated'](after, Array.from(HEAPF64.subarray(values >> 3, (values >> 3) + count)));
  },

  // The picture's context, kept when the browser takes it away, and made again when it gives it
  // back (Module.restored draws the step shown anew).
  captureOpen__deps: ['$webGL'],
  captureOpen: function() {
    var canvas = Module['canvas'];
    canvas.addEventListener('webglcontextlost', function(event) { event.preventDefault(); });
    canvas.addEventListener('webglcontextrestored', function() {
      webGL.restore();
      Module['restored']();
    });
    webGL.open(canvas.getContext('webgl', Module['attributes']));
  },

  captureStartFrame__deps: ['$webGL'],
  captureStartFrame: function() {
    webGL.startFrame();
  },

  // The swap shows nothing more: the capture's canvas shows what was drawn once the task ends.
  webToolkitSwapBuffers: function() {},
});
