// The name lists of IndexedDB: a database's and a transaction's store names, a store's index names.
var oop = require('shared/oop');

// A DOMStringList: its names in code-unit order, each once, as a browser lists store and index
// names; also read by index, as list[0].
function StringList(list) {
    this.list = [];
    if (list) list.forEach(this.push, this);
    this._index();
}
oop.defineAccessors(StringList.prototype, {
    length: { get: function () { return this.list.length; } }
});
StringList.prototype.item = function (i) {
    return i >= 0 && i < this.list.length ? this.list[i] : '';
};
StringList.prototype.contains = function (name) {
    return this.list.indexOf(String(name)) >= 0;
};
StringList.prototype.push = function (name) {
    name = String(name);
    var at = 0;
    while (at < this.list.length && this.list[at] < name) ++at;
    if (this.list[at] === name) return;
    this.list.splice(at, 0, name);
    this._index();
};
StringList.prototype.remove = function (name) {
    var at = this.list.indexOf(name);
    if (at < 0) return false;
    this.list.splice(at, 1);
    delete this[this.list.length];
    this._index();
    return true;
};
StringList.prototype._index = function () {
    for (var i = 0; i < this.list.length; ++i) {
        Object.defineProperty(this, i, { value: this.list[i], enumerable: true, configurable: true });
    }
};

exports.StringList = StringList;
