// Placeholder until the services module lands: adds no members.
exports.install = function (wx, context) {};
