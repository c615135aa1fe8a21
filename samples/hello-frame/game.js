// A tiny mini-game for the headless player. It asks for every frame with requestAnimationFrame
// and counts them, and uses the timers: a one-second timeout, and a quarter-second interval that
// clears itself after its fourth tick. It draws nothing, so every frame shows the player's
// cleared screen (transparent black).
var frames = 0;

console.log('hello-frame: game.js runs with wx' + (typeof larch_native === 'undefined' ? ', the engine hidden' : ''));
var info = wx.getSystemInfoSync();
console.log('hello-frame: screen of ' + info.screenWidth + 'x' + info.screenHeight + ' points at ratio ' + info.pixelRatio);

function onFrame() {
  frames++;
  requestAnimationFrame(onFrame);
}
requestAnimationFrame(onFrame);

setTimeout(function () {
  console.log('hello-frame: one second passed at frame ' + frames);
}, 1000);

var ticks = 0;
var interval = setInterval(function () {
  ticks++;
  console.log('hello-frame: tick ' + ticks + ' at frame ' + frames);
  if (ticks === 4) clearInterval(interval);
}, 250);
