// The scenes of canvas_game_bench, as a browser game draws them with a canvas renderer or a WebGL
// renderer; the page sets window.SCENE = { kind, renderer, warmUp, frames } first.
//   kind 'sprites': 200 bouncing sprites from 32x32 canvases drawn once at the start, 60 particles
//     from 8x8 canvases added with 'lighter', a score text drawn into a canvas of its own when it
//     changes (every 10 frames), and a stroked rectangle; 800x600.
//   kind 'tinted': 2,000 bouncing sprites, each with a 32x32 canvas of its own holding its tinted
//     picture (made once), as a canvas renderer keeps one per tinted sprite.
// The WebGL renderer draws the same objects from one texture atlas made of the same canvases,
// batched: one draw a blend mode. After `warmUp` frames the page prints "scene-start", times
// `frames` frames on the wall clock and prints "scene-fps <kind> <renderer> <frames a second>".
(function () {
  var W = 800, H = 600;
  var config = window.SCENE;
  var seed = 7;
  function random() {
    seed = (seed * 16807) % 2147483647;
    return (seed - 1) / 2147483646;
  }
  function canvas(width, height) {
    var c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    return c;
  }
  function rgb(r, g, b) { return 'rgb(' + (r | 0) + ',' + (g | 0) + ',' + (b | 0) + ')'; }

  // The game's textures, drawn once.
  function ball(context, x, y, radius, colour, highlight) {
    context.fillStyle = colour;
    context.beginPath();
    context.arc(x + radius, y + radius, radius - 1, 0, Math.PI * 2);
    context.fill();
    context.fillStyle = highlight || 'rgb(255,255,255)';
    context.fillRect(x + radius * 0.6, y + radius * 0.6, radius * 0.4, radius * 0.4);
  }
  var SPRITE_KINDS = 8, PARTICLE_KINDS = 4;
  function spriteColour(i) { return rgb(80 + 170 * (i % 2), 60 + 25 * i, 240 - 25 * i); }
  function particleColour(i) { return rgb(255, 120 + 40 * i, 40); }
  function spriteCanvas(i) {
    var c = canvas(32, 32);
    ball(c.getContext('2d'), 0, 0, 16, spriteColour(i));
    return c;
  }
  function particleCanvas(i) {
    var c = canvas(8, 8);
    ball(c.getContext('2d'), 0, 0, 4, particleColour(i));
    return c;
  }
  function tint(i) { return [0.4 + 0.6 * ((i * 37) % 11) / 10, 0.4 + 0.6 * ((i * 53) % 7) / 6, 0.4 + 0.6 * ((i * 11) % 5) / 4]; }
  // A tinted sprite's own canvas: its picture drawn again with its colours times the tint (as
  // the WebGL renderer's shader multiplies them).
  function tintedCanvas(kind, colour) {
    var c = canvas(32, 32), base = spriteColour(kind).match(/\d+/g);
    ball(c.getContext('2d'), 0, 0, 16, rgb(base[0] * colour[0], base[1] * colour[1], base[2] * colour[2]),
         rgb(255 * colour[0], 255 * colour[1], 255 * colour[2]));
    return c;
  }

  // The world: the same moves whatever draws it.
  function mover(size) {
    return { x: random() * (W - size), y: random() * (H - size), vx: (random() - 0.5) * 8, vy: (random() - 0.5) * 8 };
  }
  function bounce(m, size) {
    m.x += m.vx;
    m.y += m.vy;
    if (m.x < 0 || m.x > W - size) { m.vx = -m.vx; m.x = Math.max(0, Math.min(W - size, m.x)); }
    if (m.y < 0 || m.y > H - size) { m.vy = -m.vy; m.y = Math.max(0, Math.min(H - size, m.y)); }
  }
  var sprites = [], particles = [], score = 0, frame = 0;
  var spriteCount = config.kind === 'tinted' ? 2000 : 200;
  for (var i = 0; i < spriteCount; i++) {
    var s = mover(32);
    s.kind = i % SPRITE_KINDS;
    s.index = i;
    sprites.push(s);
  }
  function spawn(p) {
    p.x = W / 2 + (random() - 0.5) * 40;
    p.y = H / 2 + (random() - 0.5) * 40;
    p.vx = (random() - 0.5) * 10;
    p.vy = (random() - 0.5) * 10;
    p.life = 30 + (random() * 60 | 0);
  }
  if (config.kind === 'sprites') {
    for (var j = 0; j < 60; j++) {
      var p = { kind: j % PARTICLE_KINDS };
      spawn(p);
      particles.push(p);
    }
  }
  function step() {
    frame++;
    for (var i = 0; i < sprites.length; i++) bounce(sprites[i], 32);
    for (var j = 0; j < particles.length; j++) {
      var p = particles[j];
      p.x += p.vx;
      p.y += p.vy;
      if (--p.life <= 0) spawn(p);
    }
    if (frame % 10 === 0) score += 10;
  }

  var screen = canvas(W, H);
  document.body.appendChild(screen);
  var scoreText = null, textCanvas = canvas(200, 40), text = textCanvas.getContext('2d');
  // The score's canvas, drawn again only when the text changes; true when it was.
  function drawScore() {
    var now = 'Score: ' + score;
    if (now === scoreText) return false;
    scoreText = now;
    text.clearRect(0, 0, 200, 40);
    text.font = '24px sans-serif';
    text.fillStyle = 'rgb(255,255,255)';
    text.fillText(now, 4, 30);
    return true;
  }

  function canvasRenderer() {
    var ctx = screen.getContext('2d');
    var spriteTextures = [], particleTextures = [];
    for (var i = 0; i < SPRITE_KINDS; i++) spriteTextures.push(spriteCanvas(i));
    for (var k = 0; k < PARTICLE_KINDS; k++) particleTextures.push(particleCanvas(k));
    var own = [];
    if (config.kind === 'tinted')
      for (var t = 0; t < sprites.length; t++) own.push(tintedCanvas(sprites[t].kind, tint(t)));
    return function () {
      ctx.fillStyle = 'rgb(24,32,48)';
      ctx.fillRect(0, 0, W, H);
      for (var i = 0; i < sprites.length; i++) {
        var s = sprites[i];
        ctx.drawImage(own.length ? own[i] : spriteTextures[s.kind], s.x, s.y);
      }
      if (particles.length) {
        ctx.globalCompositeOperation = 'lighter';
        for (var j = 0; j < particles.length; j++) ctx.drawImage(particleTextures[particles[j].kind], particles[j].x, particles[j].y);
        ctx.globalCompositeOperation = 'source-over';
      }
      if (config.kind === 'sprites') {
        drawScore();
        ctx.drawImage(textCanvas, 16, 16);
        ctx.strokeStyle = 'rgb(255,255,255)';
        ctx.lineWidth = 2;
        ctx.beginPath();
        ctx.rect(8, 8, W - 16, H - 16);
        ctx.stroke();
      }
    };
  }

  function webglRenderer() {
    var gl = screen.getContext('webgl');
    // The atlas: the sprites' and particles' canvases and a white pixel for lines, 256x64.
    var atlas = canvas(256, 64), a = atlas.getContext('2d');
    for (var i = 0; i < SPRITE_KINDS; i++) a.drawImage(spriteCanvas(i), i * 32, 0);
    for (var k = 0; k < PARTICLE_KINDS; k++) a.drawImage(particleCanvas(k), k * 8, 32);
    a.fillStyle = 'rgb(255,255,255)';
    a.fillRect(40, 32, 4, 4);
    function shader(type, source) {
      var s = gl.createShader(type);
      gl.shaderSource(s, source);
      gl.compileShader(s);
      return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 a_position; attribute vec2 a_uv; attribute vec4 a_colour; varying vec2 v_uv; varying vec4 v_colour;' +
      'void main() { v_uv = a_uv; v_colour = a_colour;' +
      '  gl_Position = vec4(a_position.x / 400.0 - 1.0, 1.0 - a_position.y / 300.0, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      'precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv; varying vec4 v_colour;' +
      'void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_colour; }'));
    gl.bindAttribLocation(program, 0, 'a_position');
    gl.bindAttribLocation(program, 1, 'a_uv');
    gl.bindAttribLocation(program, 2, 'a_colour');
    gl.linkProgram(program);
    gl.useProgram(program);
    function texture(source) {
      var name = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, name);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
      return name;
    }
    var atlasTexture = texture(atlas), textTexture = null;
    var quads = sprites.length + particles.length + 6;
    var vertices = new Float32Array(quads * 4 * 8);
    var indices = new Uint16Array(quads * 6);
    for (var q = 0; q < quads; q++) indices.set([q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 2, q * 4 + 1, q * 4 + 3], q * 6);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, vertices.byteLength, gl.DYNAMIC_DRAW);
    for (var n = 0; n < 3; n++) gl.enableVertexAttribArray(n);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 32, 0);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 32, 8);
    gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 32, 16);
    gl.enable(gl.BLEND);
    var at = 0;
    function quad(x, y, w, h, u, v, uw, vh, c) {
      var corners = [[x, y, u, v], [x + w, y, u + uw, v], [x, y + h, u, v + vh], [x + w, y + h, u + uw, v + vh]];
      for (var i = 0; i < 4; i++) {
        vertices.set(corners[i], at);
        vertices[at + 4] = c[0];
        vertices[at + 5] = c[1];
        vertices[at + 6] = c[2];
        vertices[at + 7] = 1;
        at += 8;
      }
    }
    var white = [1, 1, 1];
    var tints = [];
    for (var t = 0; t < sprites.length; t++) tints.push(config.kind === 'tinted' ? tint(t) : white);
    return function () {
      gl.clearColor(24 / 255, 32 / 255, 48 / 255, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      at = 0;
      for (var i = 0; i < sprites.length; i++) {
        var s = sprites[i];
        quad(s.x, s.y, 32, 32, s.kind * 32 / 256, 0, 32 / 256, 32 / 64, tints[i]);
      }
      var spriteEnd = at / 32;
      for (var j = 0; j < particles.length; j++) quad(particles[j].x, particles[j].y, 8, 8, particles[j].kind * 8 / 256, 32 / 64, 8 / 256, 8 / 64, white);
      var particleEnd = at / 32;
      var line = [40.5 / 256, 32.5 / 64, 1 / 256, 1 / 64];
      if (config.kind === 'sprites') {
        quad(8, 7, W - 16, 2, line[0], line[1], line[2], line[3], white);
        quad(8, H - 9, W - 16, 2, line[0], line[1], line[2], line[3], white);
        quad(7, 8, 2, H - 16, line[0], line[1], line[2], line[3], white);
        quad(W - 9, 8, 2, H - 16, line[0], line[1], line[2], line[3], white);
        quad(16, 16, 200, 40, 0, 0, 1, 1, white);
      }
      gl.bufferSubData(gl.ARRAY_BUFFER, 0, vertices.subarray(0, at));
      gl.bindTexture(gl.TEXTURE_2D, atlasTexture);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      gl.drawElements(gl.TRIANGLES, spriteEnd * 6, gl.UNSIGNED_SHORT, 0);
      if (particles.length) {
        gl.blendFunc(gl.SRC_ALPHA, gl.ONE);
        gl.drawElements(gl.TRIANGLES, (particleEnd - spriteEnd) * 6, gl.UNSIGNED_SHORT, spriteEnd * 12);
        gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      }
      if (config.kind === 'sprites') {
        gl.drawElements(gl.TRIANGLES, 4 * 6, gl.UNSIGNED_SHORT, particleEnd * 12);
        if (drawScore()) {
          if (textTexture) gl.deleteTexture(textTexture);
          textTexture = texture(textCanvas);
        }
        gl.bindTexture(gl.TEXTURE_2D, textTexture);
        gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, (particleEnd + 4) * 12);
      }
    };
  }

  var draw = config.renderer === 'webgl' ? webglRenderer() : canvasRenderer();
  var frames = 0, start = 0;
  function tick() {
    step();
    draw();
    frames++;
    if (frames === config.warmUp) {
      console.log('scene-start');
      start = Date.now();
    }
    if (frames === config.warmUp + config.frames) {
      var seconds = (Date.now() - start) / 1000;
      console.log('scene-fps ' + config.kind + ' ' + config.renderer + ' ' + (config.frames / seconds).toFixed(2));
    }
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
})();
