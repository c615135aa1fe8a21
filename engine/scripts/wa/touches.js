// Touch events of `wx` from the engine's touch stream: the batch's changed touches and every
// active touch, emitted as global events.
var native = window.larch_native;

var types = ['touchStart', 'touchEnd', 'touchMove', 'touchCancel'];

function touchOf(id, x, y) {
    return { identifier: id, clientX: x, clientY: y, pageX: x, pageY: y };
}

function copyOf(touch) {
    return touchOf(touch.identifier, touch.clientX, touch.clientY);
}

exports.install = function (wx, context) {
    var events = context.host.events;
    var startTime = Date.now();
    var activeCount = 0;
    var active = {};
    var previous = native.onTouch;

    native.onTouch = function (type, ids, xs, ys) {
        if (typeof previous === 'function' && previous.apply(this, arguments)) return;
        if (type < 0 || type > 3) return;
        var changed = [];
        for (var i = 0; i < ids.length; ++i) {
            var touch = touchOf(ids[i], xs[i], ys[i]);
            changed.push(touch);
            if (type === 0) {
                ++activeCount;
                active[touch.identifier] = copyOf(touch);
            } else if (type === 2) {
                active[touch.identifier] = copyOf(touch);
            } else {
                --activeCount;
                delete active[touch.identifier];
            }
        }
        var touches = [];
        if (activeCount === 0) {
            active = {};
        } else {
            Object.keys(active).map(Number).sort(function (a, b) { return a - b; }).forEach(function (id) {
                touches.push(copyOf(active[id]));
            });
        }
        events.emit(types[type], { type: types[type], touches: touches, changedTouches: changed,
            timeStamp: Date.now() - startTime });
    };

    var members = {};
    types.forEach(function (type) {
        var name = type.charAt(0).toUpperCase() + type.substring(1);
        members['on' + name] = function (fn) { events.on(type, fn); };
        members['off' + name] = function (fn) { events.off(type, fn); };
    });
    wx.addGroup('touches', members);
};
