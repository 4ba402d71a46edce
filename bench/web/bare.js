// The floor the web page's start-up is measured against: a page that only makes a WebGL context
// for a canvas of the viewer's size, as the viewer asks for it, and clears it in its first frame.
const gl = document.getElementById('bare').getContext('webgl', { alpha: false, depth: true });
requestAnimationFrame(() => {
  gl.clearColor(0.8, 0.8, 0.8, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
});
