// Placeholder until the recorder's canvas contexts are merged.
exports.install = function () {};
exports.getContext = function () {};
exports.flushBatch = function () {};
