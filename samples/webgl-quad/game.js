// A WebGL mini-game for the headless player: a textured quad (its texture made from pixels) spins
// in a framebuffer's texture, which is then drawn on the screen canvas with two translucent bars
// blended over it. Every frame is asked for through larch_native's frame callback; the GL work
// starts in the first one, when the engine has its GL context current.
var native = larch_native;

// The WebGL 1 enums this game uses.
var GL = {
  COLOR_BUFFER_BIT: 0x4000, TRIANGLE_STRIP: 0x0005, BLEND: 0x0BE2, SRC_ALPHA: 0x0302,
  ONE_MINUS_SRC_ALPHA: 0x0303, ARRAY_BUFFER: 0x8892, STATIC_DRAW: 0x88E4, FLOAT: 0x1406,
  UNSIGNED_BYTE: 0x1401, RGBA: 0x1908, TEXTURE_2D: 0x0DE1, TEXTURE0: 0x84C0,
  TEXTURE_MIN_FILTER: 0x2801, TEXTURE_MAG_FILTER: 0x2800, TEXTURE_WRAP_S: 0x2802, TEXTURE_WRAP_T: 0x2803,
  NEAREST: 0x2600, LINEAR: 0x2601, CLAMP_TO_EDGE: 0x812F, FRAMEBUFFER: 0x8D40, COLOR_ATTACHMENT0: 0x8CE0,
  FRAMEBUFFER_COMPLETE: 0x8CD5, VERTEX_SHADER: 0x8B31, FRAGMENT_SHADER: 0x8B30, COMPILE_STATUS: 0x8B81,
  LINK_STATUS: 0x8B82
};

// The screen canvas covers the window at the device's pixel ratio.
var ratio = native.getDevicePixelRatio();
var width = Math.round(native.getWindowInnerWidth() * ratio);
var height = Math.round(native.getWindowInnerHeight() * ratio);
native.setCanvasStyleWidth(native.getWindowInnerWidth());
native.setCanvasStyleHeight(native.getWindowInnerHeight());
native.setCanvasWidth(width);
native.setCanvasHeight(height);

var gl, textured, flat, texturedMatrix, flatMatrix, flatColor, checker, passTexture, pass;
var passSize = 256;
var aspect = width / height;
var matrix = new Float32Array(16);
var frames = 0;

function compile(type, source) {
  var shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, GL.COMPILE_STATUS)) console.error("webgl-quad: " + gl.getShaderInfoLog(shader));
  return shader;
}

function program(fragmentSource) {
  var p = gl.createProgram();
  gl.attachShader(p, compile(GL.VERTEX_SHADER,
      "uniform mat4 u_matrix; attribute vec2 a_position; attribute vec2 a_uv; varying vec2 v_uv;" +
      "void main() { v_uv = a_uv; gl_Position = u_matrix * vec4(a_position, 0.0, 1.0); }"));
  gl.attachShader(p, compile(GL.FRAGMENT_SHADER, fragmentSource));
  gl.bindAttribLocation(p, 0, "a_position");
  gl.bindAttribLocation(p, 1, "a_uv");
  gl.linkProgram(p);
  if (!gl.getProgramParameter(p, GL.LINK_STATUS)) console.error("webgl-quad: " + gl.getProgramInfoLog(p));
  return p;
}

