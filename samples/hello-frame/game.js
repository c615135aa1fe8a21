// A tiny mini-game for the headless player. It asks for every frame through larch_native's frame
// callback and counts them, and uses the engine's timers through larch_native: a one-second timer,
// and a quarter-second interval that stops itself after its fourth tick. It draws nothing, so every
// frame shows the player's cleared screen (transparent black).
var native = larch_native;
var frames = 0;

console.log("hello-frame: game.js runs in runtime mode " + native.mode);
var info = JSON.parse(native.getSystemInfo());
console.log("hello-frame: " + info.orientation + " screen of " + info.physicalScreen.width + "x" +
            info.physicalScreen.height + " points");

function onFrame() {
  frames++;
  native.setOnUpdate(onFrame);
}
native.setOnUpdate(onFrame);

native.addTimer(function () {
  console.log("hello-frame: one second passed at frame " + frames);
}, 1000, false);

var ticks = 0;
var interval = native.addTimer(function () {
  ticks++;
  console.log("hello-frame: tick " + ticks + " at frame " + frames);
  if (ticks === 4) native.removeTimer(interval);
}, 250, true);
