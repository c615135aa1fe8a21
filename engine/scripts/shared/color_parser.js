// Placeholder until the recorder's colour parser is merged.
exports.install = function () {};
exports.parse = function () {};
