// The rows the engine's IndexedDB stores a value in: the value kept whole beside a key given or
// generated for it, or member by member under its own key with its whole text beside them.
var clone = require('web/indexeddb_clone');
var keys = require('web/indexeddb_keys');

// A value put with a key of its own (or a generated one where the store has no key path) is kept
// whole, as its text in this column beside the key; other values are kept member by member.
var WHOLE_VALUE = '$value';
// A value under its own key is kept member by member, for its key and indexes, and whole in this
// column, so that what the members cannot hold (objects, arrays, true, null, -0) comes back. Rows
// written without it are read from their members.
var INLINE_VALUE = '$clone';

// The value a stored row stands for: the value kept whole, or the row's members without the
// columns that other rows added (null: a member no value put here had).
function valueOfRow(row) {
    if (row === null || typeof row !== 'object') return row;
    if (typeof row[WHOLE_VALUE] === 'string') return clone.valueOfText(row[WHOLE_VALUE]);
    if (typeof row[INLINE_VALUE] === 'string') return clone.valueOfText(row[INLINE_VALUE]);
    var value = {};
    for (var name in row) {
        if (name !== WHOLE_VALUE && name !== INLINE_VALUE && row[name] !== null) value[name] = row[name];
    }
    return value;
}

// The row of a value under its own key: its own members (those the native cannot hold are left
// out), the whole value's text, and the keys that dotted key paths of the store and its indexes
// name, each in a column named by its path.
function inlineRow(store, value, text) {
    var row = {};
    for (var name in value) {
        if (Object.prototype.hasOwnProperty.call(value, name) && name !== WHOLE_VALUE && name !== INLINE_VALUE) {
            row[name] = value[name];
        }
    }
    var paths = [store.keyPath];
    for (var index in store.indexes) paths.push(store.indexes[index].keyPath);
    paths.forEach(function (path) {
        if (typeof path !== 'string' || path.indexOf('.') < 0) return;
        var key = keys.valueAtKeyPath(value, path);
        if (keys.isKey(key)) row[path] = key;
        else delete row[path];
    });
    row[INLINE_VALUE] = text;
    return row;
}

// Beside a value kept whole, the keys its store's indexes find it by, each in the column named by
// the index's key path, as the members of a value under its own key are.
function withIndexKeys(store, row, wholeText) {
    var value = null;
    for (var name in store.indexes) {
        var path = store.indexes[name].keyPath;
        if (typeof path !== 'string' || path === store.keyPath || path === WHOLE_VALUE || path === INLINE_VALUE) continue;
        if (value === null) value = clone.valueOfText(wholeText);
        if (value === null || typeof value !== 'object') break;
        var key = keys.valueAtKeyPath(value, path);
        if (keys.isKey(key)) row[path] = key;
    }
    return row;
}

// The row a write stores and the key it answers, worked out when the request runs (a generated
// key follows the writes before it) from the value as it was cloned at the call: the value kept
// whole under a key given beside it; a generated key, put into the value's key-path member or
// beside the value kept whole; else the value's own members. No key at all: null.
function rowToWrite(store, wholeText, key) {
    var keyPath = store.keyPath;
    var row = {};
    if (key !== undefined) {
        if (!keys.isKey(key)) return null;
        row[keyPath] = key;
        row[WHOLE_VALUE] = wholeText;
        return { row: withIndexKeys(store, row, wholeText), key: key };
    }
    var value = clone.valueOfText(wholeText);
    var isObject = value !== null && typeof value === 'object';
    var own = isObject ? keys.valueAtKeyPath(value, keyPath) : undefined;
    if (keys.isKey(own)) return { row: inlineRow(store, value, wholeText), key: own };
    var generator = store.autoIncrement ? store.nativeDb.store_keyGenerator(store.name) : 0;
    if (!generator) return null;
    key = store.nativeDb.store_nextKey(store.name);
    if (generator === 2 || !isObject) {
        row[keyPath] = key;
        row[WHOLE_VALUE] = wholeText;
        return { row: withIndexKeys(store, row, wholeText), key: key };
    }
    if (!keys.putAtKeyPath(value, keyPath, key)) return null;
    return { row: inlineRow(store, value, clone.textOfValue(value)), key: key };
}

exports.WHOLE_VALUE = WHOLE_VALUE;
exports.valueOfRow = valueOfRow;
exports.rowToWrite = rowToWrite;
