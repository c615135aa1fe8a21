// A canvas 2D scene for the headless player: gradients, paths and arcs, a sprite drawn under a
// rotating matrix, Latin and Chinese text, a clipped region, and a pixel effect made with
// get/putImageData on an off-screen canvas. Every frame is asked for with requestAnimationFrame.

// The screen canvas covers the window at the device's pixel ratio.
var canvas = wx.createCanvas();
var ratio = wx.getSystemInfoSync().pixelRatio;
canvas.width = Math.round(canvas.width * ratio);
canvas.height = Math.round(canvas.height * ratio);
var width = canvas.width;
var height = canvas.height;

var ctx, scratch, sprite, spriteReady = false, frames = 0;

function setup() {
  ctx = canvas.getContext('2d');
  var offscreen = wx.createCanvas();
  offscreen.width = 64;
  offscreen.height = 64;
  scratch = offscreen.getContext('2d');
  sprite = wx.createImage();
  sprite.onload = function () { spriteReady = true; };
  sprite.onerror = function () { console.error('canvas2d: sprite.png did not load'); };
  sprite.src = 'sprite.png';
  console.log('canvas2d: ' + width + 'x' + height + ' canvas');
}

// A plasma made with pixels: written with putImageData, read back with getImageData and inverted.
function pixelEffect(t) {
  var size = 64, image = scratch.createImageData(size, size), px = image.data;
  for (var y = 0; y < size; y++) {
    for (var x = 0; x < size; x++) {
      var v = Math.sin(x / 6 + t) + Math.sin(y / 5 - t) + Math.sin((x + y) / 9);
      var i = (y * size + x) * 4;
      px[i] = 128 + 120 * Math.sin(v);
      px[i + 1] = 128 + 120 * Math.cos(v * 1.3);
      px[i + 2] = 200;
      px[i + 3] = 255;
    }
  }
  scratch.putImageData(image, 0, 0);
  var back = scratch.getImageData(0, 0, size, size);
  for (var k = 0; k < back.data.length; k += 4) { back.data[k] = 255 - back.data[k]; back.data[k + 1] = 255 - back.data[k + 1]; }
  return back;
}

function linear(x0, y0, x1, y1, stops) {
  var g = ctx.createLinearGradient(x0, y0, x1, y1);
  stops.forEach(function (stop) { g.addColorStop(stop[0], stop[1]); });
  return g;
}

function draw() {
  var t = frames / 20;
  var s = Math.min(width, height) / 400;

  // Background: a vertical linear gradient.
  ctx.fillStyle = linear(0, 0, 0, height, [[0, '#1B2A49'], [1, '#6A3D7A']]);
  ctx.fillRect(0, 0, width, height);

  ctx.save();
  ctx.scale(s, s);

  // A radial sun.
  var sun = ctx.createRadialGradient(300, 80, 5, 300, 80, 60);
  sun.addColorStop(0, '#FFF3B0');
  sun.addColorStop(1, '#FF8C4200');
  ctx.fillStyle = sun;
  ctx.beginPath();
  ctx.arc(300, 80, 60, 0, Math.PI * 2);
  ctx.fill();

  // Mountains: a path with lines and curves, stroked.
  ctx.fillStyle = '#2E4057';
  ctx.beginPath();
  ctx.moveTo(0, 300);
  ctx.lineTo(80, 180);
  ctx.quadraticCurveTo(120, 150, 160, 220);
  ctx.bezierCurveTo(200, 140, 260, 160, 320, 240);
  ctx.lineTo(400, 200);
  ctx.lineTo(400, 300);
  ctx.closePath();
  ctx.fill();
  ctx.strokeStyle = '#E0E0E0';
  ctx.lineWidth = 3;
  ctx.lineCap = 'round';
  ctx.stroke();

  // A clipped circle shows stripes only inside it.
  ctx.save();
  ctx.beginPath();
  ctx.arc(80, 80, 45, 0, Math.PI * 2);
  ctx.clip();
  for (var i = 0; i < 10; i++) {
    ctx.fillStyle = i % 2 ? '#4CC9F0' : '#F72585';
    ctx.fillRect(30 + i * 10, 30, 10, 100);
  }
  ctx.restore();

  // The sprite spins under a matrix.
  if (spriteReady) {
    ctx.save();
    ctx.translate(200, 120);
    ctx.rotate(t);
    ctx.drawImage(sprite, -32, -32, 64, 64);
    ctx.restore();
    ctx.drawImage(sprite, 0, 0, 16, 16, 360, 10, 32, 32);
  }

  // Text, Latin and Chinese.
  ctx.fillStyle = '#FFFFFF';
  ctx.font = 'bold 28px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText('Larch canvas 2D', 200, 330);
  ctx.font = '24px sans-serif';
  ctx.fillText('你好，世界', 200, 370);
  ctx.strokeStyle = '#FFD166';
  ctx.lineWidth = 1;
  ctx.strokeText('画布', 340, 370);
  ctx.restore();

  // The pixel effect, put into the screen canvas in the lower corner.
  ctx.putImageData(pixelEffect(t), 8, height - 72);

  ctx.globalAlpha = 1;
  ctx.clearRect(width - 40, height - 40, 32, 32);
}

function onFrame() {
  if (!ctx) setup();
  frames++;
  draw();
  requestAnimationFrame(onFrame);
}
requestAnimationFrame(onFrame);
