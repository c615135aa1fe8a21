// A web game: once the page has loaded it makes a canvas, draws a spinning square with WebGL on
// every animation frame, shows a second colour after a timer and a promise, and tells the host
// it is ready with the "__hs" handshake.
(function () {
  var gl, program, buffer, angleLocation, colorLocation;
  var color = settings.square;
  var start = 0;

  function compile(type, source) {
    var shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) console.error('web-game: ' + gl.getShaderInfoLog(shader));
    return shader;
  }

  function setUp(canvas) {
    gl = canvas.getContext('webgl');
    if (!gl) {
      console.error('web-game: no WebGL context');
      return false;
    }
    program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER,
        'uniform float u_angle; attribute vec2 a_position;' +
        'void main() { float c = cos(u_angle), s = sin(u_angle);' +
        '  gl_Position = vec4(c * a_position.x - s * a_position.y, s * a_position.x + c * a_position.y, 0.0, 1.0); }'));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER,
        'precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }'));
    gl.bindAttribLocation(program, 0, 'a_position');
    gl.linkProgram(program);
    gl.useProgram(program);
    angleLocation = gl.getUniformLocation(program, 'u_angle');
    colorLocation = gl.getUniformLocation(program, 'u_color');
    buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.5, -0.5, 0.5, -0.5, -0.5, 0.5, 0.5, 0.5]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    return true;
  }

  function draw(time) {
    if (!start) start = time;
    var bg = settings.background;
    gl.viewport(0, 0, gl.drawingBufferWidth || window.innerWidth, gl.drawingBufferHeight || window.innerHeight);
    gl.clearColor(bg[0], bg[1], bg[2], bg[3]);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.uniform1f(angleLocation, (time - start) / 1000);
    gl.uniform4f(colorLocation, color[0], color[1], color[2], color[3]);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    requestAnimationFrame(draw);
  }

  window.addEventListener('load', function () {
    var canvas = document.createElement('canvas');
    document.body.appendChild(canvas);
    canvas.width = window.innerWidth * window.devicePixelRatio;
    canvas.height = window.innerHeight * window.devicePixelRatio;
    canvas.style.width = window.innerWidth;
    canvas.style.height = window.innerHeight;
    if (!setUp(canvas)) return;
    requestAnimationFrame(draw);

    // Half a second later a promise turns the square green.
    setTimeout(function () {
      new Promise(function (resolve) { resolve([0.2, 0.8, 0.3, 1]); }).then(function (green) {
        color = green;
        console.log('web-game: colour changed at ' + Math.round(performance.now()) + ' ms');
      });
    }, 500);

    ExternalInterface.call('__hs', JSON.stringify({ game: settings.title, width: window.innerWidth }));
    console.log('web-game: started, handshake sent');
  });
})();
