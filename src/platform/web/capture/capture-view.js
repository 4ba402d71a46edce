// The views of one frame captured call by call (capture.cpp), fetched with the capture on the first
// capture by the calls panel: its calls as a list whose calls of GLU and GLUT open on theirs, its picture
// after each draw and a pixel's history, the state a chosen call leaves and a vertex's way.
(function() {
  var words = {
    en: {
      guide: 'how-it-works.html',
      prints: 'prints',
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
      call: 'Call',
      errorFlag: 'the error flag, as glGetError would answer',
      beneath: 'beneath the modelview stack\u2019s top: the matrix each push kept, the deepest first',
      nothingBeneath: 'nothing: the stack is one deep',
      more: 'More in how it works.',
      previousCall: 'Previous call',
      nextCall: 'Next call',
      stateAfter: function(k, n, call) { return 'The state after call ' + k + ' of ' + n + ': ' + call; },
      stateAbout: 'The GL state a call leaves, as GL\u2019s queries give it. Choose a call in the ' +
                  'list, or step through the calls; what the call changed is marked.',
      changed: 'changed',
      between: 'Between glBegin and glEnd GL answers no query: the state is read again after glEnd.',
      journey: 'Where this vertex goes, step by step, with the state its glBegin left, and the ' +
               'colour GL gives it:',
      object: ['Object coordinates', 'as the call gives them, with w = 1'],
      eye: ['Eye coordinates', 'the modelview matrix \u00d7 the object coordinates'],
      normal: ['Normal in eye coordinates', 'the current normal \u00d7 the inverse transpose of ' +
               'the modelview matrix\u2019s upper 3\u00d73'],
      unit: ', made unit length (GL_NORMALIZE)',
      clip: ['Clip coordinates', 'the projection matrix \u00d7 the eye coordinates'],
      ndc: ['Normalised device coordinates', 'the clip coordinates \u00f7 their w'],
      window: ['Window coordinates', 'the viewport (x\u2080, y\u2080, width, height) and the ' +
               'depth range 0 to 1: x\u2080 + (x + 1) \u00d7 width \u00f7 2, y\u2080 + (y + 1) ' +
               '\u00d7 height \u00f7 2, (z + 1) \u00f7 2'],
      lit: ['Colour, lit', 'emission + ambient \u00d7 the scene\u2019s ambient 0.2 + ambient ' +
            '\u00d7 light 0\u2019s ambient + max(0, normal \u00b7 direction to light 0) \u00d7 ' +
            'diffuse \u00d7 light 0\u2019s diffuse, each clamped to 0 to 1; alpha the ' +
            'diffuse\u2019s'],
      terms: function(cosine, ambient, diffuse) {
        return 'cosine ' + cosine + '; ambient terms ' + ambient + '; diffuse term ' + diffuse;
      },
      flat: ['Colour, unlit', 'the current colour, as GL_LIGHTING is off'],
      pixelAbout: 'A pixel\u2019s history: choose a pixel of the picture, by pointer or by its ' +
                  'window coordinates, counted as GL counts them from the bottom left; the draws ' +
                  'that reached it are listed in order, with what each left there.',
      pixelX: 'Pixel x',
      pixelY: 'y',
      cleared: function(colour) { return 'Cleared to ' + colour; },
      kept: function(k, call, colour) {
        return 'Draw ' + k + ', ' + call + ': kept by the depth test, ' + colour;
      },
      hidden: function(k, call, colour) {
        return 'Draw ' + k + ', ' + call + ': hidden by the depth test, the pixel stays ' + colour;
      },
    },
    fr: {
      guide: 'how-it-works.fr.html',
      prints: 'écrit',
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
      call: 'Appel',
      errorFlag: 'l’indicateur d’erreur, tel que glGetError répondrait',
      beneath: 'sous le sommet de la pile modelview\u00a0: la matrice que chaque empilement a gardée, ' +
               'la plus profonde d’abord',
      nothingBeneath: 'rien\u00a0: la pile n’a qu’un étage',
      more: 'Plus dans Comment fonctionne la visionneuse.',
      previousCall: 'Appel précédent',
      nextCall: 'Appel suivant',
      stateAfter: function(k, n, call) {
        return 'L’état après l’appel ' + k + ' sur ' + n + '\u00a0: ' + call;
      },
      stateAbout: 'L’état de GL que laisse un appel, tel que le donnent les requêtes de GL. ' +
                  'Choisissez un appel dans la liste, ou parcourez les appels\u00a0; ce que ' +
                  'l’appel a changé est marqué.',
      changed: 'changé',
      between: 'Entre glBegin et glEnd, GL ne répond à aucune requête\u00a0: l’état se lit de ' +
               'nouveau après glEnd.',
      journey: 'Le chemin de ce sommet, étape par étape, avec l’état que son glBegin a laissé, et ' +
               'la couleur que GL lui donne\u00a0:',
      object: ['Coordonnées objet', 'telles que l’appel les donne, avec w = 1'],
      eye: ['Coordonnées œil', 'la matrice modelview \u00d7 les coordonnées objet'],
      normal: ['Normale en coordonnées œil', 'la normale courante \u00d7 la transposée de ' +
               'l’inverse du bloc 3\u00d73 supérieur de la matrice modelview'],
      unit: ', ramenée à la longueur 1 (GL_NORMALIZE)',
      clip: ['Coordonnées de découpage', 'la matrice de projection \u00d7 les coordonnées œil'],
      ndc: ['Coordonnées normalisées de l’appareil', 'les coordonnées de découpage \u00f7 leur w'],
      window: ['Coordonnées fenêtre', 'le viewport (x\u2080, y\u2080, largeur, hauteur) et ' +
               'l’intervalle de profondeur 0 à 1\u00a0: x\u2080 + (x + 1) \u00d7 largeur ' +
               '\u00f7 2, y\u2080 + (y + 1) \u00d7 hauteur \u00f7 2, (z + 1) \u00f7 2'],
      lit: ['Couleur, éclairée', 'émission + ambiante \u00d7 l’ambiante de la scène 0,2 + ' +
            'ambiante \u00d7 l’ambiante de la lumière 0 + max(0, normale \u00b7 direction de la ' +
            'lumière 0) \u00d7 diffuse \u00d7 la diffuse de la lumière 0, chacune ramenée entre ' +
            '0 et 1\u00a0; alpha celui de la diffuse'],
      terms: function(cosine, ambient, diffuse) {
        return 'cosinus ' + cosine + '\u00a0; termes ambiants ' + ambient + '\u00a0; terme ' +
               'diffus ' + diffuse;
      },
      flat: ['Couleur, sans éclairage', 'la couleur courante, GL_LIGHTING étant désactivé'],
      pixelAbout: 'L’histoire d’un pixel\u00a0: choisissez un pixel de l’image, au pointeur ou par ' +
                  'ses coordonnées fenêtre, comptées comme GL les compte depuis le coin inférieur ' +
                  'gauche\u00a0; les dessins qui l’ont atteint sont donnés dans l’ordre, avec ce ' +
                  'que chacun y a laissé.',
      pixelX: 'Pixel x',
      pixelY: 'y',
      cleared: function(colour) { return 'Effacé en ' + colour; },
      kept: function(k, call, colour) {
        return 'Dessin ' + k + ', ' + call + '\u00a0: gardé par le test de profondeur, ' + colour;
      },
      hidden: function(k, call, colour) {
        return 'Dessin ' + k + ', ' + call + '\u00a0: caché par le test de profondeur, le pixel ' +
               'reste ' + colour;
      },
    },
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
  function float(value) { return String(+value.toPrecision(7)); }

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
      var text = kind == 'f' ? float(value)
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

  // The state the capture reads around a chosen call, in the order capture.cpp reads it: each
  // value as GL's query names it, and how many numbers it gives.
  var glState = [
    ['glGetFloatv', 'GL_MATRIX_MODE', 1], ['glGetFloatv', 'GL_MODELVIEW_MATRIX', 16],
    ['glGetFloatv', 'GL_MODELVIEW_STACK_DEPTH', 1], ['glGetFloatv', 'GL_PROJECTION_MATRIX', 16],
    ['glGetFloatv', 'GL_PROJECTION_STACK_DEPTH', 1], ['glGetFloatv', 'GL_VIEWPORT', 4],
    ['glGetFloatv', 'GL_COLOR_CLEAR_VALUE', 4], ['glGetFloatv', 'GL_CURRENT_NORMAL', 3],
    ['glGetFloatv', 'GL_CURRENT_COLOR', 4], ['glIsEnabled', 'GL_LIGHTING', 1],
    ['glIsEnabled', 'GL_LIGHT0', 1], ['glIsEnabled', 'GL_NORMALIZE', 1],
    ['glIsEnabled', 'GL_DEPTH_TEST', 1], ['glGetLightfv', 'GL_LIGHT0, GL_AMBIENT', 4],
    ['glGetLightfv', 'GL_LIGHT0, GL_DIFFUSE', 4], ['glGetLightfv', 'GL_LIGHT0, GL_POSITION', 4],
    ['glGetMaterialfv', 'GL_FRONT, GL_AMBIENT', 4], ['glGetMaterialfv', 'GL_FRONT, GL_DIFFUSE', 4],
    ['glGetMaterialfv', 'GL_FRONT, GL_EMISSION', 4],
    // What glGetError would answer, read without taking it; and the matrices beneath the
    // modelview stack's top, how many and each, which no query gives.
    ['', 'error', 1], ['', 'beneath', -1],
  ];

  // A value of the state as the page shows it: a matrix as four rows, each of GL's four columns
  // down; a matrix mode by its name, a capability GL_TRUE or GL_FALSE, numbers as floats.
  function matrix(values) {
    var table = document.createElement('table');
    table.className = 'matrix';
    for (var row = 0; row < 4; row++) {
      var line = table.insertRow();
      for (var column = 0; column < 4; column++) line.insertCell().textContent = float(values[4 * column + row]);
    }
    return table;
  }
  function stateValue(query, values, said) {
    var shown = document.createElement('dd');
    if (query[1] == 'beneath') {
      // The deepest first, as they were pushed.
      if (!values[0]) shown.textContent = said.nothingBeneath;
      for (var k = 0; k < values[0]; k++) shown.appendChild(matrix(values.slice(1 + 16 * k, 17 + 16 * k)));
    } else if (values.length == 16) {
      shown.appendChild(matrix(values));
    } else if (query[0] == 'glIsEnabled') {
      shown.textContent = values[0] ? 'GL_TRUE' : 'GL_FALSE';
    } else if (query[1] == 'GL_MATRIX_MODE' || query[1] == 'error') {
      shown.textContent = enums[values[0]] || hex(values[0]);
    } else {
      shown.textContent = values.map(float).join(', ');
    }
    return shown;
  }

  // The state as capture.cpp reads it, each value by its query's name.
  function stateByName(values) {
    var named = {};
    var at = 0;
    glState.forEach(function(query) {
      var end = query[2] < 0 ? undefined : at + query[2];
      named[query[1]] = values.slice(at, end);
      at = end;
    });
    return named;
  }

  // A column-major 4x4 matrix times a column.
  function times(m, v) {
    return [0, 1, 2, 3].map(function(r) {
      return m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    });
  }
  function dot(a, b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  function unit(v) {
    var length = Math.sqrt(dot(v, v));
    return length ? v.map(function(x) { return x / length; }) : v;
  }
  // The normal taken to eye space by the inverse transpose of the modelview's upper 3x3: its
  // cofactors over its determinant.
  function normalToEye(m, n) {
    var a = [[m[0], m[4], m[8]], [m[1], m[5], m[9]], [m[2], m[6], m[10]]];
    var cofactor = function(i, j) {
      var r = [0, 1, 2].filter(function(k) { return k != i; });
      var c = [0, 1, 2].filter(function(k) { return k != j; });
      var minor = a[r[0]][c[0]] * a[r[1]][c[1]] - a[r[0]][c[1]] * a[r[1]][c[0]];
      return (i + j) % 2 ? -minor : minor;
    };
    var det = a[0][0] * cofactor(0, 0) + a[0][1] * cofactor(0, 1) + a[0][2] * cofactor(0, 2);
    return [0, 1, 2].map(function(i) {
      return (cofactor(i, 0) * n[0] + cofactor(i, 1) * n[1] + cofactor(i, 2) * n[2]) / det;
    });
  }
  // GL's scene ambient light, which the program leaves as GL starts it.
  var sceneAmbient = 0.2;
  function clamp(x) { return Math.min(1, Math.max(0, x)); }

  // A vertex's way through the fixed-function pipeline, from the state its glBegin left (`begun`)
  // and the normal current at it: each step's name, values and how it is made.
  function journeyOf(point, normal, begun) {
    var state = stateByName(begun);
    var object = point.concat([1]);
    var modelview = state['GL_MODELVIEW_MATRIX'];
    var eye = times(modelview, object);
    var normalizing = state['GL_NORMALIZE'][0] != 0;
    var eyeNormal = normalToEye(modelview, normal);
    if (normalizing) eyeNormal = unit(eyeNormal);
    var clip = times(state['GL_PROJECTION_MATRIX'], eye);
    var ndc = clip.slice(0, 3).map(function(x) { return x / clip[3]; });
    var v = state['GL_VIEWPORT'];
    var window = [v[0] + (ndc[0] + 1) * v[2] / 2, v[1] + (ndc[1] + 1) * v[3] / 2, (ndc[2] + 1) / 2];
    var steps = [
      {step: 'object', values: object}, {step: 'eye', values: eye},
      {step: 'normal', values: eyeNormal, unit: normalizing}, {step: 'clip', values: clip},
      {step: 'ndc', values: ndc}, {step: 'window', values: window},
    ];
    if (state['GL_LIGHTING'][0] == 0) {
      steps.push({step: 'flat', values: state['GL_CURRENT_COLOR']});
      return steps;
    }
    var light = state['GL_LIGHT0, GL_POSITION'];
    // Towards the light: its direction where it is directional (w = 0), else from the vertex.
    var toLight = unit(light[3] == 0 ? light.slice(0, 3) : [0, 1, 2].map(function(k) {
      return light[k] / light[3] - eye[k] / eye[3];
    }));
    var cosine = Math.max(0, dot(eyeNormal, toLight));
    var ambient = state['GL_FRONT, GL_AMBIENT'];
    var diffuse = state['GL_FRONT, GL_DIFFUSE'];
    var lightAmbient = state['GL_LIGHT0, GL_AMBIENT'];
    var lightDiffuse = state['GL_LIGHT0, GL_DIFFUSE'];
    var emission = state['GL_FRONT, GL_EMISSION'];
    var ambientTerms = [0, 1, 2].map(function(k) {
      return ambient[k] * sceneAmbient + ambient[k] * lightAmbient[k];
    });
    var diffuseTerm = [0, 1, 2].map(function(k) { return diffuse[k] * lightDiffuse[k]; });
    var colour = [0, 1, 2].map(function(k) {
      return clamp(emission[k] + ambientTerms[k] + cosine * diffuseTerm[k]);
    }).concat([clamp(diffuse[3])]);
    steps.push({step: 'lit', values: colour, cosine: cosine, ambient: ambientTerms, diffuse: diffuseTerm});
    return steps;
  }

  function glCount(call) {
    return (call.calls || []).reduce(function(n, inner) { return n + 1 + glCount(inner); }, 0);
  }

  // A view's words, and a link to where how it works tells of it.
  function guided(said, text, anchor) {
    var about = document.createElement('p');
    var link = document.createElement('a');
    link.href = said.guide + '#' + anchor;
    link.textContent = said.more;
    about.append(text, ' ', link);
    return about;
  }

  // A slider between its previous and next buttons, and the line that says what it stands at, which
  // describes it: #NAME, #NAME-previous, #NAME-next, #NAME-said.
  function stepper(name, label, previousWord, nextWord, min) {
    var controls = document.createElement('div');
    controls.className = 'step-controls';
    var previous = document.createElement('button');
    previous.type = 'button';
    previous.id = name + '-previous';
    previous.textContent = previousWord;
    var slider = document.createElement('input');
    slider.type = 'range';
    slider.id = name;
    slider.min = min;
    var named = document.createElement('label');
    named.htmlFor = slider.id;
    named.textContent = label;
    var next = document.createElement('button');
    next.type = 'button';
    next.id = name + '-next';
    next.textContent = nextWord;
    var said = document.createElement('p');
    said.id = name + '-said';
    slider.setAttribute('aria-describedby', said.id);
    controls.append(previous, ' ', named, ' ', slider, ' ', next);
    return {controls: controls, previous: previous, slider: slider, next: next, said: said};
  }

  // The views, in the capture's fold after its button and its status line, which says what was
  // captured; `ready` is given them once the capture's module is there. attributes are those the
  // program's window's context was made with.
  window['showCapture'] = function(section, status, attributes, ready) {
    var said = words[document.documentElement.lang] || words.en;
    var steps = document.createElement('div');
    steps.id = 'steps';
    steps.hidden = true;
    var picture = document.createElement('canvas');
    picture.id = 'step-picture';
    picture.setAttribute('role', 'img');
    // The draw shown, said as the slider's value too, where the engine takes it (Chromium's tree
    // keeps the number), and as its description everywhere.
    var drawn = stepper('step', said.draw, said.previous, said.next, 0);
    var slider = drawn.slider;
    var previous = drawn.previous;
    var next = drawn.next;
    var step = drawn.said;
    // A pixel chosen on the picture, marked there, and the draws that reached it.
    var pictureBox = document.createElement('div');
    pictureBox.className = 'picture-box';
    var marker = document.createElement('div');
    marker.className = 'pixel-marker';
    marker.hidden = true;
    pictureBox.append(picture, marker);
    var pixel = document.createElement('div');
    pixel.id = 'pixel';
    var pixelAbout = guided(said, said.pixelAbout, 'pixel');
    var coordinates = document.createElement('div');
    coordinates.className = 'step-controls';
    var pixelInputs = [['pixel-x', said.pixelX], ['pixel-y', said.pixelY]].map(function(named) {
      var input = document.createElement('input');
      input.type = 'number';
      input.id = named[0];
      input.min = 0;
      var label = document.createElement('label');
      label.htmlFor = input.id;
      label.textContent = named[1];
      coordinates.append(label, ' ', input, ' ');
      return input;
    });
    var history = document.createElement('ol');
    history.id = 'pixel-history';
    pixel.append(pixelAbout, coordinates, history);
    steps.append(pictureBox, drawn.controls, step, pixel);

    // The state a chosen call leaves: chosen in the list, or stepped through by the slider's keys.
    var state = document.createElement('div');
    state.id = 'call-state-view';
    state.hidden = true;
    var stateAbout = guided(said, said.stateAbout, 'state');
    var calls = stepper('call-step', said.call, said.previousCall, said.nextCall, 1);
    var callSlider = calls.slider;
    var previousCall = calls.previous;
    var nextCall = calls.next;
    var callSaid = calls.said;
    var between = document.createElement('p');
    between.id = 'call-between';
    between.textContent = said.between;
    var stateList = document.createElement('dl');
    stateList.id = 'call-state';
    // A vertex's way, where the call chosen is one.
    var journey = document.createElement('div');
    journey.id = 'vertex-journey';
    journey.hidden = true;
    var journeyAbout = guided(said, said.journey, 'vertex');
    var journeyList = document.createElement('dl');
    journeyList.id = 'journey';
    journey.append(journeyAbout, journeyList);
    state.append(stateAbout, calls.controls, callSaid, between, stateList, journey);

    var list = document.createElement('ol');
    list.id = 'frame-calls';
    list.setAttribute('aria-label', said.calls);
    list.hidden = true;
    section.append(steps, state, list);

    var module = null;
    var frame = null;
    // Lines the frame prints are its own while it is recorded, not again at each step's picture.
    var recording = false;

    // The calls as the capture records them, each inside the GLU or GLUT call that made it.
    var open = [];
    var last = null;
    function recorded(name, kinds, args, depth, holds) {
      if (name === null) {
        open.pop();
        return;
      }
      last = {name: name, kinds: kinds, args: args, depth: depth, draw: holds == 2,
              calls: holds ? [] : null, index: frame.flat.length};
      frame.flat.push(last);
      open[open.length - 1].calls.push(last);
      if (holds) open.push(last);
    }

    // The frame drawn again: with every draw and recorded (count -1), or with its first `count`
    // draws and not recorded, for a step's picture.
    function draw(count) {
      drawFrame(count < 0, count, -1, -1, -1);
    }
    // The frame drawn again as the capture draws it: recorded or not, with its first `count` draws
    // or its draw at `alone` only, its draw at `probe` in the probe's colour, the state read around
    // its call at `chosenCall`.
    function drawFrame(record, count, chosenCall, alone, probe) {
      var v = frame.view;
      recording = record;
      module['_captureFrame'](v.lightingEnabled, v.dragging, v.lastX, v.lastY, v.angleX, v.angleY,
                              frame.width, frame.height, frame.litBefore, record ? 1 : 0, count,
                              chosenCall, alone, probe);
      recording = false;
    }

    // The state before and after the call at `index` of the frame, each the values glState names,
    // or none between glBegin and glEnd: the frame is drawn again whole for them, unrecorded, and
    // then the step's picture as it was.
    var around = [];
    function stateAround(index) {
      around = [null, null];
      drawFrame(false, -1, index, -1, -1);
      draw(+slider.value);
      return around;
    }

    // The way of the vertex at `index`, from its glBegin's state and the last normal given
    // since, or that state's own.
    function vertexJourney(index) {
      var normal = null;
      var k = index - 1;
      for (; frame.flat[k].name != 'glBegin'; k--) {
        var c = frame.flat[k];
        if (!normal && /^glNormal3f/.test(c.name)) normal = c.args.slice(0, 3);
      }
      var begun = frame.flat[k].begun;
      return journeyOf(frame.flat[index].args.slice(0, 3),
                       normal || stateByName(begun)['GL_CURRENT_NORMAL'], begun);
    }

    function showJourney(steps) {
      journeyList.textContent = '';
      steps.forEach(function(step) {
        var words = said[step.step];
        var pair = document.createElement('div');
        var term = document.createElement('dt');
        term.textContent = words[0];
        var shown = document.createElement('dd');
        var code = document.createElement('code');
        code.textContent = step.values.map(float).join(', ');
        var how = document.createElement('p');
        how.textContent = words[1] + (step.unit ? said.unit : '');
        shown.append(code, how);
        if (step.step == 'lit') {
          var terms = document.createElement('p');
          var three = function(v) { return '(' + v.map(float).join(', ') + ')'; };
          terms.textContent = said.terms(float(step.cosine), three(step.ambient), three(step.diffuse));
          shown.appendChild(terms);
        }
        pair.dataset.step = step.step;
        pair.append(term, shown);
        journeyList.appendChild(pair);
      });
    }

    // The pixel at (x, y) of the capture's canvas, in window coordinates, as the frame just drawn
    // left it.
    function pixelAt(x, y) {
      var gl = picture.getContext('webgl');
      var rgba = new Uint8Array(4);
      gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
      return [rgba[0], rgba[1], rgba[2]];
    }
    function rgb(colour) { return 'rgb(' + colour.join(', ') + ')'; }

    // What each draw left at the pixel. Each draw drawn alone in the probe's colour tells whether
    // it reached the pixel; drawn in that colour after the draws before it, whether the depth
    // test kept it there; and where it was kept, the frame drawn up to it, the colour it left.
    var probeColour = 'rgb(0, 255, 0)';
    function pixelHistory(x, y) {
      draw(0);
      var entries = [{draw: 0, colour: pixelAt(x, y)}];
      frame.draws.forEach(function(call, k) {
        drawFrame(false, -1, -1, k, k);
        if (rgb(pixelAt(x, y)) != probeColour) return;
        drawFrame(false, k + 1, -1, -1, k);
        var kept = rgb(pixelAt(x, y)) == probeColour;
        // Hidden, it left the pixel as the last draw that reached it did.
        var colour = entries[entries.length - 1].colour;
        if (kept) {
          draw(k + 1);
          colour = pixelAt(x, y);
        }
        entries.push({draw: k + 1, call: call, colour: colour, kept: kept});
      });
      draw(+slider.value);
      return entries;
    }

    function showPixel() {
      var x = Math.round(+pixelInputs[0].value);
      var y = Math.round(+pixelInputs[1].value);
      history.textContent = '';
      if (pixelInputs[0].value === '' || pixelInputs[1].value === '' || x < 0 || y < 0 ||
          x >= frame.width || y >= frame.height) {
        marker.hidden = true;
        return;
      }
      marker.hidden = false;
      marker.style.left = (x + 0.5) / frame.width * 100 + '%';
      marker.style.top = (frame.height - y - 0.5) / frame.height * 100 + '%';
      pixelHistory(x, y).forEach(function(entry) {
        var li = document.createElement('li');
        var colour = rgb(entry.colour);
        var swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background = colour;
        li.dataset.draw = entry.draw;
        li.dataset.colour = entry.colour.join(',');
        if (entry.draw) li.dataset.kept = entry.kept;
        var call = entry.draw ? entry.call.name + argumentsOf(entry.call) : '';
        li.append(swatch, ' ', entry.draw == 0 ? said.cleared(colour)
                  : (entry.kept ? said.kept : said.hidden)(entry.draw, call, colour));
        history.appendChild(li);
      });
    }

    function choose(index) {
      index = Math.max(0, Math.min(frame.flat.length - 1, index));
      var call = frame.flat[index];
      // A vertex needs no frame drawn again: GL answers nothing at it, and its way is made from
      // what its glBegin left.
      var vertex = call.name == 'glVertex3f';
      var states = vertex ? [[], []] : stateAround(index);
      journey.hidden = !vertex;
      if (vertex) showJourney(vertexJourney(index));
      callSlider.value = index + 1;
      callSaid.textContent = said.stateAfter(index + 1, frame.flat.length, call.name + argumentsOf(call));
      callSlider.setAttribute('aria-valuetext', callSaid.textContent);
      previousCall.disabled = index == 0;
      nextCall.disabled = index == frame.flat.length - 1;
      if (frame.chosen && frame.chosen.item) frame.chosen.item.classList.remove('chosen');
      frame.chosen = call;
      if (call.item) call.item.classList.add('chosen');
      between.hidden = states[1].length > 0;
      stateList.textContent = '';
      if (!states[1].length) return;
      var after = stateByName(states[1]);
      var before = states[0].length ? stateByName(states[0]) : after;
      glState.forEach(function(query) {
        var values = after[query[1]];
        var was = before[query[1]];
        var pair = document.createElement('div');
        var term = document.createElement('dt');
        var code = document.createElement('code');
        code.textContent = query[0] ? query[0] + '(' + query[1] + ')'
                         : query[1] == 'error' ? said.errorFlag : said.beneath;
        term.appendChild(code);
        if (values.length != was.length || values.some(function(value, i) { return value !== was[i]; })) {
          pair.className = 'changed';
          var mark = document.createElement('mark');
          mark.textContent = said.changed;
          term.append(' ', mark);
        }
        pair.append(term, stateValue(query, values, said));
        stateList.appendChild(pair);
      });
    }

    function item(call, within) {
      var li = document.createElement('li');
      call.item = li;
      if (call.index !== undefined) li.dataset.call = call.index;
      if (frame.chosen == call) li.classList.add('chosen');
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
      frame.flat = [];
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
      callSlider.max = frame.flat.length;
      pixelInputs[0].max = frame.width - 1;
      pixelInputs[1].max = frame.height - 1;
      steps.hidden = false;
      state.hidden = false;
      list.hidden = false;
      show(frame.draws.length);
      choose(0);
      showPixel();
    }

    slider.addEventListener('input', function() { goTo(+slider.value); });
    previous.addEventListener('click', function() { goTo(+slider.value - 1); });
    next.addEventListener('click', function() { goTo(+slider.value + 1); });
    callSlider.addEventListener('input', function() { choose(+callSlider.value - 1); });
    pixelInputs.forEach(function(input) { input.addEventListener('input', showPixel); });
    // A click on the picture chooses the pixel under it, in window coordinates.
    picture.addEventListener('click', function(event) {
      var box = picture.getBoundingClientRect();
      pixelInputs[0].value = Math.floor((event.clientX - box.left) / box.width * frame.width);
      pixelInputs[1].value = frame.height - 1 - Math.floor((event.clientY - box.top) / box.height * frame.height);
      showPixel();
    });
    previousCall.addEventListener('click', function() { choose(+callSlider.value - 2); });
    nextCall.addEventListener('click', function() { choose(+callSlider.value); });
    // A call's line chosen by the pointer; its name's link and its fold's summary do as they do.
    list.addEventListener('click', function(event) {
      if (event.target.closest('a, summary')) return;
      var line = event.target.closest('li[data-call]');
      if (line) choose(+line.dataset.call);
    });

    // The capture's module, drawing into the views' own canvas.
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
        'stated': function(after, values) {
          if (after == 2) last.begun = values; else around[after] = values;
        },
        'print': function(line) {
          if (recording) frame.calls.push({name: 'print', text: line, depth: 1});
        },
        // The browser gave the picture's context back, empty: the step shown is drawn again.
        'restored': function() {
          if (frame && frame.draws) goTo(+slider.value);
        },
      });
      Promise.resolve(made).then(function(made) {
        module = made;
        ready({run: run});
      });
    };
    document.head.appendChild(script);
  };
})();
