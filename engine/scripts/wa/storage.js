// Key-value storage of `wx` over the engine's localStorage functions: values kept as JSON texts.
var native = window.larch_native;
var callbacks = require('wa/callbacks');

function setStorageSync(key, data) {
    native.localStorageSetItem(key, JSON.stringify(data === undefined ? '' : data));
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
            setStorageSync(opts.key, opts.data);
            callbacks.successLater(opts, { errMsg: 'setStorage:ok' });
        },
        removeStorageSync: function (key) { native.localStorageRemoveItem(key); },
        removeStorage: function (opts) {
            if (!hasTextKey(opts)) return callbacks.fail(opts, { errMsg: 'removeStorage:fail' });
            native.localStorageRemoveItem(opts.key);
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
            native.localStorageClear();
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
