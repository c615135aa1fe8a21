// A canvas 2D scene for the headless player: gradients, paths and arcs, a sprite drawn under a
// rotating matrix, Latin and Chinese text, a clipped region, and a pixel effect made with
// get/putImageData on an off-screen canvas. Every frame is asked for through the frame callback.
var native = larch_native;

var ratio = native.getDevicePixelRatio();
var width = Math.round(native.getWindowInnerWidth() * ratio);
var height = Math.round(native.getWindowInnerHeight() * ratio);
native.setCanvasStyleWidth(native.getWindowInnerWidth());
native.setCanvasStyleHeight(native.getWindowInnerHeight());
native.setCanvasWidth(width);
native.setCanvasHeight(height);

var ctx, scratch, sprite, spriteReady = false, frames = 0;

// A gradient as the words the native side reads: float bits of the geometry, then offset/colour pairs.
function gradient(kind, geometry, stops) {
  var words = new Uint32Array(geometry.length + stops.length * 2);
  var f = new Float32Array(1), bits = new Uint32Array(f.buffer);
  for (var i = 0; i < geometry.length; i++) { f[0] = geometry[i]; words[i] = bits[0]; }
  for (var j = 0; j < stops.length; j++) {
    f[0] = stops[j][0];
    words[geometry.length + j * 2] = bits[0];
    words[geometry.length + j * 2 + 1] = stops[j][1];
  }
  ctx.nativeSetFillStyle(kind, words);
}

function setup() {
  ctx = native.CanvasRenderingContext2D.create(true);
  ctx.setCanvasWidth(width);
  ctx.setCanvasHeight(height);
  scratch = native.CanvasRenderingContext2D.create(false);
  scratch.setCanvasWidth(64);
  scratch.setCanvasHeight(64);
  sprite = new native.Image();
  sprite.onload = function () { spriteReady = true; };
  sprite.onerror = function () { console.error("canvas2d: sprite.png did not load"); };
  sprite.loadByPath("sprite.png");
  console.log("canvas2d: " + width + "x" + height + " canvas");
}

// A plasma made with pixels: written with putImageData, read back with getImageData and inverted.
function pixelEffect(t) {
  var size = 64, px = new Uint8Array(size * size * 4);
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
  scratch.nativePutImageData(px, size, size, 0, 0, 0, 0, size, size);
  var back = new Uint8Array(size * size * 4);
  scratch.nativeGetImageData(0, 0, size, size, back);
  for (var k = 0; k < back.length; k += 4) { back[k] = 255 - back[k]; back[k + 1] = 255 - back[k + 1]; }
  return back;
}

function draw() {
  var t = frames / 20;
  var s = Math.min(width, height) / 400;

  // Background: a vertical linear gradient.
  gradient(0, [0, 0, 0, height], [[0, 0x1B2A49FF], [1, 0x6A3D7AFF]]);
  ctx.fillRect(0, 0, width, height);

  ctx.save();
  ctx.scale(s, s);

  // A radial sun.
  gradient(1, [300, 80, 5, 300, 80, 60], [[0, 0xFFF3B0FF], [1, 0xFF8C4200]]);
  ctx.beginPath();
  ctx.nativeArc(300, 80, 60, 0, Math.PI * 2, false);
  ctx.fill();

  // Mountains: a path with lines and curves, stroked.
  ctx.nativeSetFillStyle(0x2E4057FF);
  ctx.beginPath();
  ctx.moveTo(0, 300);
  ctx.lineTo(80, 180);
  ctx.quadraticCurveTo(120, 150, 160, 220);
  ctx.bezierCurveTo(200, 140, 260, 160, 320, 240);
  ctx.lineTo(400, 200);
  ctx.lineTo(400, 300);
  ctx.closePath();
  ctx.fill();
  ctx.nativeSetStrokeStyle(0xE0E0E0FF);
  ctx.nativeSetLineWidth(3);
  ctx.nativeSetLineCap(1);
  ctx.stroke();

  // A clipped circle shows stripes only inside it.
  ctx.save();
  ctx.beginPath();
  ctx.nativeArc(80, 80, 45, 0, Math.PI * 2, false);
  ctx.clip();
  for (var i = 0; i < 10; i++) {
    ctx.nativeSetFillStyle(i % 2 ? 0x4CC9F0FF : 0xF72585FF);
    ctx.fillRect(30 + i * 10, 30, 10, 100);
  }
  ctx.restore();

  // The sprite spins under a matrix.
  if (spriteReady) {
    ctx.save();
    ctx.translate(200, 120);
    ctx.rotate(t);
    ctx.nativeDrawImage(sprite, -32, -32, 64, 64);
    ctx.restore();
    ctx.nativeDrawImage(sprite, 0, 0, 16, 16, 360, 10, 32, 32);
  }

  // Text, Latin and Chinese.
  ctx.nativeSetFillStyle(0xFFFFFFFF);
  ctx.nativeSetFontInfo(28, true, false);
  ctx.nativeSetTextAlign("center");
  ctx.nativeSetTextBaseline("middle");
  ctx.fillText("Larch canvas 2D", 200, 330);
  ctx.nativeSetFontInfo(24, false, false);
  ctx.fillText("你好，世界", 200, 370);
  ctx.nativeSetStrokeStyle(0xFFD166FF);
  ctx.nativeSetLineWidth(1);
  ctx.strokeText("画布", 340, 370);
  ctx.restore();

  // The pixel effect, put into the screen canvas in the lower corner.
  var effect = pixelEffect(t);
  ctx.nativePutImageData(effect, 64, 64, 8, height - 72, 0, 0, 64, 64);

  ctx.nativeSetGlobalAlpha(1);
  ctx.clearRect(width - 40, height - 40, 32, 32);
}

function onFrame() {
  if (!ctx) setup();
  frames++;
  draw();
  native.setOnUpdate(onFrame);
}
native.setOnUpdate(onFrame);
