// The motion sensors of `wx`: accelerometer and compass start with their first listener; device
// motion and gyroscope start and stop on every call. Readings arrive as global events.
var native = window.larch_native;
var callbacks = require('wa/callbacks');

function intervalCode(interval) {
    if (interval === 'game') return 1;
    if (interval === 'ui') return 2;
    return 3;
}

exports.install = function (wx, context) {
    var events = context.host.events;
    var started = { 1: false, 2: false };

    // One listener at a time: fn replaces every listener of the event.
    function replacing(name, type, sensor) {
        return function (fn) {
            if (typeof fn !== 'function') throw new Error(name + ' should accepts a function instead of ' + typeof fn);
            if (sensor && !started[sensor]) {
                native.startSensor(sensor, 3);
                started[sensor] = true;
            }
            events.off(type);
            events.on(type, fn);
        };
    }
    function removing(type) {
        return function (fn) { events.off(type, fn); };
    }
    function startOnce(name, sensor, fixedCode) {
        return function (opts) {
            if (!started[sensor]) {
                native.startSensor(sensor, fixedCode || intervalCode(opts.interval));
                started[sensor] = true;
            }
            callbacks.successLater(opts, {}, name);
        };
    }
    function stopStarted(name, sensor) {
        return function (opts) {
            if (started[sensor]) {
                native.stopSensor(sensor);
                started[sensor] = false;
            }
            callbacks.successLater(opts, {}, name);
        };
    }
    function startEvery(name, sensor) {
        return function (opts) {
            native.startSensor(sensor, intervalCode(opts.interval));
            callbacks.successLater(opts, {}, name);
        };
    }
    function stopEvery(name, sensor) {
        return function (opts) {
            native.stopSensor(sensor);
            callbacks.successLater(opts, {}, name);
        };
    }

    wx.addGroup('sensors', {
        onAccelerometerChange: replacing('onAccelerometerChange', 'AccelerometerChange', 1),
        offAccelerometerChange: removing('AccelerometerChange'),
        startAccelerometer: startOnce('startAccelerometer', 1),
        stopAccelerometer: stopStarted('stopAccelerometer', 1),
        onCompassChange: replacing('onCompassChange', 'CompassChange', 2),
        offCompassChange: removing('CompassChange'),
        startCompass: startOnce('startCompass', 2, 3),
        stopCompass: stopStarted('stopCompass', 2),
        onDeviceMotionChange: replacing('onDeviceMotionChange', 'DeviceMotionChange'),
        offDeviceMotionChange: removing('DeviceMotionChange'),
        startDeviceMotionListening: startEvery('startDeviceMotionListening', 3),
        stopDeviceMotionListening: stopEvery('stopDeviceMotionListening', 3),
        onGyroscopeChange: replacing('onGyroscopeChange', 'GyroscopeChange'),
        offGyroscopeChange: removing('GyroscopeChange'),
        startGyroscope: startEvery('startGyroscope', 4),
        stopGyroscope: stopEvery('stopGyroscope', 4)
    });
};
