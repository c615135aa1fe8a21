// The main package's colours: a dark green screen and a pale quad.
module.exports = { clear: [0.05, 0.30, 0.20, 1], quad: [0.90, 0.92, 0.85, 1] };
