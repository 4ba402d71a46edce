// OpenGL in a page: the fixed-function calls that the program and GLU's quadrics make, and no
// others, kept as GL keeps them and drawn over WebGL 1. The matrices and the vertices are the
// page's own: each vertex is taken to clip space as it comes, with its normal in eye space and its
// colour, and gathered with the others into one buffer, which one shader program draws (GL's
// lighting of one directional light, or the current colour) in one draw whenever something that
// the draw depends on changes, and at the end of the frame. Each call is checked as GL checks it
// and its error kept in GL's flag; a call that GL takes but that this layer does not draw stops
// the program with a message, rather than draw something else.
mergeInto(LibraryManager.library, {
  $fixedFunction: {
    gl: null,
    program: null,
    uniforms: null,
    // GL's error flag: the first error until glGetError takes it. Those WebGL has given, taken
    // from it when a frame starts.
    error: 0,
    webGLErrors: [],
    // The primitive between glBegin and glEnd, -1 outside.
    primitive: -1,
    // The modelview and projection stacks, each a list of column-major matrices, the current last.
    stacks: null,
    matrixMode: 0x1700 /* GL_MODELVIEW */,
    // The projection times the modelview, and the normals' matrix, made again when one changes.
    toClip: null,
    toEye: null,
    normal: [0, 0, 1],
    colour: [1, 1, 1, 1],
    // The switches the drawing follows: GL_LIGHTING, GL_LIGHT0 and GL_NORMALIZE.
    switches: {0x0b50: false, 0x4000: false, 0x0ba1: false},
    // Light 0 (ambient, diffuse, and where it is, in eye space) and the front material, as GL
    // starts them; the scene's ambient light stays GL's default.
    lightAmbient: [0, 0, 0, 1],
    lightDiffuse: [1, 1, 1, 1],
    lightPosition: [0, 0, 1, 0],
    ambient: [0.2, 0.2, 0.2, 1],
    diffuse: [0.8, 0.8, 0.8, 1],
    emission: [0, 0, 0, 1],
    lightingChanged: true,
    // The triangles waiting to be drawn, each vertex a clip-space point, an eye-space normal and
    // a colour; and the primitive's vertices that later triangles share.
    vertices: null,
    count: 0,
    current: null,
    shared: null,
    seen: 0,

    floats: 11,
    batch: 4096,
    stackDepth: 32,

    vertexShader:
      'attribute vec4 point;attribute vec3 normal;attribute vec4 colour;' +
      'uniform bool lit,normalizing;uniform vec3 base,diffuse,light;uniform float alpha;' +
      'varying vec4 shade;' +
      'void main(){gl_Position=point;' +
      'vec3 n=normalizing?normalize(normal):normal;' +
      'shade=clamp(lit?vec4(base+diffuse*max(dot(n,light),0.0),alpha):colour,0.0,1.0);}',
    fragmentShader: 'precision mediump float;varying vec4 shade;void main(){gl_FragColor=shade;}',

    // The context is there: the shader program is made at once, so that it is ready by the first
    // draw, and nothing waits for it until then.
    open: function(gl) {
      var self = fixedFunction;
      self.gl = gl;
      self.stacks = {0x1700: [self.identity()], 0x1701: [self.identity()]};
      self.vertices = new Float32Array(self.batch * self.floats);
      self.current = new Float32Array(self.floats);
      self.shared = [0, 1, 2].map(function() { return new Float32Array(self.floats); });
      var program = gl.createProgram();
      [[gl.VERTEX_SHADER, self.vertexShader], [gl.FRAGMENT_SHADER, self.fragmentShader]].forEach(
        function(stage) {
          var shader = gl.createShader(stage[0]);
          gl.shaderSource(shader, stage[1]);
          gl.compileShader(shader);
          gl.attachShader(program, shader);
        });
      ['point', 'normal', 'colour'].forEach(function(name, index) {
        gl.bindAttribLocation(program, index, name);
        gl.enableVertexAttribArray(index);
      });
      gl.linkProgram(program);
      gl.useProgram(program);
      self.program = program;
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      var stride = self.floats * 4;
      gl.vertexAttribPointer(0, 4, gl.FLOAT, false, stride, 0);
      gl.vertexAttribPointer(1, 3, gl.FLOAT, false, stride, 16);
      gl.vertexAttribPointer(2, 4, gl.FLOAT, false, stride, 28);
    },

    // A frame starts: what WebGL has said since the last one joins GL's flag. Nothing of the
    // frame is drawn yet, so the question waits for no drawing.
    startFrame: function() {
      var gl = fixedFunction.gl;
      for (var error; gl && (error = gl.getError()) != 0;) fixedFunction.webGLErrors.push(error);
    },

    fail: function(error) {
      if (!fixedFunction.error) fixedFunction.error = error;
    },

    // GL refuses most calls between glBegin and glEnd, and does nothing else for them.
    outside: function() {
      if (fixedFunction.primitive < 0) return true;
      fixedFunction.fail(0x502 /* GL_INVALID_OPERATION */);
      return false;
    },

    // GL takes the call, but the layer does not draw what it asks for.
    uncovered: function(call) {
      abort(call + ' is not drawn by the page\'s OpenGL layer');
    },

    identity: function() {
      return new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
    },

    // The current matrix multiplied by m, on the right, as GL multiplies it.
    multiply: function(m) {
      var self = fixedFunction;
      var stack = self.stacks[self.matrixMode];
      var a = stack[stack.length - 1];
      var product = new Float32Array(16);
      for (var column = 0; column < 4; column++) {
        for (var row = 0; row < 4; row++) {
          var sum = 0;
          for (var k = 0; k < 4; k++) sum += a[k * 4 + row] * m[column * 4 + k];
          product[column * 4 + row] = sum;
        }
      }
      stack[stack.length - 1] = product;
      self.toClip = null;
    },

    top: function(mode) {
      var stack = fixedFunction.stacks[mode];
      return stack[stack.length - 1];
    },

    // Points go to clip space by the projection times the modelview; normals to eye space by the
    // inverse transpose of the modelview's upper left 3x3.
    transforms: function() {
      var self = fixedFunction;
      var p = self.top(0x1701 /* GL_PROJECTION */);
      var m = self.top(0x1700 /* GL_MODELVIEW */);
      var clip = new Float32Array(16);
      for (var column = 0; column < 4; column++) {
        for (var row = 0; row < 4; row++) {
          var sum = 0;
          for (var k = 0; k < 4; k++) sum += p[k * 4 + row] * m[column * 4 + k];
          clip[column * 4 + row] = sum;
        }
      }
      // The cofactors of the 3x3 over its determinant: its inverse, transposed.
      var a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
      var cofactors = [e * i - f * h, c * h - b * i, b * f - c * e,
                       f * g - d * i, a * i - c * g, c * d - a * f,
                       d * h - e * g, b * g - a * h, a * e - b * d];
      var determinant = a * cofactors[0] + b * cofactors[3] + c * cofactors[6];
      self.toEye = cofactors.map(function(v) { return determinant ? v / determinant : 0; });
      self.toClip = clip;
    },

    // Triangles of the primitive so far, from its vertices in order, as GL assembles them: a
    // strip's from the two before, a fan's and a polygon's from the first and the one before, a
    // quad's and a quad strip's as two triangles each. A vertex is copied where the primitive
    // keeps it, so that a frame of vertices makes no garbage.
    vertex: function(x, y, z) {
      var self = fixedFunction;
      if (!self.toClip) self.transforms();
      var c = self.toClip, t = self.toEye, n = self.normal, v = self.current, s = self.shared;
      v[0] = c[0] * x + c[4] * y + c[8] * z + c[12];
      v[1] = c[1] * x + c[5] * y + c[9] * z + c[13];
      v[2] = c[2] * x + c[6] * y + c[10] * z + c[14];
      v[3] = c[3] * x + c[7] * y + c[11] * z + c[15];
      v[4] = t[0] * n[0] + t[3] * n[1] + t[6] * n[2];
      v[5] = t[1] * n[0] + t[4] * n[1] + t[7] * n[2];
      v[6] = t[2] * n[0] + t[5] * n[1] + t[8] * n[2];
      v.set(self.colour, 7);
      var i = self.seen++;
      switch (self.primitive) {
        case 4: /* GL_TRIANGLES */
          if (i % 3 == 2) self.triangle(s[0], s[1], v); else s[i % 3].set(v);
          break;
        case 5: /* GL_TRIANGLE_STRIP */
          if (i >= 2) self.triangle(s[0], s[1], v);
          s[0].set(s[1]);
          s[1].set(v);
          break;
        case 6: /* GL_TRIANGLE_FAN */
        case 9: /* GL_POLYGON */
          if (i >= 2) self.triangle(s[0], s[1], v);
          s[i == 0 ? 0 : 1].set(v);
          break;
        case 7: /* GL_QUADS */
          if (i % 4 == 3) {
            self.triangle(s[0], s[1], s[2]);
            self.triangle(s[0], s[2], v);
          } else {
            s[i % 4].set(v);
          }
          break;
        case 8: /* GL_QUAD_STRIP: vertices 2k, 2k + 1, 2k + 3 and 2k + 2 make a quad */
          if (i % 2 == 0) {
            s[2].set(v);
            break;
          }
          if (i >= 3) {
            self.triangle(s[0], s[1], v);
            self.triangle(s[0], v, s[2]);
          }
          s[0].set(s[2]);
          s[1].set(v);
          break;
      }
    },

    triangle: function(a, b, c) {
      var self = fixedFunction;
      if (self.count + 3 > self.batch) self.draw();
      self.vertices.set(a, self.count++ * self.floats);
      self.vertices.set(b, self.count++ * self.floats);
      self.vertices.set(c, self.count++ * self.floats);
    },

    // The triangles gathered so far, drawn with the lighting as it now is.
    draw: function() {
      var self = fixedFunction;
      var gl = self.gl;
      if (!self.count || !gl) return;
      if (!self.uniforms) {
        self.uniforms = {};
        ['lit', 'normalizing', 'base', 'diffuse', 'light', 'alpha'].forEach(function(name) {
          self.uniforms[name] = gl.getUniformLocation(self.program, name);
        });
      }
      if (self.lightingChanged) {
        var u = self.uniforms;
        // What the scene's ambient light (0.2), light 0's ambient and its diffuse light give of
        // the material, where the light is on.
        var on = self.switches[0x4000 /* GL_LIGHT0 */] ? 1 : 0;
        var base = [0, 1, 2].map(function(k) {
          return self.emission[k] + self.ambient[k] * (0.2 + on * self.lightAmbient[k]);
        });
        var diffuse = [0, 1, 2].map(function(k) {
          return on * self.diffuse[k] * self.lightDiffuse[k];
        });
        var p = self.lightPosition;
        var length = Math.sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) || 1;
        gl.uniform1i(u['lit'], self.switches[0x0b50 /* GL_LIGHTING */] ? 1 : 0);
        gl.uniform1i(u['normalizing'], self.switches[0x0ba1 /* GL_NORMALIZE */] ? 1 : 0);
        gl.uniform3fv(u['base'], base);
        gl.uniform3fv(u['diffuse'], diffuse);
        gl.uniform3f(u['light'], p[0] / length, p[1] / length, p[2] / length);
        gl.uniform1f(u['alpha'], self.diffuse[3]);
        self.lightingChanged = false;
      }
      gl.bufferData(gl.ARRAY_BUFFER, self.vertices.subarray(0, self.count * self.floats),
                    gl.STREAM_DRAW);
      gl.drawArrays(gl.TRIANGLES, 0, self.count);
      self.count = 0;
    },

    // Floats from the program's memory.
    read: function(pointer, count) {
      return Array.prototype.slice.call(HEAPF32.subarray(pointer >> 2, (pointer >> 2) + count));
    },

    // The capabilities GL 2.1 has, beside the four the layer draws: enabling one of these is a
    // call it does not cover (but for dithering and multisampling, which GL starts with on and
    // which change nothing in this window); any other is an enum GL does not know.
    capability: function(cap) {
      var known = [[0x0b10, 0x0b10], [0x0b20, 0x0b24], [0x0b41, 0x0b44], [0x0b57, 0x0b57],
                   [0x0b60, 0x0b60], [0x0b90, 0x0b90], [0x0bc0, 0x0bc0], [0x0bd0, 0x0bd0],
                   [0x0be2, 0x0be2], [0x0bf1, 0x0bf2], [0x0c11, 0x0c11], [0x0c60, 0x0c63],
                   [0x0d80, 0x0d80], [0x0d90, 0x0d98], [0x0db0, 0x0db8], [0x0de0, 0x0de1],
                   [0x2a01, 0x2a02], [0x3000, 0x3005], [0x4001, 0x4007], [0x8037, 0x8037],
                   [0x803a, 0x803a], [0x806f, 0x806f], [0x809d, 0x80a0], [0x8513, 0x8513],
                   [0x8642, 0x8643], [0x8861, 0x8861]];
      return known.some(function(range) { return cap >= range[0] && cap <= range[1]; });
    },

    // A switch GL has: one of the four the layer draws by, one that changes nothing here, or
    // one it does not cover; any other is an enum GL does not know.
    enable: function(cap, on, call) {
      var self = fixedFunction;
      cap >>>= 0;
      if (!self.outside()) return;
      if (cap in self.switches) {
        if (self.switches[cap] == on) return;
        self.draw();
        self.switches[cap] = on;
        self.lightingChanged = true;
      } else if (cap == 0x0b71 /* GL_DEPTH_TEST */) {
        self.draw();
        if (self.gl) on ? self.gl.enable(cap) : self.gl.disable(cap);
      } else if (!self.capability(cap)) {
        self.fail(0x500 /* GL_INVALID_ENUM */);
      } else if (on && cap != 0x0bd0 /* GL_DITHER */ && cap != 0x809d /* GL_MULTISAMPLE */) {
        self.uncovered(call + '(0x' + cap.toString(16) + ')');
      }
    },
  },

  glEnable__deps: ['$fixedFunction'],
  glEnable: function(cap) {
    fixedFunction.enable(cap, true, 'glEnable');
  },

  glDisable__deps: ['$fixedFunction'],
  glDisable: function(cap) {
    fixedFunction.enable(cap, false, 'glDisable');
  },

  glGetError__deps: ['$fixedFunction'],
  glGetError: function() {
    var self = fixedFunction;
    if (!self.outside()) return 0;
    var error = self.error || self.webGLErrors.shift() || 0;
    self.error = 0;
    return error;
  },

  glMatrixMode__deps: ['$fixedFunction'],
  glMatrixMode: function(mode) {
    var self = fixedFunction;
    mode >>>= 0;
    if (!self.outside()) return;
    if (self.stacks[mode]) {
      self.matrixMode = mode;
    } else if (mode == 0x1702 /* GL_TEXTURE */ || (mode >= 0x88c0 && mode <= 0x88c7) /* GL_MATRIXi_ARB */) {
      self.uncovered('glMatrixMode(0x' + mode.toString(16) + ')');
    } else {
      self.fail(0x500 /* GL_INVALID_ENUM */);
    }
  },

  glLoadIdentity__deps: ['$fixedFunction'],
  glLoadIdentity: function() {
    var self = fixedFunction;
    if (!self.outside()) return;
    var stack = self.stacks[self.matrixMode];
    stack[stack.length - 1] = self.identity();
    self.toClip = null;
  },

  glPushMatrix__deps: ['$fixedFunction'],
  glPushMatrix: function() {
    var self = fixedFunction;
    if (!self.outside()) return;
    var stack = self.stacks[self.matrixMode];
    if (stack.length == self.stackDepth) return self.fail(0x503 /* GL_STACK_OVERFLOW */);
    stack.push(stack[stack.length - 1]);
  },

  glPopMatrix__deps: ['$fixedFunction'],
  glPopMatrix: function() {
    var self = fixedFunction;
    if (!self.outside()) return;
    var stack = self.stacks[self.matrixMode];
    if (stack.length == 1) return self.fail(0x504 /* GL_STACK_UNDERFLOW */);
    stack.pop();
    self.toClip = null;
  },

  // About the axis (x, y, z), made a unit vector; an axis of no length turns nothing.
  glRotatef__deps: ['$fixedFunction'],
  glRotatef: function(degrees, x, y, z) {
    var self = fixedFunction;
    if (!self.outside()) return;
    var length = Math.sqrt(x * x + y * y + z * z);
    if (length <= 1e-4) return;
    x /= length;
    y /= length;
    z /= length;
    var s = Math.fround(Math.sin(degrees * Math.PI / 180));
    var c = Math.fround(Math.cos(degrees * Math.PI / 180));
    var t = 1 - c;
    self.multiply([t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
                   t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
                   t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
                   0, 0, 0, 1]);
  },

  glTranslatef__deps: ['$fixedFunction'],
  glTranslatef: function(x, y, z) {
    if (!fixedFunction.outside()) return;
    fixedFunction.multiply([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]);
  },

  // A box of no width, height or depth is refused.
  glOrtho__deps: ['$fixedFunction'],
  glOrtho: function(left, right, bottom, top, near, far) {
    var self = fixedFunction;
    if (!self.outside()) return;
    if (left == right || bottom == top || near == far) return self.fail(0x501 /* GL_INVALID_VALUE */);
    self.multiply([2 / (right - left), 0, 0, 0,
                   0, 2 / (top - bottom), 0, 0,
                   0, 0, -2 / (far - near), 0,
                   -(right + left) / (right - left), -(top + bottom) / (top - bottom),
                   -(far + near) / (far - near), 1]);
  },

  glViewport__deps: ['$fixedFunction'],
  glViewport: function(x, y, width, height) {
    var self = fixedFunction;
    if (!self.outside()) return;
    if (width < 0 || height < 0) return self.fail(0x501 /* GL_INVALID_VALUE */);
    self.draw();
    if (self.gl) self.gl.viewport(x, y, width, height);
  },

  glClearColor__deps: ['$fixedFunction'],
  glClearColor: function(red, green, blue, alpha) {
    var self = fixedFunction;
    if (!self.outside()) return;
    if (self.gl) self.gl.clearColor(red, green, blue, alpha);
  },

  // The colour and the depth buffer; the window has no stencil or accumulation buffer to clear.
  glClear__deps: ['$fixedFunction'],
  glClear: function(mask) {
    var self = fixedFunction;
    if (!self.outside()) return;
    if (mask & ~(0x4000 | 0x0100 | 0x0400 | 0x0200)) return self.fail(0x501 /* GL_INVALID_VALUE */);
    self.draw();
    if (self.gl) self.gl.clear(mask & (0x4000 /* GL_COLOR_BUFFER_BIT */ | 0x0100 /* GL_DEPTH_BUFFER_BIT */));
  },

  glFlush__deps: ['$fixedFunction'],
  glFlush: function() {
    if (fixedFunction.outside()) fixedFunction.draw();
  },

  // Filled primitives only: points and lines are not drawn by the layer.
  glBegin__deps: ['$fixedFunction'],
  glBegin: function(mode) {
    var self = fixedFunction;
    mode >>>= 0;
    if (!self.outside()) return;
    if (mode > 0xe) return self.fail(0x500 /* GL_INVALID_ENUM */);
    if (mode < 4 || mode > 9) self.uncovered('glBegin(' + mode + ')');
    self.primitive = mode;
    self.seen = 0;
  },

  glEnd__deps: ['$fixedFunction'],
  glEnd: function() {
    var self = fixedFunction;
    if (self.primitive < 0) return self.fail(0x502 /* GL_INVALID_OPERATION */);
    self.primitive = -1;
  },

  // Outside glBegin and glEnd a vertex is nothing.
  glVertex3f__deps: ['$fixedFunction'],
  glVertex3f: function(x, y, z) {
    if (fixedFunction.primitive >= 0) fixedFunction.vertex(x, y, z);
  },

  glNormal3f__deps: ['$fixedFunction'],
  glNormal3f: function(x, y, z) {
    var n = fixedFunction.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
  },

  glNormal3fv__deps: ['$fixedFunction'],
  glNormal3fv: function(v) {
    for (var k = 0; k < 3; k++) fixedFunction.normal[k] = HEAPF32[(v >> 2) + k];
  },

  glColor4fv__deps: ['$fixedFunction'],
  glColor4fv: function(v) {
    for (var k = 0; k < 4; k++) fixedFunction.colour[k] = HEAPF32[(v >> 2) + k];
  },

  // Texturing cannot be turned on, so a texture coordinate changes nothing that is drawn.
  glTexCoord2f: function(s, t) {},

  // The front material's ambient, diffuse and emitted colours; the back's is never seen, as both
  // sides are lit with the front's, and specular light is not drawn.
  glMaterialfv__deps: ['$fixedFunction'],
  glMaterialfv: function(face, pname, params) {
    var self = fixedFunction;
    face >>>= 0;
    pname >>>= 0;
    if (face != 0x0404 && face != 0x0405 && face != 0x0408 /* GL_FRONT, GL_BACK, GL_FRONT_AND_BACK */ ||
        pname < 0x1200 || (pname > 0x1202 && pname < 0x1600) || pname > 0x1603) {
      return self.fail(0x500 /* GL_INVALID_ENUM */);
    }
    var value = self.read(params, pname == 0x1601 /* GL_SHININESS */ ? 1 : 4);
    if (pname == 0x1601 && (value[0] < 0 || value[0] > 128)) return self.fail(0x501 /* GL_INVALID_VALUE */);
    if (face == 0x0405 /* GL_BACK */ || pname == 0x1601 || pname == 0x1603 /* GL_COLOR_INDEXES */) return;
    if (self.primitive >= 0 || (pname == 0x1202 /* GL_SPECULAR */ && (value[0] || value[1] || value[2]))) {
      self.uncovered('glMaterialfv(0x' + face.toString(16) + ', 0x' + pname.toString(16) + ')');
    }
    self.draw();
    if (pname == 0x1200 || pname == 0x1602) self.ambient = value;
    if (pname == 0x1201 || pname == 0x1602) self.diffuse = value;
    if (pname == 0x1600) self.emission = value;
    self.lightingChanged = true;
  },

  // Light 0 as a directional light (a position with w 0), its ambient and diffuse colours: the
  // other lights cannot be turned on, and a spot cone, attenuation and specular light change
  // nothing while the light is directional, has no cone and the material no specular colour.
  glLightfv__deps: ['$fixedFunction'],
  glLightfv: function(light, pname, params) {
    var self = fixedFunction;
    light >>>= 0;
    pname >>>= 0;
    if (!self.outside()) return;
    if (light < 0x4000 || light > 0x4007 || pname < 0x1200 || pname > 0x1209) {
      return self.fail(0x500 /* GL_INVALID_ENUM */);
    }
    var value = self.read(params, pname == 0x1203 /* GL_POSITION */ ? 4 : pname == 0x1204 ? 3 : pname > 0x1204 ? 1 : 4);
    var v = value[0];
    if ((pname == 0x1205 /* GL_SPOT_EXPONENT */ && (v < 0 || v > 128)) ||
        (pname == 0x1206 /* GL_SPOT_CUTOFF */ && (v < 0 || v > 90) && v != 180) ||
        (pname >= 0x1207 /* attenuations */ && v < 0)) {
      return self.fail(0x501 /* GL_INVALID_VALUE */);
    }
    if (light != 0x4000) return;
    if ((pname == 0x1203 && value[3] != 0) || (pname == 0x1206 && v != 180)) {
      self.uncovered('glLightfv(GL_LIGHT0, 0x' + pname.toString(16) + ')');
    }
    self.draw();
    if (pname == 0x1200) self.lightAmbient = value;
    if (pname == 0x1201) self.lightDiffuse = value;
    // A position is kept in eye space, as the modelview takes it when it is given.
    if (pname == 0x1203) {
      var m = self.top(0x1700 /* GL_MODELVIEW */);
      self.lightPosition = [0, 1, 2, 3].map(function(row) {
        return m[row] * value[0] + m[4 + row] * value[1] + m[8 + row] * value[2] + m[12 + row] * value[3];
      });
    }
    self.lightingChanged = true;
  },
});
