// Audio over the engine's NativeAudio: the source is downloaded through the engine's resource
// requests and the sound plays the local copy; the sound's events reach the audio a frame later.
var events = require('shared/events');
var oop = require('shared/oop');
var DOMException = require('web/dom_exception').DOMException;

var EventTarget = events.EventTarget;
var raiseAsync = events.raiseAsync;

var loaders = new WeakMap();

var soundEvents = {
    onCanplay: 'canplaythrough', onPlay: 'play', onPause: 'pause', onStop: 'stop', onEnd: 'ended',
    onTimeUpdate: 'timeupdate', onError: 'error', onWaiting: 'waiting', onSeeking: 'seeking',
    onSeeked: 'seeked'
};

// The events a browser raises around the sound's own, which loaders wait for: before a ready
// sound's canplaythrough (the metadata ones once per source), and after its play.
var HAVE_NOTHING = 0;
var HAVE_ENOUGH_DATA = 4;
function eventsOf(loader, name) {
    switch (name) {
        // Each with the readyState a browser's has when it comes.
        // A play that waited for the data goes on here, and is "playing" from then.
        case 'onCanplay': {
            var first = loader.readyState === HAVE_NOTHING;
            var steps = first ? [['durationchange', 1], ['loadedmetadata', 1], ['loadeddata', 2]] : [];
            var resumed = loader.waiting ? [['playing', 3]] : [];
            loader.waiting = false;
            return steps.concat([['canplay', 3]], resumed, [['canplaythrough', HAVE_ENOUGH_DATA]]);
        }
        // A play() that waits for the file is a play all the same, as a browser's "play" then "waiting".
        case 'onPlay':
        case 'onWaiting': {
            // A play asked again while it already waits is one wait, as a browser's.
            if (name === 'onWaiting' && loader.waiting) return [];
            var raised = loader.playRaised ? [] : ['play'];
            loader.playRaised = true;
            loader.waiting = name === 'onWaiting';
            return raised.concat(name === 'onPlay' ? ['playing'] : ['waiting']);
        }
        case 'onPause':
        case 'onStop':
        case 'onEnd':
            loader.playRaised = false;
            loader.waiting = false;
            return [soundEvents[name]];
        case 'onError':
            loader.readyState = HAVE_NOTHING;
            loader.waiting = false;
            return ['error'];
        default:
            return [soundEvents[name]];
    }
}

// The audio's private record: its source, the local copy and the engine's sound.
function AudioLoader(audio) {
    this.source = '';
    this.localPath = '';
    this.loadState = 0;  // 0 none, 1 loading, 2 arrived
    this.status = 0;
    this.generation = 0;
    // play() was called before the file arrived: the sound starts once it has it, and until then
    // the audio is not paused.
    this.playWanted = false;
    // What the page can read of the sound (readyState), and whether its "play" was raised since it
    // last stopped.
    this.readyState = HAVE_NOTHING;
    this.playRaised = false;
    // A play waits for the sound's data; and the volume the page set, which a muted sound keeps
    // to read and to come back to (the sound's own is single precision).
    this.waiting = false;
    this.muted = false;
    this.volume = 1;
    // What the sound forgets and a browser's element keeps: the position a pause left (null while
    // playing or never paused), the duration of the loaded file, whether it played to its end, the
    // failure (a MediaError), and the promises of plays not yet playing.
    this.heldTime = null;
    this.duration = NaN;
    this.ended = false;
    this.error = null;
    this.plays = [];
    // The element's attributes, by lower-case name in the order given: its settings (src, loop,
    // autoplay, preload, muted) read them, and a clone takes them.
    this.attributes = new Map();
    this.audio = audio;
    this.sound = new larch_native.NativeAudio();
    var callbacks = {};
    var sound = this.sound;
    var loader = this;
    Object.keys(soundEvents).forEach(function (name) {
        callbacks[name] = function () {
            // From here the sound itself plays when it was asked to (or cannot).
            if (name === 'onCanplay' || name === 'onError') loader.playWanted = false;
            // As in a browser, a sound set to loop starts again without ending.
            if (name === 'onEnd' && sound.loop) return;
            noteSoundEvent(loader, name);
            var raised = eventsOf(loader, name);
            raised.forEach(function (type) {
                if (typeof type === 'string') {
                    raiseAsync(audio, type);
                    return;
                }
                window.setTimeout(function () {
                    loader.readyState = type[1];
                    events.raise(audio, type[0]);
                }, 0);
            });
            // The plays' promises settle after the events that answer them, as a browser's.
            if (name === 'onError') window.setTimeout(function () { settlePlays(loader, notSupported()); }, 0);
            else if (raised.some(function (type) { return type === 'playing' || type[0] === 'playing'; }))
                window.setTimeout(function () { settlePlays(loader, null); }, 0);
        };
    });
    this.sound.setCallbackObject(callbacks);
}

