// A web game: once the page has loaded it makes a canvas, draws a spinning square with WebGL on
// every animation frame, loads its level by XHR, keeps its best score in localStorage and
// IndexedDB, shows a second colour after a timer and a promise, and tells the host it is ready
// with the "__hs" handshake. Its state is on window.webGame.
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
    gl.viewport(0, 0, gl.canvas.width, gl.canvas.height);
    gl.clearColor(bg[0], bg[1], bg[2], bg[3]);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.uniform1f(angleLocation, (time - start) / 1000);
    gl.uniform4f(colorLocation, color[0], color[1], color[2], color[3]);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    requestAnimationFrame(draw);
  }

  var game = window.webGame = { level: null, score: 0, best: { local: 0, indexed: 0 }, saved: false };

  // The best score is kept twice: the quick localStorage copy and the IndexedDB record.
  function openScores(then) {
    var request = indexedDB.open('web-game', 1);
    request.onupgradeneeded = function () { request.result.createObjectStore('scores', { keyPath: 'id' }); };
    request.onsuccess = function () { then(request.result); };
    request.onerror = function () { console.error('web-game: no score database'); };
  }

  function saveBest(db, best) {
    localStorage.setItem('web-game.best', String(best));
    var put = db.transaction(['scores'], 'readwrite').objectStore('scores').put({ id: 'best', score: best });
    put.onsuccess = function () { game.saved = true; console.log('web-game: best score ' + best + ' saved'); };
  }

  function finishLevel(points) {
    game.score = points;
    game.best.local = parseInt(localStorage.getItem('web-game.best'), 10) || 0;
    openScores(function (db) {
      var get = db.transaction(['scores'], 'readonly').objectStore('scores').get('best');
      get.onsuccess = function () {
        game.best.indexed = get.result ? get.result.score : 0;
        saveBest(db, Math.max(points, game.best.local, game.best.indexed));
      };
    });
  }

  function loadLevel() {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', 'level.json', true);
    xhr.onload = function () {
      var level;
      try {
        level = JSON.parse(xhr.responseText);
      } catch (error) {
        console.error('web-game: level.json is not JSON');
        return;
      }
      game.level = level;
      if (level.square) color = level.square;
      console.log('web-game: level ' + level.name + ' loaded');
      finishLevel(level.points | 0);
    };
    xhr.onerror = function () { console.error('web-game: level.json could not be loaded'); };
    xhr.send();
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
    loadLevel();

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
