// Audio contexts of wx.createInnerAudioContext over the engine's NativeAudio: the source is made
// a local file first, the native callbacks come back as events on a later frame.
var native = window.larch_native;

var nativeEvents = {
    onCanplay: 'canplay', onPlay: 'play', onPause: 'pause', onStop: 'stop', onEnd: 'end',
    onTimeUpdate: 'timeupdate', onWaiting: 'waiting', onSeeking: 'seeking', onSeeked: 'seeked'
};

function InnerAudioContext(host) {
    var self = this;
    var events = new host.EventEmitter();
    // An event of a source the game has since replaced is dropped, whether it was queued before the
    // change or raised by the old clip while the new source is still being fetched.
    var later = function (type, detail) {
        var source = self._loaded;
        native.addTimer(function () { if (source === self._source) events.emit(type, detail); }, 0, false);
    };
    var receiver = {};
    Object.keys(nativeEvents).forEach(function (method) {
        receiver[method] = function () { later(nativeEvents[method]); };
    });
    receiver.onError = function () { later('error_', { errMsg: '未知错误', errCode: -1 }); };
    this._source = 0;
    this._loaded = 0;
    this._events = events;
    this._src = '';
    this._fetch = null;
    this._playWanted = false;
    this._audio = new native.NativeAudio();
    this._audio.setCallbackObject(receiver);
}

// A newer source makes the pending fetch invalid: only the last one set is loaded.
function fetchSource(context, src) {
    if (context._fetch) context._fetch.valid = false;
    var fetch = { valid: true, pending: true, source: context._source };
    context._fetch = fetch;
    context._playWanted = false;
    native.fs.loadFileWithSrc(src, {
        onSuccess: function (path) {
            if (!fetch.valid || !context._audio) return;
            fetch.pending = false;
            context._loaded = fetch.source;
            // A load starts the sound afresh: a play asked for while the file was fetched is asked again.
            var wanted = context._playWanted;
            context._playWanted = false;
            context._audio.load(path);
            if (wanted) context._audio.play();
        },
        onError: function () {
            if (!fetch.valid) return;
            fetch.pending = false;
            context._playWanted = false;
            native.addTimer(function () {
                if (!fetch.valid || !context._audio) return;
                context._loaded = fetch.source;
                context._audio.onLoadError();
            }, 0, false);
        }
    }, true);
}

Object.defineProperties(InnerAudioContext.prototype, {
    src: {
        get: function () { return this._src; },
        set: function (value) {
            this._src = value;
            this._source++;
            fetchSource(this, value);
        }
    },
    paused: { get: function () { return this._audio ? this._audio.paused : false; } },
    obeyMuteSwitch: { get: function () { return false; }, set: function () {} }
});
['autoplay', 'loop', 'volume'].forEach(function (name) {
    Object.defineProperty(InnerAudioContext.prototype, name, {
        get: function () { return this._audio[name]; },
        set: function (value) { this._audio[name] = value; }
    });
});
['duration', 'currentTime', 'buffered'].forEach(function (name) {
    Object.defineProperty(InnerAudioContext.prototype, name, { get: function () { return this._audio[name]; } });
});
InnerAudioContext.prototype.play = function () {
    // The native object still holds the source before this one: the play waits for the new load.
    if (this._fetch && this._fetch.pending) this._playWanted = true;
    else this._audio.play();
};
['pause', 'stop'].forEach(function (name) {
    InnerAudioContext.prototype[name] = function () {
        this._playWanted = false;
        this._audio[name]();
    };
});
InnerAudioContext.prototype.seek = function (seconds) { this._audio.currentTime = seconds; };
InnerAudioContext.prototype.destroy = function () {
    this._audio.destroy();
    this._audio = null;
};

var listenerEvents = {
    Canplay: 'canplay', Play: 'play', Pause: 'pause', Stop: 'stop', Ended: 'end', Error: 'error_',
    Waiting: 'waiting', Seeking: 'seeking', Seeked: 'seeked'
};
Object.keys(listenerEvents).forEach(function (name) {
    InnerAudioContext.prototype['on' + name] = function (fn) { this._events.on(listenerEvents[name], fn); };
    InnerAudioContext.prototype['off' + name] = function (fn) { this._events.off(listenerEvents[name], fn); };
});
InnerAudioContext.prototype.onTimeUpdate = function (fn) {
    this._audio.onSetTimeCallback(true);
    this._events.on('timeupdate', fn);
};
InnerAudioContext.prototype.offTimeUpdate = function (fn) {
    this._audio.onSetTimeCallback(false);
    this._events.off('timeupdate', fn);
};

exports.InnerAudioContext = InnerAudioContext;

exports.install = function (wx, context) {
    wx.addGroup('audio', {
        createInnerAudioContext: function () { return new InnerAudioContext(context.host); }
    });
};
