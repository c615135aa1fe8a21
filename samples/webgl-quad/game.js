// A WebGL mini-game for the headless player: a textured quad (its texture made from pixels) spins
// in a framebuffer's texture, which is then drawn on the screen canvas with two translucent bars
// blended over it. Every frame is asked for with requestAnimationFrame; the GL work starts in the
// first one.

// The screen canvas covers the window at the device's pixel ratio.
var canvas = wx.createCanvas();
var ratio = wx.getSystemInfoSync().pixelRatio;
canvas.width = Math.round(canvas.width * ratio);
canvas.height = Math.round(canvas.height * ratio);
var width = canvas.width;
var height = canvas.height;

var gl, textured, flat, texturedMatrix, flatMatrix, flatColor, checker, passTexture, pass;
var passSize = 256;
var aspect = width / height;
var matrix = new Float32Array(16);
var frames = 0;

function compile(type, source) {
  var shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) console.error('webgl-quad: ' + gl.getShaderInfoLog(shader));
  return shader;
}

function program(fragmentSource) {
  var p = gl.createProgram();
  gl.attachShader(p, compile(gl.VERTEX_SHADER,
      'uniform mat4 u_matrix; attribute vec2 a_position; attribute vec2 a_uv; varying vec2 v_uv;' +
      'void main() { v_uv = a_uv; gl_Position = u_matrix * vec4(a_position, 0.0, 1.0); }'));
  gl.attachShader(p, compile(gl.FRAGMENT_SHADER, fragmentSource));
  gl.bindAttribLocation(p, 0, 'a_position');
  gl.bindAttribLocation(p, 1, 'a_uv');
  gl.linkProgram(p);
  if (!gl.getProgramParameter(p, gl.LINK_STATUS)) console.error('webgl-quad: ' + gl.getProgramInfoLog(p));
  return p;
}

function texture(size, pixels, filter) {
  var t = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, t);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  return t;
}

// A 64 x 64 checkerboard in orange and cream with a blue border.
function checkerPixels() {
  var pixels = new Uint8Array(64 * 64 * 4);
  for (var y = 0; y < 64; y++) {
    for (var x = 0; x < 64; x++) {
      var i = (y * 64 + x) * 4;
      var border = x < 4 || y < 4 || x > 59 || y > 59;
      var dark = ((x >> 3) + (y >> 3)) % 2 === 0;
      pixels[i] = border ? 30 : dark ? 240 : 255;
      pixels[i + 1] = border ? 80 : dark ? 120 : 236;
      pixels[i + 2] = border ? 200 : dark ? 20 : 200;
      pixels[i + 3] = 255;
    }
  }
  return pixels;
}

function setup() {
  gl = canvas.getContext('webgl');
  console.log('webgl-quad: ' + width + 'x' + height + ' canvas, extensions: ' + gl.getSupportedExtensions().join(' '));

  textured = program('precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv;' +
                     'void main() { gl_FragColor = texture2D(u_texture, v_uv); }');
  flat = program('precision mediump float; uniform vec4 u_color; varying vec2 v_uv;' +
                 'void main() { gl_FragColor = u_color; }');
  texturedMatrix = gl.getUniformLocation(textured, 'u_matrix');
  flatMatrix = gl.getUniformLocation(flat, 'u_matrix');
  flatColor = gl.getUniformLocation(flat, 'u_color');

  // One quad from (-1, -1) to (1, 1) with texture coordinates, drawn as a strip.
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1]),
                gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.enableVertexAttribArray(1);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 16, 0);
  gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 16, 8);

  checker = texture(64, checkerPixels(), gl.NEAREST);
  passTexture = texture(passSize, null, gl.LINEAR);
  pass = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, pass);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, passTexture, 0);
  if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) console.error('webgl-quad: incomplete pass');
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
}

// Column-major: scale by (sx, sy), rotate by angle, move by (tx, ty).
function transform(sx, sy, angle, tx, ty) {
  var c = Math.cos(angle), s = Math.sin(angle);
  matrix.set([c * sx, s * sy, 0, 0, -s * sx, c * sy, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1]);
  return matrix;
}

function onFrame() {
  if (!gl) setup();
  frames++;
  var angle = frames * 0.03;

  // The quad spins in the pass's texture.
  gl.bindFramebuffer(gl.FRAMEBUFFER, pass);
  gl.viewport(0, 0, passSize, passSize);
  gl.clearColor(0.10, 0.12, 0.28, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.useProgram(textured);
  gl.activeTexture(gl.TEXTURE0);
  gl.bindTexture(gl.TEXTURE_2D, checker);
  gl.uniformMatrix4fv(texturedMatrix, false, transform(0.6, 0.6, angle, 0, 0));
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);

  // The pass's picture on the screen canvas, then two translucent bars blended over it.
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.viewport(0, 0, width, height);
  gl.clearColor(0.92, 0.92, 0.88, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.bindTexture(gl.TEXTURE_2D, passTexture);
  gl.uniformMatrix4fv(texturedMatrix, false, transform(0.8, 0.8 * aspect, 0, 0, 0));
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);

  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  gl.useProgram(flat);
  gl.uniformMatrix4fv(flatMatrix, false, transform(0.9, 0.08, 0, 0, 0.35));
  gl.uniform4f(flatColor, 0.9, 0.1, 0.1, 0.5);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  gl.uniformMatrix4fv(flatMatrix, false, transform(0.08, 0.9 * aspect, 0, 0.35 * Math.sin(angle), 0));
  gl.uniform4f(flatColor, 0.1, 0.7, 0.2, 0.5);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  gl.disable(gl.BLEND);

  if (frames === 30) {
    var centre = new Uint8Array(4);
    gl.readPixels(width >> 1, height >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, centre);
    console.log('webgl-quad: frame 30, centre pixel ' + Array.prototype.join.call(centre, ',') +
                ', GL error ' + gl.getError());
  }
  requestAnimationFrame(onFrame);
}
requestAnimationFrame(onFrame);
