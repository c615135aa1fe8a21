// Placeholder until the owner's module is merged.
exports.install = function () {};
