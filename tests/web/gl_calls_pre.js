// The page the table of calls runs in: its canvas is the window, and what the program prints is
// kept for the suite, with the end of the program (by quoted names, which the minifier keeps).
Module['canvas'] = document.getElementById('window');
window['printed'] = [];
Module['print'] = function(line) { window['printed'].push(line); };
Module['printErr'] = function(line) { window['printed'].push('stderr: ' + line); };
Module['onExit'] = function(status) { window['ended'] = status; };
Module['onAbort'] = function(what) { window['ended'] = 'aborted: ' + what; };