// A browser's MediaError for a source it cannot play, fetched or decoded.
var MEDIA_ERR_SRC_NOT_SUPPORTED = 4;
function MediaError(code) {
    this.code = code;
    this.message = '';
}
MediaError.MEDIA_ERR_ABORTED = MediaError.prototype.MEDIA_ERR_ABORTED = 1;
MediaError.MEDIA_ERR_NETWORK = MediaError.prototype.MEDIA_ERR_NETWORK = 2;
MediaError.MEDIA_ERR_DECODE = MediaError.prototype.MEDIA_ERR_DECODE = 3;
MediaError.MEDIA_ERR_SRC_NOT_SUPPORTED = MediaError.prototype.MEDIA_ERR_SRC_NOT_SUPPORTED = 4;

function notSupported() {
    return new DOMException('The element has no supported sources.', 'NotSupportedError');
}

// Resolves (failure null) or rejects every play still waiting for an answer.
function settlePlays(loader, failure) {
    var plays = loader.plays;
    loader.plays = [];
    plays.forEach(function (play) {
        if (failure) play.reject(failure);
        else play.resolve();
    });
}

// What the element keeps of the sound's events.
function noteSoundEvent(loader, name) {
    if (name === 'onCanplay') {
        loader.error = null;
        var duration = loader.sound.duration;
        if (duration > 0) loader.duration = duration;
    } else if (name === 'onEnd') {
        loader.ended = true;
        loader.heldTime = isNaN(loader.duration) ? 0 : loader.duration;
    } else if (name === 'onError') {
        loader.error = new MediaError(MEDIA_ERR_SRC_NOT_SUPPORTED);
        loader.duration = NaN;
    }
}

function logFailure(url, code) {
    console.error('Downloading ' + url + ' FAILED. errorCode: ' + code);
}

AudioLoader.prototype.load = function (source) {
    this.source = source;
    this.localPath = source;
    if (this.loadState !== 0) return;
    this.loadState = 1;
    this.readyState = HAVE_NOTHING;
    this.heldTime = null;
    this.duration = NaN;
    this.ended = false;
    this.error = null;
    var loader = this;
    var generation = ++this.generation;
    // A source replaced before its turn came has no loadstart of its own, as in a browser.
    window.setTimeout(function () {
        if (generation === loader.generation) events.raise(loader.audio, 'loadstart');
    }, 0);
    larch_native.loadResource(source, {
        onHeader: function (text, code) { if (generation === loader.generation) loader.status = code; },
        onSuccess: function (url, path) {
            // A source replaced while it downloaded is not loaded over its successor.
            if (generation !== loader.generation) return;
            if (loader.status !== 200) {
                loader.loadState = 0;
                loader.playWanted = false;
                logFailure(url, loader.status);
                loader.sound.onLoadError();
                return;
            }
            loader.loadState = 2;
            loader.localPath = path;
            // The sound may be ready within load(), which ends the wish: it is read first.
            var wanted = loader.playWanted;
            loader.sound.load(path);
            if (wanted) loader.sound.play();
        },
        onError: function (json) {
            if (generation !== loader.generation) return;
            loader.loadState = 0;
            loader.playWanted = false;
            var info;
            try {
                info = JSON.parse(json) || {};
            } catch (e) {
                info = {};
            }
            logFailure(info.url, info.code);
            loader.sound.onLoadError();
        }
    });
};

