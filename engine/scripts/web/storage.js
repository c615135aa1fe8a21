// localStorage and sessionStorage over the engine's storage functions. As games expect of this
// engine, they have no length, no key() and no access by property name.

var DOMException = require('web/dom_exception').DOMException;

function makeStorage(window, prefix) {
    var names = {
        get: prefix + 'GetItem', set: prefix + 'SetItem', remove: prefix + 'RemoveItem', clear: prefix + 'Clear'
    };
    return {
        getItem: function (key) {
            var value = larch_native[names.get](key);
            return value === undefined ? null : value;
        },
        // As in a browser: a value that is not stored (over the quota, or the disk refused it)
        // throws, and what was stored before stays.
        setItem: function (key, value) {
            if (larch_native[names.set](key, value) === false) {
                throw new window.DOMException("Failed to execute 'setItem' on 'Storage': Setting the value of '" +
                                              key + "' exceeded the quota.", 'QuotaExceededError');
            }
        },
        removeItem: function (key) { larch_native[names.remove](key); },
        clear: function () { larch_native[names.clear](); }
    };
}

exports.install = function (window) {
    if (typeof window.DOMException !== 'function') window.DOMException = DOMException;
    window.localStorage = makeStorage(window, 'localStorage');
    window.sessionStorage = makeStorage(window, 'sessionStorage');
};
