// Key-value storage of `wx` over the engine's localStorage functions: values kept as JSON texts.
var native = window.larch_native;
var callbacks = require('wa/callbacks');

// False when the value is not stored: over the storage limit, or the disk refused the write; what
// was stored under the key before then stays.
function store(key, data) {
    return native.localStorageSetItem(key, JSON.stringify(data === undefined ? '' : data)) !== false;
}

var notStored = 'setStorage:fail exceed storage limit or the write failed';

function setStorageSync(key, data) {
    if (!store(key, data)) throw new Error(notStored);
}

// The stored text parsed: '' when the key is absent; a parse error is thrown.
function readParsed(key) {
    var text = native.localStorageGetItem(key);
    if (text === null || text === undefined) return { found: false, value: '' };
    return { found: true, value: JSON.parse(text) };
}

function getStorageSync(key) {
    try {
        return readParsed(key).value;
    } catch (e) {
        console.error(e.stack);
        return undefined;
    }
}

function keyList() {
    var text = native.localStorageGetItemKeyList();
    return text ? JSON.parse(text) : null;
}

function hasTextKey(opts) {
    return opts !== null && typeof opts === 'object' && typeof opts.key === 'string';
}

exports.install = function (wx) {
    wx.addGroup('storage', {
        setStorageSync: setStorageSync,
        setStorage: function (opts) {
            if (!hasTextKey(opts)) return callbacks.fail(opts, { errMsg: 'setStorage:fail' });
            if (!store(opts.key, opts.data)) return callbacks.failLater(opts, { errMsg: notStored });
            callbacks.successLater(opts, { errMsg: 'setStorage:ok' });
        },
        removeStorageSync: function (key) { native.localStorageRemoveItem(key); },
        removeStorage: function (opts) {
            if (!hasTextKey(opts)) return callbacks.fail(opts, { errMsg: 'removeStorage:fail' });
            if (native.localStorageRemoveItem(opts.key) === false) {
                return callbacks.failLater(opts, { errMsg: 'removeStorage:fail the write failed' });
            }
            callbacks.successLater(opts, { errMsg: 'removeStorage:ok' });
        },
        getStorageSync: getStorageSync,
        getStorage: function (opts) {
            if (!hasTextKey(opts)) return callbacks.fail(opts, { errMsg: 'getStorage:fail' });
            var read;
            try {
                read = readParsed(opts.key);
            } catch (e) {
                return callbacks.fail(opts, { errMsg: 'getStorage:fail ' + e });
            }
            if (!read.found) return callbacks.failLater(opts, { errMsg: 'getStorage:fail data not found' });
            callbacks.successLater(opts, { errMsg: 'getStorage:ok', data: read.value });
        },
        clearStorageSync: function () { native.localStorageClear(); },
        clearStorage: function (opts) {
            if (native.localStorageClear() === false) {
                return callbacks.failLater(opts, { errMsg: 'clearStorage:fail the write failed' });
            }
            callbacks.successLater(opts, { errMsg: 'clearStorage:ok' });
        },
        getStorageInfoSync: function () {
            try {
                return keyList();
            } catch (e) {
                console.error(e.stack);
                return undefined;
            }
        },
        getStorageInfo: function (opts) {
            if (!opts) return;
            var list;
            try {
                list = keyList();
            } catch (e) {
                return callbacks.fail(opts, { errMsg: 'getStorageInfo:fail' + e });
            }
            if (!list) return callbacks.failLater(opts, { errMsg: 'getStorageInfo:fail data not found' });
            callbacks.successLater(opts, list);
        }
    });
};