// As a browser's Audio(src): the element asks to preload its whole file.
function Audio(src) {
    var loader = new AudioLoader(this);
    EventTarget.call(this, loader);
    loaders.set(this, loader);
    loader.attributes.set('preload', 'auto');
    if (src) {
        loader.attributes.set('src', String(src));
        loader.load(String(src));
    }
}
oop.inherit(Audio, EventTarget);
events.defineHandlers(Audio.prototype, events.MEDIA_EVENTS);

// A boolean setting: whether its attribute is there.
function flagAttribute(name, changed) {
    return {
        get: function () { return loaders.get(this).attributes.has(name); },
        set: function (value) {
            var attributes = loaders.get(this).attributes;
            if (!value) attributes.delete(name);
            else if (!attributes.has(name)) attributes.set(name, '');
            if (changed) changed(this);
        }
    };
}

function loopChanged(audio) {
    var loader = loaders.get(audio);
    loader.sound.loop = loader.attributes.has('loop');
}

// The preload keywords, and what a browser reads for a missing or unknown one and for "".
var PRELOAD_VALUES = { none: 'none', metadata: 'metadata', auto: 'auto', '': 'auto' };

oop.defineAccessors(Audio.prototype, {
    src: {
        get: function () {
            var loader = loaders.get(this);
            return loader.attributes.has('src') ? loader.source : '';
        },
        // As a browser's: a new source stops the sound and loads in its place. Writing the source
        // it has again changes nothing, as games of this engine do that while it plays.
        set: function (value) {
            var loader = loaders.get(this);
            if (!value) return;
            loader.attributes.set('src', String(value));
            if (String(value) === loader.source) return;
            if (loader.source) {
                settlePlays(loader, new DOMException('The play() request was interrupted by a new load request.',
                                                     'AbortError'));
                loader.sound.pause();
                loader.loadState = 0;
                loader.status = 0;
                loader.playWanted = false;
            }
            loader.load(String(value));
        }
    },
    // NaN until the file's length is known, as a browser's.
    duration: { get: function () { return loaders.get(this).duration; } },
    // Paused or ended, where it stopped (the sound itself reads 0 then).
    currentTime: {
        get: function () {
            var loader = loaders.get(this);
            return loader.heldTime !== null ? loader.heldTime : loader.sound.currentTime;
        },
        set: function (value) {
            var loader = loaders.get(this);
            loader.sound.currentTime = value;
            loader.ended = false;
            if (loader.heldTime !== null) loader.heldTime = Number(value) || 0;
        }
    },
    ended: { get: function () { return loaders.get(this).ended; } },
    error: { get: function () { return loaders.get(this).error; } },
    // As a browser's: a volume that is not finite or outside 0..1 throws and the old one stays.
    volume: {
        get: function () { return loaders.get(this).volume; },
        set: function (value) {
            var loader = loaders.get(this);
            var number = Number(value);
            var failed = "Failed to set the 'volume' property on 'HTMLMediaElement': ";
            if (!isFinite(number)) throw new TypeError(failed + 'The provided double value is non-finite.');
            if (number < 0 || number > 1) {
                throw new DOMException(failed + 'The volume provided (' + number + ') is outside the range [0, 1].',
                                       'IndexSizeError');
            }
            if (number === loader.volume) return;
            loader.volume = number;
            if (!loader.muted) loader.sound.volume = number;
            raiseAsync(this, 'volumechange');
        }
    },
    muted: {
        get: function () { return loaders.get(this).muted; },
        set: function (value) {
            var loader = loaders.get(this);
            var muted = !!value;
            if (muted === loader.muted) return;
            loader.sound.volume = muted ? 0 : loader.volume;
            loader.muted = muted;
            raiseAsync(this, 'volumechange');
        }
    },
    readyState: { get: function () { return loaders.get(this).readyState; } },
    // As a browser's audio element: music set to loop plays again from the start, and pages read
    // whether it is paused.
    loop: flagAttribute('loop', loopChanged),
    autoplay: flagAttribute('autoplay'),
    // The muted attribute is the default, not the sound's state.
    defaultMuted: flagAttribute('muted'),
    preload: {
        get: function () {
            var text = loaders.get(this).attributes.get('preload');
            var value = text === undefined ? undefined : PRELOAD_VALUES[text.toLowerCase()];
            return value || 'metadata';
        },
        set: function (value) { loaders.get(this).attributes.set('preload', String(value)); }
    },
    tagName: { get: function () { return 'AUDIO'; } },
    paused: {
        get: function () {
            var loader = loaders.get(this);
            return !loader.playWanted && loader.sound.paused;
        }
    }
});