function texture(size, pixels, filter) {
  var t = gl.createTexture();
  gl.bindTexture(GL.TEXTURE_2D, t);
  gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, filter);
  gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, filter);
  gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_WRAP_S, GL.CLAMP_TO_EDGE);
  gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_WRAP_T, GL.CLAMP_TO_EDGE);
  gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, size, size, 0, GL.RGBA, GL.UNSIGNED_BYTE, pixels);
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
  gl = native.WebGLRenderingContext.create(false);
  // The screen canvas: in runtime mode 1 this takes the screen's GL context.
  gl.drawToDrawingBuffer();
  gl.setCanvasWidth(width);
  gl.setCanvasHeight(height);
  console.log("webgl-quad: " + width + "x" + height + " canvas, extensions: " + gl.getSupportedExtensions().join(" "));

  textured = program("precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv;" +
                     "void main() { gl_FragColor = texture2D(u_texture, v_uv); }");
  flat = program("precision mediump float; uniform vec4 u_color; varying vec2 v_uv;" +
                 "void main() { gl_FragColor = u_color; }");
  texturedMatrix = gl.getUniformLocation(textured, "u_matrix");
  flatMatrix = gl.getUniformLocation(flat, "u_matrix");
  flatColor = gl.getUniformLocation(flat, "u_color");

  // One quad from (-1, -1) to (1, 1) with texture coordinates, drawn as a strip.
  gl.bindBuffer(GL.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(GL.ARRAY_BUFFER, new Float32Array([-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1]),
                GL.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.enableVertexAttribArray(1);
  gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 16, 0);
  gl.vertexAttribPointer(1, 2, GL.FLOAT, false, 16, 8);

  checker = texture(64, checkerPixels(), GL.NEAREST);
  passTexture = texture(passSize, null, GL.LINEAR);
  pass = gl.createFramebuffer();
  gl.bindFramebuffer(GL.FRAMEBUFFER, pass);
  gl.framebufferTexture2D(GL.FRAMEBUFFER, GL.COLOR_ATTACHMENT0, GL.TEXTURE_2D, passTexture, 0);
  if (gl.checkFramebufferStatus(GL.FRAMEBUFFER) !== GL.FRAMEBUFFER_COMPLETE) console.error("webgl-quad: incomplete pass");
  gl.bindFramebuffer(GL.FRAMEBUFFER, null);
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
  gl.bindFramebuffer(GL.FRAMEBUFFER, pass);
  gl.viewport(0, 0, passSize, passSize);
  gl.clearColor(0.10, 0.12, 0.28, 1);
  gl.clear(GL.COLOR_BUFFER_BIT);
  gl.useProgram(textured);
  gl.activeTexture(GL.TEXTURE0);
  gl.bindTexture(GL.TEXTURE_2D, checker);
  gl.uniformMatrix4fv(texturedMatrix, false, transform(0.6, 0.6, angle, 0, 0));
  gl.drawArrays(GL.TRIANGLE_STRIP, 0, 4);

  // The pass's picture on the screen canvas, then two translucent bars blended over it.
  gl.bindFramebuffer(GL.FRAMEBUFFER, null);
  gl.viewport(0, 0, width, height);
  gl.clearColor(0.92, 0.92, 0.88, 1);
  gl.clear(GL.COLOR_BUFFER_BIT);
  gl.bindTexture(GL.TEXTURE_2D, passTexture);
  gl.uniformMatrix4fv(texturedMatrix, false, transform(0.8, 0.8 * aspect, 0, 0, 0));
  gl.drawArrays(GL.TRIANGLE_STRIP, 0, 4);

  gl.enable(GL.BLEND);
  gl.blendFunc(GL.SRC_ALPHA, GL.ONE_MINUS_SRC_ALPHA);
  gl.useProgram(flat);
  gl.uniformMatrix4fv(flatMatrix, false, transform(0.9, 0.08, 0, 0, 0.35));
  gl.uniform4f(flatColor, 0.9, 0.1, 0.1, 0.5);
  gl.drawArrays(GL.TRIANGLE_STRIP, 0, 4);
  gl.uniformMatrix4fv(flatMatrix, false, transform(0.08, 0.9 * aspect, 0, 0.35 * Math.sin(angle), 0));
  gl.uniform4f(flatColor, 0.1, 0.7, 0.2, 0.5);
  gl.drawArrays(GL.TRIANGLE_STRIP, 0, 4);
  gl.disable(GL.BLEND);

  if (frames === 30) {
    var centre = new Uint8Array(4);
    gl.readPixels(width >> 1, height >> 1, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, centre);
    console.log("webgl-quad: frame 30, centre pixel " + Array.prototype.join.call(centre, ",") +
                ", GL error " + gl.getError());
  }
  native.setOnUpdate(onFrame);
}
native.setOnUpdate(onFrame);
