// The on-screen keyboard of `wx` over the engine's text input: show requests wait for the next
// height report; those closed by hideKeyboard before their report are answered by it in order.
var native = window.larch_native;
var callbacks = require('wa/callbacks');

exports.install = function (wx, context) {
    var events = context.host.events;
    var height = 0;
    var waiting = [];
    var closed = [];
    var textInput = native.textInput;

    textInput.wxnotify = function (code, value) {
        if (code === 1) {
            var answered = closed.length > 0 ? closed.shift() : waiting.splice(0, waiting.length);
            height = value;
            answered.forEach(function (opts) {
                if (value > 0) callbacks.successLater(opts, { height: value }, 'showKeyboard');
                else callbacks.failLater(opts, { height: value }, 'showKeyboard');
            });
        } else if (code === 2) {
            events.emit('keyboardInput', { value: value });
        } else if (code === 3) {
            events.emit('keyboardConfirm', { value: value, inputId: 0 });
        } else if (code === 4) {
            height = 0;
            events.emit('keyboardComplete', { value: value });
        }
    };

    function globalEvent(type) {
        return [function (fn) { events.on(type, fn); }, function (fn) { events.off(type, fn); }];
    }
    var confirm = globalEvent('keyboardConfirm'), input = globalEvent('keyboardInput'),
        complete = globalEvent('keyboardComplete');

    wx.addGroup('keyboard', {
        showKeyboard: function (opts) {
            if (height > 0 && waiting.length === 0 && closed.length === 0) {
                callbacks.successLater(opts, { height: height }, 'showKeyboard');
                return;
            }
            waiting.push(opts);
            if (waiting.length === 1) textInput.show(3, -1, JSON.stringify(opts));
        },
        hideKeyboard: function (opts) {
            if (waiting.length > 0) closed.push(waiting.splice(0, waiting.length));
            textInput.hide();
            height = 0;
            callbacks.successLater(opts, {}, 'hideKeyboard');
        },
        updateKeyboard: function (opts) {
            textInput.setText(opts.value, 0);
            callbacks.successLater(opts, {}, 'updateKeyboard');
        },
        onKeyboardConfirm: confirm[0],
        offKeyboardConfirm: confirm[1],
        onKeyboardInput: input[0],
        offKeyboardInput: input[1],
        onKeyboardComplete: complete[0],
        offKeyboardComplete: complete[1]
    });
};
