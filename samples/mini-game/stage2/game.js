// The subpackage's entry: a second palette for the quad, loaded on demand.
module.exports = { clear: [0.12, 0.10, 0.20, 1], quad: [0.95, 0.75, 0.20, 1] };
