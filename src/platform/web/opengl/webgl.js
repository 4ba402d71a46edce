// The page's side of its OpenGL layer (fixed_function.cpp): the WebGL context's shader program,
// its buffers of vertices and of the triangles they make, and the calls that reach the context. The
// program is made as soon as the context is, so that it is ready by the first draw and nothing waits
// for it before. What the layer has told the context is kept here too: a browser may take the
// context away (a laptop asleep, a GPU reset) and give it back new, with nothing of it left.
mergeInto(LibraryManager.library, {
  $webGL: {
    gl: null,
    program: null,
    uniforms: null,
    // What WebGL has said since the last frame started, for glGetError after GL's own errors.
    errors: [],
    floats: 11,
    // The context's state as the layer last set it, told again to a context given back.
    viewport: null,
    clearColour: null,
    depthTest: false,
    lighting: null,

    // Per-vertex lighting of one directional light, as fixed-function GL does it: the colour that
    // needs no light, and the light's diffuse colour by the cosine of the normal with the light;
    // or, unlit, the current colour. Colours are clamped as GL clamps them.
    vertexShader:
      'attribute vec4 point;attribute vec3 normal;attribute vec4 colour;' +
      'uniform bool lit,normalizing;uniform vec3 base,diffuse,light;uniform float alpha;' +
      'varying vec4 shade;' +
      'void main(){gl_Position=point;' +
      'vec3 n=normalizing?normalize(normal):normal;' +
      'shade=clamp(lit?vec4(base+diffuse*max(dot(n,light),0.0),alpha):colour,0.0,1.0);}',
    fragmentShader: 'precision mediump float;varying vec4 shade;void main(){gl_FragColor=shade;}',

    open: function(gl) {
      webGL.gl = gl;
      webGL.make();
    },

    // The context's objects: its shader program, and its buffers read as the layout says.
    make: function() {
      var gl = webGL.gl;
      var program = gl.createProgram();
      [[gl.VERTEX_SHADER, webGL.vertexShader], [gl.FRAGMENT_SHADER, webGL.fragmentShader]].forEach(
        function(stage) {
          var shader = gl.createShader(stage[0]);
          gl.shaderSource(shader, stage[1]);
          gl.compileShader(shader);
          gl.attachShader(program, shader);
        });
      // A vertex as fixed_function.cpp writes it: a point (4 floats), a normal (3), a colour (4).
      var layout = [['point', 4, 0], ['normal', 3, 16], ['colour', 4, 28]];
      layout.forEach(function(attribute, index) {
        gl.bindAttribLocation(program, index, attribute[0]);
      });
      gl.linkProgram(program);
      gl.useProgram(program);
      webGL.program = program;
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
      layout.forEach(function(attribute, index) {
        gl.enableVertexAttribArray(index);
        gl.vertexAttribPointer(index, attribute[1], gl.FLOAT, false, webGL.floats * 4, attribute[2]);
      });
    },

    // The browser gave the context back, bare: its objects are made again and the state the
    // layer set is set again, so that the next frame draws as the last did. What WebGL said of
    // the lost context is not the program's.
    restore: function() {
      var gl = webGL.gl;
      webGL.uniforms = null;
      webGL.errors = [];
      webGL.make();
      if (webGL.viewport) gl.viewport.apply(gl, webGL.viewport);
      if (webGL.clearColour) gl.clearColor.apply(gl, webGL.clearColour);
      webGL.depthTest ? gl.enable(gl.DEPTH_TEST) : gl.disable(gl.DEPTH_TEST);
      if (webGL.lighting) webGL.light();
    },

    // A frame starts: what WebGL has said since the last one is kept for glGetError, but for its
    // word that the context is lost, which no call of the program's caused. Nothing of the frame
    // is drawn yet, so the question waits for no drawing.
    startFrame: function() {
      var gl = webGL.gl;
      for (var error; gl && (error = gl.getError()) != 0;) {
        if (error != gl.CONTEXT_LOST_WEBGL) webGL.errors.push(error);
      }
    },

    // The lighting as last given, told to the shader program.
    light: function() {
      var gl = webGL.gl;
      // By quoted names, which the minifier keeps, as the shader names them.
      var u = webGL.uniforms;
      if (!u) {
        u = webGL.uniforms = {};
        ['lit', 'normalizing', 'base', 'diffuse', 'light', 'alpha'].forEach(function(name) {
          u[name] = gl.getUniformLocation(webGL.program, name);
        });
      }
      var l = webGL.lighting;
      gl.uniform1i(u['lit'], l.lit);
      gl.uniform1i(u['normalizing'], l.normalizing);
      gl.uniform3fv(u['base'], l.base);
      gl.uniform3fv(u['diffuse'], l.diffuse);
      gl.uniform3fv(u['light'], l.light);
      gl.uniform1f(u['alpha'], l.alpha);
    },
  },

  webglDraw__deps: ['$webGL'],
  webglDraw: function(vertices, vertexCount, indices, indexCount) {
    var gl = webGL.gl;
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(vertices >> 2, (vertices >> 2) + vertexCount * webGL.floats),
                  gl.STREAM_DRAW);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, HEAPU16.subarray(indices >> 1, (indices >> 1) + indexCount),
                  gl.STREAM_DRAW);
    gl.drawElements(gl.TRIANGLES, indexCount, gl.UNSIGNED_SHORT, 0);
  },

  webglLighting__deps: ['$webGL'],
  webglLighting: function(lit, normalizing, base, diffuse, light, alpha) {
    // Made once, filled at each change: no garbage on the frame's path.
    var l = webGL.lighting = webGL.lighting ||
      {base: new Float32Array(3), diffuse: new Float32Array(3), light: new Float32Array(3)};
    var three = function(at) { return HEAPF32.subarray(at >> 2, (at >> 2) + 3); };
    l.lit = lit;
    l.normalizing = normalizing;
    l.base.set(three(base));
    l.diffuse.set(three(diffuse));
    l.light.set(three(light));
    l.alpha = alpha;
    webGL.light();
  },

  webglViewport__deps: ['$webGL'],
  webglViewport: function(x, y, width, height) {
    webGL.viewport = [x, y, width, height];
    webGL.gl.viewport(x, y, width, height);
  },

  webglClearColor__deps: ['$webGL'],
  webglClearColor: function(red, green, blue, alpha) {
    webGL.clearColour = [red, green, blue, alpha];
    webGL.gl.clearColor(red, green, blue, alpha);
  },

  webglClear__deps: ['$webGL'],
  webglClear: function(mask) {
    webGL.gl.clear(mask);
  },

  webglDepthTest__deps: ['$webGL'],
  webglDepthTest: function(on) {
    var gl = webGL.gl;
    webGL.depthTest = !!on;
    on ? gl.enable(gl.DEPTH_TEST) : gl.disable(gl.DEPTH_TEST);
  },

  // What a query asks of the state kept here: the viewport (the window's size until the program
  // gives one), the clear colour, clamped as GL keeps it, or whether the depth test is on.
  webglKept__deps: ['$webGL'],
  webglKept: function(pname, values) {
    var gl = webGL.gl;
    var kept = pname == 0x0ba2 /* GL_VIEWPORT */ ?
                 webGL.viewport || [0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight]
             : pname == 0x0c22 /* GL_COLOR_CLEAR_VALUE */ ?
                 (webGL.clearColour || [0, 0, 0, 0]).map(function(v) { return Math.min(Math.max(v, 0), 1); })
             : [webGL.depthTest ? 1 : 0];
    HEAPF32.set(kept, values >> 2);
  },

  webglError__deps: ['$webGL'],
  webglError: function() {
    return webGL.errors.shift() || 0;
  },

  // UTF8ToString is a library function in some releases, a part of the runtime in others.
  webglUncovered__deps: '$UTF8ToString' in LibraryManager.library ? ['$UTF8ToString'] : [],
  webglUncovered: function(call, value) {
    abort(UTF8ToString(call) + '(..., 0x' + (value >>> 0).toString(16) + ', ...) is not drawn by ' +
          'the page\'s OpenGL layer');
  },
});
