// System information of `wx` and the rectangle of the host's menu button, answered by the adapter.
var native = window.larch_native;
var callbacks = require('wa/callbacks');

function getSystemInfoSync() {
    var system = JSON.parse(native.getSystemInfo());
    var ratio = native.getDevicePixelRatio();
    var width = native.getWindowInnerWidth();
    var height = native.getWindowInnerHeight();
    var version = native.getOption('app.verName');
    return {
        statusBarHeight: 0,
        language: system.language,
        version: version === undefined ? null : version,
        fontSizeSetting: '',
        SDKVersion: '2.6.2',
        benchmarkLevel: 100,
        battery: 100,
        wifiSignal: 0,
        brand: system.brand,
        model: system.model,
        pixelRatio: ratio,
        devicePixelRatio: ratio,
        screenWidth: width,
        screenHeight: height,
        windowWidth: width,
        windowHeight: height,
        system: system.system,
        platform: system.platform
    };
}

function getMenuButtonBoundingClientRect() {
    var info = getSystemInfoSync();
    var width = info.screenWidth / 5;
    var height = width / 2.5;
    var margin = height / 2;
    return { width: width, height: height, top: margin, right: margin,
        bottom: info.screenHeight - margin - height, left: info.screenWidth - margin - width };
}

exports.getSystemInfoSync = getSystemInfoSync;

exports.install = function (wx) {
    wx.addGroup('system information', {
        getSystemInfoSync: getSystemInfoSync,
        getSystemInfo: function (opts) {
            var info = getSystemInfoSync();
            info.errMsg = 'getSystemInfo:ok';
            callbacks.success(opts, info);
        },
        getMenuButtonBoundingClientRect: getMenuButtonBoundingClientRect
    });
};
