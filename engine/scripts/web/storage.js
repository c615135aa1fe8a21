// localStorage and sessionStorage over the engine's storage functions. As games expect of this
// engine, they have no length, no key() and no access by property name.

function makeStorage(prefix) {
    var names = {
        get: prefix + 'GetItem', set: prefix + 'SetItem', remove: prefix + 'RemoveItem', clear: prefix + 'Clear'
    };
    return {
        getItem: function (key) {
            var value = larch_native[names.get](key);
            return value === undefined ? null : value;
        },
        setItem: function (key, value) { larch_native[names.set](key, value); },
        removeItem: function (key) { larch_native[names.remove](key); },
        clear: function () { larch_native[names.clear](); }
    };
}

exports.install = function (window) {
    window.localStorage = makeStorage('localStorage');
    window.sessionStorage = makeStorage('sessionStorage');
};
