// The limit the web page's start-up is measured against: the fastest honest page that draws the
// viewer's first frame, written by hand in plain WebGL 1. The model is the one in src/render, the
// rods tessellated as GLU's cylinder is (slices, stacks, smooth normals) and the blocks as the
// toolkit's solid cube (a normal a face); one shader program does fixed-function GL's per-vertex
// lighting with the viewer's light and material. The location's hash may turn it or draw it flat,
// as input would (#angleX=20, #angleY=30, #flat), so that its pictures can be checked against the
// native viewer's, and may end the frame with the program's own error check (#getError), which
// waits for the GPU to have drawn it.
//
// What makes it fast is its order and its shape: the shaders go to the GPU first, to be compiled
// and linked while the script builds the model; and the model is one rod and one block, built once
// in their own frames and drawn where the program draws them, each with its own modelview, so that
// the script makes 336 vertices and 20 matrices rather than 3,888 vertices.
'use strict';

const canvas = document.getElementById('viewer');
const gl = canvas.getContext('webgl', { alpha: false, depth: true, stencil: false, antialias: false });
const view = new URLSearchParams(location.hash.slice(1));

// Per-vertex lighting as fixed-function GL does it here: the scene's ambient (0.2) on the
// material's (0.2), and the diffuse colour by the normal's cosine with the directional light from
// the viewer (0, 0, 1); flat, the current colour, which is the diffuse one.
const vertexShader = `
attribute vec3 position;
attribute vec3 normal;
uniform mat4 projection;
uniform mat4 modelview;
varying vec4 colour;
const vec4 diffuse = vec4(0.5, 0.2, 0.6, 1.0);
void main() {
  gl_Position = projection * modelview * vec4(position, 1.0);
  ${view.has('flat') ? 'colour = diffuse;' : `vec3 n = normalize(mat3(modelview) * normal);
  colour = vec4(clamp(vec3(0.04) + diffuse.rgb * max(n.z, 0.0), 0.0, 1.0), diffuse.a);`}
}`;
const fragmentShader = `
precision mediump float;
varying vec4 colour;
void main() { gl_FragColor = colour; }`;

const program = gl.createProgram();
for (const [type, source] of [[gl.VERTEX_SHADER, vertexShader], [gl.FRAGMENT_SHADER, fragmentShader]]) {
  const shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  gl.attachShader(program, shader);
}
gl.bindAttribLocation(program, 0, 'position');
gl.bindAttribLocation(program, 1, 'normal');
gl.linkProgram(program);

// The rod and the block, each vertex a point and its normal.
const vertices = [];
const add = (px, py, pz, nx, ny, nz) => vertices.push(px, py, pz, nx, ny, nz);

// GLU's cylinder along +Z from its base: each quad of its strips as two triangles.
const radius = 0.25;
const length = 3;
const slices = 10;
const stacks = 5;
const around = Array.from({ length: slices + 1 }, (_, i) => {
  const angle = (2 * Math.PI * (i % slices)) / slices;
  return [Math.sin(angle), Math.cos(angle)];
});
for (let j = 0; j < stacks; j += 1) {
  const low = (j * length) / stacks;
  const high = ((j + 1) * length) / stacks;
  for (let i = 0; i < slices; i += 1) {
    const [s0, c0] = around[i];
    const [s1, c1] = around[i + 1];
    add(radius * s0, radius * c0, low, s0, c0, 0);
    add(radius * s0, radius * c0, high, s0, c0, 0);
    add(radius * s1, radius * c1, high, s1, c1, 0);
    add(radius * s0, radius * c0, low, s0, c0, 0);
    add(radius * s1, radius * c1, high, s1, c1, 0);
    add(radius * s1, radius * c1, low, s1, c1, 0);
  }
}
const rod = { first: 0, count: vertices.length / 6 };

// The toolkit's solid cube of edge 1: six faces, each with its outward normal, as two triangles.
const faces = [
  [[1, 0, 0], [[1, -1, -1], [1, 1, -1], [1, 1, 1], [1, -1, 1]]],
  [[-1, 0, 0], [[-1, -1, 1], [-1, 1, 1], [-1, 1, -1], [-1, -1, -1]]],
  [[0, 1, 0], [[-1, 1, -1], [-1, 1, 1], [1, 1, 1], [1, 1, -1]]],
  [[0, -1, 0], [[-1, -1, 1], [-1, -1, -1], [1, -1, -1], [1, -1, 1]]],
  [[0, 0, 1], [[-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]]],
  [[0, 0, -1], [[1, -1, -1], [-1, -1, -1], [-1, 1, -1], [1, 1, -1]]],
];
for (const [[nx, ny, nz], corners] of faces) {
  for (const i of [0, 1, 2, 0, 2, 3]) {
    const [x, y, z] = corners[i];
    add(0.5 * x, 0.5 * y, 0.5 * z, nx, ny, nz);
  }
}
const block = { first: rod.count, count: vertices.length / 6 - rod.count };

// Column-major 4x4 matrices, as GL keeps them: the modelview as the program builds it, with a
// stack for its pushes and pops.
let modelview = new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
const stack = [];
const push = () => stack.push(modelview);
const pop = () => { modelview = stack.pop(); };
function multiply(b) {
  const a = modelview;
  const m = new Float32Array(16);
  for (let c = 0; c < 4; c += 1) {
    for (let r = 0; r < 4; r += 1) {
      m[c * 4 + r] = a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] + a[12 + r] * b[c * 4 + 3];
    }
  }
  modelview = m;
}
const translate = (x, y, z) => multiply([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]);
// About a unit axis, as glRotatef turns.
function rotate(degrees, x, y, z) {
  const a = (degrees * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  const t = 1 - c;
  multiply([t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
    t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
    t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
    0, 0, 0, 1]);
}

// Where each piece is drawn, with the modelview it is drawn with.
const draws = [];
function drawCylinder() {
  push();
  rotate(90, 1, 0, 0);
  translate(0, 0, -0.5 * length);
  draws.push([modelview, rod]);
  pop();
}
function drawArm() {
  push();
  translate(2, 0, 2);
  drawCylinder();
  for (let piece = 0; piece < 2; piece += 1) {
    translate(0, 2, 0);
    draws.push([modelview, block]);
    rotate(90, 0, 0, 1);
    translate(0, 2, 0);
    drawCylinder();
  }
  pop();
}
rotate(Number(view.get('angleX') ?? 0), 1, 0, 0);
rotate(Number(view.get('angleY') ?? 0), 0, 1, 0);
for (let arm = 0; arm < 4; arm += 1) {
  push();
  rotate(arm * 90, 1, 0, 0);
  drawArm();
  pop();
}

gl.useProgram(program);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(vertices), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 24, 0);
gl.enableVertexAttribArray(1);
gl.vertexAttribPointer(1, 3, gl.FLOAT, false, 24, 12);
gl.enable(gl.DEPTH_TEST);

requestAnimationFrame(() => {
  // glOrtho(-4.5, 4.5, -4.5, 4.5, -10, 10) at the canvas's 250 by 250.
  const half = 4.5;
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.clearColor(0.8, 0.8, 0.8, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.uniformMatrix4fv(gl.getUniformLocation(program, 'projection'), false,
    new Float32Array([1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -0.1, 0, 0, 0, 0, 1]));
  const at = gl.getUniformLocation(program, 'modelview');
  for (const [matrix, piece] of draws) {
    gl.uniformMatrix4fv(at, false, matrix);
    gl.drawArrays(gl.TRIANGLES, piece.first, piece.count);
  }
  if (view.has('getError')) gl.getError();
});
