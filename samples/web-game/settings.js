// The game's settings, read by the page's inline script and by main.js.
var settings = {
  title: 'Larch web game',
  // Background and square colours, RGBA from 0 to 1.
  background: [0.1, 0.12, 0.2, 1],
  square: [0.95, 0.55, 0.1, 1]
};
