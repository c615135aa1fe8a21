// The `wx` object: service modules add their member groups while the adapter starts; the start
// step removes the host-only members and makes every function member read-only.

var members = {};
var wx = {};

exports.wx = wx;

// Adds the functions of a group (name -> function) to wx.
exports.addGroup = function (name, group) {
    for (var key in group) {
        members[key] = name;
        wx[key] = group[key];
    }
};

// customPromise, onCustomEvent and offCustomEvent serve plugin scripts only.
exports.finalize = function () {
    delete wx.customPromise;
    delete wx.onCustomEvent;
    delete wx.offCustomEvent;
    Object.keys(wx).forEach(function (name) {
        var fn = wx[name];
        if (typeof fn !== 'function') return;
        Object.defineProperty(wx, name, {
            configurable: false,
            enumerable: true,
            get: function () { return fn; },
            set: function () { console.error('try to set readonly', name); }
        });
    });
};
