// The small device functions of `wx`: battery, clipboard, network type, screen, vibration and
// memory warnings, over the engine's functions of the same names.
var native = window.larch_native;
var callbacks = require('wa/callbacks');

function batteryOf(json) {
    var info = JSON.parse(json);
    return { isCharging: info.isCharging, level: info.level };
}

exports.install = function (wx, context) {
    var events = context.host.events;
    var watchingNetwork = false;
    wx.addGroup('device', {
        getBatteryInfo: function (opts) {
            native.getBatteryInfo({
                onSuccess: function (json) { callbacks.successLater(opts, batteryOf(json), 'getBatteryInfoSync'); },
                onError: function () { callbacks.failLater(opts, {}, 'getBatteryInfoSync'); }
            }, true);
        },
        getBatteryInfoSync: function () {
            var result = null;
            native.getBatteryInfo({
                onSuccess: function (json) {
                    result = batteryOf(json);
                    result.errMsg = 'getBatteryInfoSync:ok';
                }
            }, false);
            return result;
        },
        setClipboardData: function (opts) {
            if (native.setClipboardData(opts.data || '')) callbacks.successLater(opts, {}, 'setClipboardData');
            else callbacks.failLater(opts, {}, 'setClipboardData');
        },
        getClipboardData: function (opts) {
            callbacks.successLater(opts, { data: native.getClipboardData(), errMsg: 'getClipboardData:ok' });
        },
        onNetworkStatusChange: function (fn) {
            if (!watchingNetwork) {
                watchingNetwork = true;
                native.onNetworkStatusChange({
                    onChange: function (type, connected) {
                        events.emit('networkChange', { isConnected: connected, networkType: type });
                    }
                });
            }
            events.on('networkChange', fn);
        },
        offNetworkStatusChange: function (fn) { events.off('networkChange', fn); },
        getNetworkType: function (opts) {
            callbacks.successLater(opts, { networkType: native.getNetworkType(), errMsg: 'getNetworkType:ok' });
        },
        setKeepScreenOn: function (opts) {
            native.setKeepScreenOn(opts.keepScreenOn);
            callbacks.successLater(opts, {}, 'setKeepScreenOn');
        },
        setScreenBrightness: function (opts) {
            native.setScreenBrightness(opts.value || 0);
            callbacks.successLater(opts, {}, 'setScreenBrightness');
        },
        getScreenBrightness: function (opts) {
            callbacks.successLater(opts, { value: native.getScreenBrightness(), errMsg: 'getScreenBrightness:ok' });
        },
        vibrateShort: function (opts) {
            native.vibrate(15);
            callbacks.successLater(opts, {}, 'vibrateShort');
        },
        vibrateLong: function (opts) {
            native.vibrate(400);
            callbacks.successLater(opts, {}, 'vibrateLong');
        },
        onMemoryWarning: function () {},
        offMemoryWarning: function () {}
    });
};
