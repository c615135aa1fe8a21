// Class helpers shared by the adapters: prototype inheritance and enumerable accessors.

// Child's prototype inherits Parent's; returns Child.
exports.inherit = function (Child, Parent) {
    Child.prototype = Object.create(Parent.prototype, {
        constructor: { value: Child, writable: true, configurable: true }
    });
    return Child;
};

// table: { name: { get: fn, set: fn } }; either half may be missing.
exports.defineAccessors = function (proto, table) {
    for (var name in table) {
        var entry = table[name];
        Object.defineProperty(proto, name, {
            get: entry.get, set: entry.set, enumerable: true, configurable: true
        });
    }
};
