// The limit the web page's start-up is measured against: the smallest honest page that draws the
// viewer's first frame, written by hand in plain WebGL 1. The model is the one in src/render, the
// rods tessellated as GLU's cylinder is (slices, stacks, smooth normals) and the blocks as the
// toolkit's solid cube (a normal a face), built once into one buffer; one shader program does
// fixed-function GL's per-vertex lighting with the viewer's light and material. The location's
// hash may turn it or draw it flat, as input would (#angleX=20, #angleY=30, #flat), so that its
// pictures can be checked against the native viewer's, and may end the frame with the program's
// own error check (#getError), which waits for the GPU to have drawn it.
'use strict';

const canvas = document.getElementById('viewer');
const gl = canvas.getContext('webgl', { alpha: false, depth: true, stencil: false, antialias: false });

// Column-major 4x4 matrices, as GL keeps them.
function multiply(a, b) {
  const m = new Float64Array(16);
  for (let c = 0; c < 4; c += 1) {
    for (let r = 0; r < 4; r += 1) {
      let sum = 0;
      for (let k = 0; k < 4; k += 1) sum += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = sum;
    }
  }
  return m;
}
const identity = () => Float64Array.of(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
const translate = (m, x, y, z) =>
  multiply(m, Float64Array.of(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1));
// About a unit axis, as glRotatef turns.
function rotate(m, degrees, x, y, z) {
  const a = (degrees * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  const t = 1 - c;
  return multiply(m, Float64Array.of(
    t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
    t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
    t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
    0, 0, 0, 1));
}

// Triangles of points and normals in model coordinates, in one interleaved array.
const vertices = [];
function emit(m, [px, py, pz], [nx, ny, nz]) {
  const point = (i) => m[i] * px + m[4 + i] * py + m[8 + i] * pz + m[12 + i];
  const normal = (i) => m[i] * nx + m[4 + i] * ny + m[8 + i] * nz;
  vertices.push(point(0), point(1), point(2), normal(0), normal(1), normal(2));
}

// GLU's cylinder along +Z from its base, laid along Y with its middle at the origin; each quad
// strip as the triangle strip of the same points.
function drawCylinder(m, radius, length, slices, stacks) {
  m = translate(rotate(m, 90, 1, 0, 0), 0, 0, -0.5 * length);
  const around = [];
  for (let i = 0; i <= slices; i += 1) {
    const angle = (2 * Math.PI * (i % slices)) / slices;
    around.push([Math.sin(angle), Math.cos(angle)]);
  }
  for (let j = 0; j < stacks; j += 1) {
    const strip = [];
    for (const [s, c] of around) {
      strip.push([[radius * s, radius * c, (j * length) / stacks], [s, c, 0]]);
      strip.push([[radius * s, radius * c, ((j + 1) * length) / stacks], [s, c, 0]]);
    }
    for (let k = 0; k + 2 < strip.length; k += 1) {
      for (const [point, normal] of [strip[k], strip[k + 1], strip[k + 2]]) emit(m, point, normal);
    }
  }
}

// The toolkit's solid cube of edge 1: six faces, each with its outward normal, as two triangles.
const faces = [
  [[1, 0, 0], [[1, -1, -1], [1, 1, -1], [1, 1, 1], [1, -1, 1]]],
  [[-1, 0, 0], [[-1, -1, 1], [-1, 1, 1], [-1, 1, -1], [-1, -1, -1]]],
  [[0, 1, 0], [[-1, 1, -1], [-1, 1, 1], [1, 1, 1], [1, 1, -1]]],
  [[0, -1, 0], [[-1, -1, 1], [-1, -1, -1], [1, -1, -1], [1, -1, 1]]],
  [[0, 0, 1], [[-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]]],
  [[0, 0, -1], [[1, -1, -1], [-1, -1, -1], [-1, 1, -1], [1, 1, -1]]],
];
function drawBlock(m) {
  for (const [normal, corners] of faces) {
    for (const i of [0, 1, 2, 0, 2, 3]) emit(m, corners[i].map((v) => v * 0.5), normal);
  }
}

function drawArm(m) {
  m = translate(m, 2, 0, 2);
  drawCylinder(m, 0.25, 3, 10, 5);
  for (let block = 0; block < 2; block += 1) {
    m = translate(m, 0, 2, 0);
    drawBlock(m);
    m = translate(rotate(m, 90, 0, 0, 1), 0, 2, 0);
    drawCylinder(m, 0.25, 3, 10, 5);
  }
}

for (let arm = 0; arm < 4; arm += 1) drawArm(rotate(identity(), arm * 90, 1, 0, 0));

// Per-vertex lighting as fixed-function GL does it here: the scene's ambient (0.2) on the
// material's (0.2), and the diffuse colour by the normal's cosine with the directional light from
// the viewer (0, 0, 1); unlit, the current colour, which is the diffuse one.
const vertexShader = `
attribute vec3 position;
attribute vec3 normal;
uniform mat4 projection;
uniform mat4 modelview;
uniform bool lit;
varying vec4 colour;
const vec4 diffuse = vec4(0.5, 0.2, 0.6, 1.0);
void main() {
  gl_Position = projection * modelview * vec4(position, 1.0);
  if (lit) {
    vec3 n = normalize(mat3(modelview) * normal);
    colour = vec4(clamp(vec3(0.04) + diffuse.rgb * max(n.z, 0.0), 0.0, 1.0), diffuse.a);
  } else {
    colour = diffuse;
  }
}`;
const fragmentShader = `
precision mediump float;
varying vec4 colour;
void main() { gl_FragColor = colour; }`;

function compile(type, source) {
  const shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  return shader;
}
const program = gl.createProgram();
gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexShader));
gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentShader));
gl.bindAttribLocation(program, 0, 'position');
gl.bindAttribLocation(program, 1, 'normal');
gl.linkProgram(program);

const buffer = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(vertices), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 24, 0);
gl.enableVertexAttribArray(1);
gl.vertexAttribPointer(1, 3, gl.FLOAT, false, 24, 12);

const view = new URLSearchParams(location.hash.slice(1));
const angleX = Number(view.get('angleX') ?? 0);
const angleY = Number(view.get('angleY') ?? 0);

requestAnimationFrame(() => {
  // glOrtho(-4.5 * w / h, 4.5 * w / h, -4.5, 4.5, -10, 10) at the canvas's 250 by 250.
  const half = 4.5;
  const projection = Float32Array.of(1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -0.1, 0, 0, 0, 0, 1);
  const modelview = rotate(rotate(identity(), angleX, 1, 0, 0), angleY, 0, 1, 0);
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.enable(gl.DEPTH_TEST);
  gl.clearColor(0.8, 0.8, 0.8, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.useProgram(program);
  gl.uniformMatrix4fv(gl.getUniformLocation(program, 'projection'), false, projection);
  gl.uniformMatrix4fv(gl.getUniformLocation(program, 'modelview'), false, new Float32Array(modelview));
  gl.uniform1i(gl.getUniformLocation(program, 'lit'), view.has('flat') ? 0 : 1);
  gl.drawArrays(gl.TRIANGLES, 0, vertices.length / 6);
  if (view.has('getError')) gl.getError();
});
