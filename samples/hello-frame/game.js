// A tiny mini-game for the headless player: it greets on the console when it starts. It draws
// nothing itself, so every frame shows the player's cleared screen (transparent black).
console.log("hello-frame: game.js runs in runtime mode " + larch_native.mode);
