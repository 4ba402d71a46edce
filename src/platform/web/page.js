// The page around the program, run before its runtime starts: the canvas it draws in, the box
// whose size the canvas follows, the console its standard output goes to, and what the page says
// when the program ends.
(function() {
  var canvas = document.getElementById('viewer');
  var box = document.getElementById('box');
  var pane = document.getElementById('console');
  var status = document.getElementById('status');
  var lastWarning = '';

  Module['canvas'] = canvas;
  // Standard output, in the pane as on the console beside a Windows program, and in the browser's
  // console; standard error (the runtime's own warnings among it) in the browser's console only.
  Module['print'] = function(line) {
    pane.textContent += line + '\n';
    console.log(line);
  };
  Module['printErr'] = function(line) {
    lastWarning = line;
    console.warn(line);
  };
  Module['onRuntimeInitialized'] = function() {
    status.textContent = '';
  };
  Module['onExit'] = function(code) {
    document.body.classList.add('ended');
    status.textContent = 'cube-frame-viewer ended with status ' + code +
        (code != 0 && lastWarning ? ': ' + lastWarning : '.') + ' Reload the page to start it again.';
  };

  // A right-button drag turns nothing, as in the window, and opens no menu over the canvas.
  canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });

  // The canvas has as many pixels as the box it fills has CSS pixels, so one pixel of drag is one
  // degree whatever the screen's density; the toolkit hears of each new size.
  new ResizeObserver(function(entries) {
    var size = entries[0].contentRect;
    var width = Math.round(size.width);
    var height = Math.round(size.height);
    if (width != canvas.width || height != canvas.height) {
      Module['setCanvasSize'](width, height);
    }
  }).observe(box);
})();
