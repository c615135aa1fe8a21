// A mini-game for the headless player: a coloured quad turns on the screen canvas, drawn with
// WebGL on requestAnimationFrame through wx and the adapter's globals, the same with the GL batch
// recorder on or off. A tap switches to the palette of the "stage2" subpackage (stage2.zip in the
// package: the stage2 folder zipped) and back; taps are kept in storage, launches in a user file.
// Run: larch-player samples/mini-game
var palettes = [require('js/palette')];
var palette = palettes[0];

var taps = Number(wx.getStorageSync('mini-game.taps')) || 0;
wx.onTouchStart(function (e) {
  taps += e.changedTouches.length;
  wx.setStorageSync('mini-game.taps', taps);
  palette = palettes[(palettes.indexOf(palette) + 1) % palettes.length];
});

wx.loadSubpackage({
  name: 'stage2',
  success: function () { palettes.push(require('stage2/game.js')); },
  fail: function (r) { console.error('mini-game: no stage2 (' + r.errMsg + ')'); }
});

// The launch count, in a file of the game's own folder.
var launchesFile = wx.env.USER_DATA_PATH + '/launches.txt';
var files = wx.getFileSystemManager();
var launches = 1;
try {
  launches += Number(files.readFileSync(launchesFile, 'utf8')) || 0;
} catch (e) {
  // The first launch has no file yet.
}
try {
  files.writeFileSync(launchesFile, String(launches));
} catch (e) {
  console.error('mini-game: launches not kept (' + e.message + ')');
}

var canvas = wx.createCanvas();
var gl = canvas.getContext('webgl');

function compile(type, source) {
  var shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) console.error('mini-game: ' + gl.getShaderInfoLog(shader));
  return shader;
}

var program = gl.createProgram();
gl.attachShader(program, compile(gl.VERTEX_SHADER,
    'uniform vec2 u_turn; attribute vec2 a_position;' +
    'void main() { gl_Position = vec4(a_position.x * u_turn.x - a_position.y * u_turn.y,' +
    ' a_position.x * u_turn.y + a_position.y * u_turn.x, 0.0, 1.0); }'));
gl.attachShader(program, compile(gl.FRAGMENT_SHADER,
    'precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }'));
gl.bindAttribLocation(program, 0, 'a_position');
gl.linkProgram(program);
if (!gl.getProgramParameter(program, gl.LINK_STATUS)) console.error('mini-game: ' + gl.getProgramInfoLog(program));
var turn = gl.getUniformLocation(program, 'u_turn');
var color = gl.getUniformLocation(program, 'u_color');

gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.5, -0.5, 0.5, -0.5, -0.5, 0.5, 0.5, 0.5]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);

var frames = 0;
function frame() {
  frames++;
  var angle = frames * 0.05;
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.clearColor(palette.clear[0], palette.clear[1], palette.clear[2], palette.clear[3]);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.useProgram(program);
  gl.uniform2f(turn, Math.cos(angle), Math.sin(angle));
  gl.uniform4f(color, palette.quad[0], palette.quad[1], palette.quad[2], palette.quad[3]);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  if (frames === 1) console.log('mini-game: first frame on a ' + canvas.width + 'x' + canvas.height + ' canvas, launch ' +
      launches + ', ' + taps + ' taps');
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