// As a browser's play(): a promise, kept once the sound plays, refused for a source that cannot
// play. Called while the file is still on its way, it is not paused from then on and plays once it
// can.
Audio.prototype.play = function () {
    var loader = loaders.get(this);
    var Promise = window.Promise;
    if (loader.error) return Promise.reject(notSupported());
    if (loader.ended) {
        loader.ended = false;
        loader.heldTime = null;
    }
    var playing = !loader.sound.paused && !loader.waiting && !loader.playWanted;
    if (loader.loadState === 1) loader.playWanted = true;
    loader.heldTime = null;
    loader.sound.play();
    if (playing) return Promise.resolve();
    return new Promise(function (resolve, reject) { loader.plays.push({ resolve: resolve, reject: reject }); });
};
Audio.prototype.pause = function () {
    var loader = loaders.get(this);
    if (loader.heldTime === null) loader.heldTime = loader.sound.currentTime;
    settlePlays(loader, new DOMException('The play() request was interrupted by a call to pause().', 'AbortError'));
    loader.playWanted = false;
    // A play still waiting for its file is paused here; the sound raises "pause" only when it played.
    var waiting = loader.playRaised && loader.sound.paused;
    loader.waiting = false;
    loader.sound.pause();
    if (waiting && loader.playRaised) {
        loader.playRaised = false;
        raiseAsync(this, 'pause');
    }
};
Audio.prototype.load = function () {};

// The attributes, as a browser's element has them; each setting reads its own.
Audio.prototype.getAttribute = function (name) {
    var text = loaders.get(this).attributes.get(String(name).toLowerCase());
    return text === undefined ? null : text;
};
Audio.prototype.hasAttribute = function (name) {
    return loaders.get(this).attributes.has(String(name).toLowerCase());
};
Audio.prototype.setAttribute = function (name, value) {
    var key = String(name).toLowerCase(), text = String(value);
    if (key === 'src') this.src = text;
    loaders.get(this).attributes.set(key, text);
    if (key === 'loop') loopChanged(this);
};
// Without its src attribute the audio reads no source; the sound it has goes on, as a browser's.
Audio.prototype.removeAttribute = function (name) {
    loaders.get(this).attributes.delete(String(name).toLowerCase());
    loopChanged(this);
};

Audio.prototype.cloneNode = function () {
    var from = loaders.get(this);
    var copy = new Audio();
    var to = loaders.get(copy);
    // As a browser's: the element's attributes go with it (loop, autoplay, preload, the source),
    // not its state (volume, muted).
    to.attributes = new Map(from.attributes);
    loopChanged(copy);
    if (from.loadState === 2) to.loadState = 2;
    if (!from.source) return copy;
    if (to.loadState === 2) raiseAsync(copy, 'loadstart');
    to.load(from.source);
    to.sound.load(from.loadState === 2 ? from.localPath : from.source);
    return copy;
};

exports.Audio = Audio;
exports.install = function (window) {
    window.Audio = Audio;
};
