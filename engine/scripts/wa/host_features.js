// The members of `wx` served by the host application: one-shot host requests, and host objects
// (update manager, buttons, banner, rewarded video and interstitial ads) with their messages.
var native = window.larch_native;
var callbacks = require('wa/callbacks');

var requestTypes = {
    navigateToMiniProgram: 'NavigateToMiniProgram@', getUserInfo: 'GetUserInfo@', login: 'Login@',
    checkSession: 'CheckSession@', authorize: 'Authorize@', checkIsUserAdvisedToRest: 'CheckIsUserAdvisedToRest@',
    openSetting: 'OpenSetting@', getSetting: 'GetSetting@',
    openCustomerServiceConversation: 'OpenCustomerServiceConversation@', getWeRunData: 'GetRunData@',
    openCard: 'OpenCard@', addCard: 'AddCard@', showToast: 'ShowToast@', hideToast: 'HideToast@',
    showModal: 'ShowModal@', showLoading: 'ShowLoading@', hideLoading: 'HideLoading@',
    showActionSheet: 'ShowActionSheet@', setMenuStyle: 'SetMenuStyle@', getShareInfo: 'GetShareInfo@',
    showShareMenu: 'ShowShareMenu@', hideShareMenu: 'HideShareMenu@', updateShareMenu: 'UpdateShareMenu@',
    shareAppMessage: 'ShareAppMessage@', requestMidasPayment: 'RequestPayment@', getLocation: 'GetLocation@'
};

// Methods on a prototype that assignment does not replace.
function readOnlyMethods(proto, methods) {
    Object.keys(methods).forEach(function (name) {
        var method = methods[name];
        Object.defineProperty(proto, name, {
            get: function () { return method; },
            set: function () { console.error('try to set readonly'); }
        });
    });
}

// Accessors of a style object: a different value while not destroyed is kept and sent.
function styleAccessors(style, values, owner, names) {
    names.forEach(function (name) {
        Object.defineProperty(style, name, {
            enumerable: true,
            get: function () { return values[name]; },
            set: function (value) {
                if (value === values[name] || !owner._proxy) return;
                values[name] = value;
                owner._proxy.send('style', { prop: name, value: value });
            }
        });
    });
}

// Listener pairs on a host object's events: on<Name>/off<Name> for each host command.
function listenerPairs(pairs) {
    var methods = {};
    Object.keys(pairs).forEach(function (name) {
        var type = pairs[name];
        methods['on' + name] = function (fn) { this._events.on(type, fn); };
        methods['off' + name] = function (fn) { this._events.off(type, fn); };
    });
    return methods;
}

function rejected(reason) {
    return arguments.length ? Promise.reject(reason) : Promise.reject();
}

// A promise with its settle functions.
function pending() {
    var entry = {};
    entry.promise = new Promise(function (resolve, reject) {
        entry.resolve = resolve;
        entry.reject = reject;
    });
    return entry;
}

function UpdateManager(host) {
    this._proxy = new host.HostProxy('UpdateManager', {}, this);
    this._events = this._proxy.events;
}
readOnlyMethods(UpdateManager.prototype, {
    applyUpdate: function () { this._proxy.send('apply', {}); },
    onCheckForUpdate: function (fn) { this._events.on('check', fn); },
    onUpdateReady: function (fn) { this._events.on('ready', fn); },
    onUpdateFailed: function (fn) { this._events.on('failed', fn); }
});

var buttonStyleNames = ['left', 'top', 'width', 'height', 'color', 'backgroundColor', 'borderColor', 'borderWidth',
    'borderRadius', 'textAlign', 'fontSize', 'lineHeight'];

// A button over a host object; a click starts the button's request and its completion emits "tap".
function Button(host, opts, tapType, tapData) {
    var button = this;
    var styleValues = {};
    buttonStyleNames.forEach(function (name) { styleValues[name] = opts.style[name]; });
    this._type = opts.type;
    this._text = opts.text;
    this._image = undefined;
    this._events = new host.EventEmitter();
    var diskPath = opts.image === undefined ? '' : native.fs.toDiskPath(opts.image);
    this._proxy = new host.HostProxy('Button', { type: opts.type, text: opts.text, image: diskPath,
        style: opts.style }, this);
    if (diskPath) this._image = opts.image;
    this.style = {};
    styleAccessors(this.style, styleValues, this, buttonStyleNames);
    this._proxy.events.on('click', function () {
        host.request(tapType, Object.assign({}, tapData, {
            complete: function (result) { button._events.emit('tap', result); }
        }));
    });
    if (!diskPath && opts.image !== undefined) this.image = opts.image;
}
function buttonProp(name) {
    return {
        get: function () { return this['_' + name]; },
        set: function (value) {
            if (value === this['_' + name] || !this._proxy) return;
            this['_' + name] = value;
            this._proxy.send('prop', { prop: name, value: value });
        }
    };
}
Object.defineProperties(Button.prototype, {
    type: buttonProp('type'),
    text: buttonProp('text'),
    // A remote image reaches the host after its download.
    image: {
        get: function () { return this._image; },
        set: function (value) {
            if (value === this._image || !this._proxy) return;
            this._image = value;
            var proxy = this._proxy;
            var path = native.fs.toDiskPath(value);
            if (path) {
                proxy.send('prop', { prop: 'image', value: path });
                return;
            }
            native.fs.downloadFile(value, '', '', {
                onSuccess: function (file, downloaded) { proxy.send('prop', { prop: 'image', value: downloaded }); }
            });
        }
    }
});
readOnlyMethods(Button.prototype, {
    show: function () { if (this._proxy) this._proxy.send('show', {}); },
    hide: function () { if (this._proxy) this._proxy.send('hide', {}); },
    destroy: function () {
        if (!this._proxy) return;
        this._proxy.destroy();
        this._proxy = null;
    },
    onTap: function (fn) { this._events.on('tap', fn); },
    offTap: function (fn) { this._events.off('tap', fn); }
});

// The banner is frozen: its changing state lives in a record of its own.
function BannerAd(host, opts) {
    var given = opts.style || {};
    var values = { left: given.left || 0, top: given.top || 0, width: given.width || 0, height: given.height || 0 };
    var state = { loaded: false, shown: false, pendingShow: null, events: new host.EventEmitter() };
    this.adUnitId = opts.adUnitId;
    this.style = {};
    this._s = state;
    this._events = state.events;
    styleAccessors(this.style, values, state, ['left', 'top', 'width', 'height']);
    var style = this.style;
    style.realWidth = values.width;
    style.realHeight = values.height;
    state._proxy = new host.HostProxy('BannerAd', { adUnitId: opts.adUnitId,
        style: { left: values.left, top: values.top, width: values.width, height: values.height } }, this);
    var hostEvents = state._proxy.events;
    hostEvents.on('load', function (data) {
        state.loaded = true;
        if (state.pendingShow) {
            if (!state.shown) state._proxy.send('show', {});
            state.shown = true;
            var show = state.pendingShow;
            state.pendingShow = null;
            show.resolve();
        }
        state.events.emit('load', data);
    });
    hostEvents.on('_error', function (data) {
        state.loaded = false;
        if (state.pendingShow) {
            var show = state.pendingShow;
            state.pendingShow = null;
            show.reject();
        }
        state.events.emit('error', data);
    });
    hostEvents.on('resize', function (data) {
        if (data) {
            style.realWidth = data.width;
            style.realHeight = data.height;
        }
        state.events.emit('resize', data);
    });
    Object.freeze(this);
}
function destroyAd() {
    var state = this._s;
    if (!state._proxy) return;
    state._proxy.destroy();
    state._proxy = null;
}
readOnlyMethods(BannerAd.prototype, Object.assign({
    show: function () {
        var state = this._s;
        if (!state._proxy) return rejected();
        if (state.shown) return Promise.resolve();
        if (state.loaded) {
            state._proxy.send('show', {});
            state.shown = true;
            return Promise.resolve();
        }
        if (!state.pendingShow) state.pendingShow = pending();
        return state.pendingShow.promise;
    },
    hide: function () {
        var state = this._s;
        if (state.shown) {
            state.shown = false;
            if (state._proxy) state._proxy.send('hide', {});
        }
        state.pendingShow = null;
    },
    destroy: destroyAd,
    destory: destroyAd
}, listenerPairs({ Load: 'load', Error: 'error', Resize: 'resize' })));

// Rewarded video and interstitial ads share their load and show machine.
function VideoAd(host, type, opts, showingText) {
    var ad = this;
    this.adUnitId = opts.adUnitId;
    this._loaded = false;
    this._shown = false;
    this._pendingLoad = null;
    this._showingText = showingText;
    this._events = new host.EventEmitter();
    this._s = this;
    this._proxy = new host.HostProxy(type, { adUnitId: opts.adUnitId }, this);
    var hostEvents = this._proxy.events;
    hostEvents.on('load', function (data) {
        ad._loaded = true;
        if (ad._pendingLoad) ad._pendingLoad.resolve();
        ad._events.emit('load', data);
    });
    hostEvents.on('_error', function (data) {
        ad._loaded = false;
        if (ad._pendingLoad) {
            var load = ad._pendingLoad;
            ad._pendingLoad = null;
            load.reject(data);
        }
        ad._events.emit('error', data);
    });
    hostEvents.on('close', function (data) {
        ad._shown = false;
        ad._loaded = false;
        ad._pendingLoad = null;
        ad.load();
        ad._events.emit('close', data);
    });
    this.load();
}
var videoAdMethods = Object.assign({
    load: function () {
        if (!this._proxy) return rejected();
        if (this._pendingLoad) return this._pendingLoad.promise;
        if (this._shown) return rejected({ errMsg: "can't invoke load() while " + this._showingText + ' is showed' });
        this._proxy.send('load', {});
        this._pendingLoad = pending();
        return this._pendingLoad.promise;
    },
    show: function () {
        if (!this._proxy) return rejected();
        if (this._shown) return Promise.resolve();
        if (this._loaded) {
            this._proxy.send('show', {});
            this._shown = true;
            this._pendingLoad = null;
            return Promise.resolve();
        }
        return rejected({ errMsg: 'no advertisement data available, please invoke load()' });
    }
}, listenerPairs({ Load: 'load', Error: 'error', Close: 'close' }));

function RewardedVideoAd(host, opts) {
    VideoAd.call(this, host, 'RewardedVideoAd', opts, 'video-ad');
}
readOnlyMethods(RewardedVideoAd.prototype, Object.assign({
    isReady: function () { return this._loaded; }
}, videoAdMethods));

function InterstitialAd(host, opts) {
    VideoAd.call(this, host, 'InterstitialAd', opts, 'interstitial-ad');
}
readOnlyMethods(InterstitialAd.prototype, Object.assign({ destroy: destroyAd, destory: destroyAd }, videoAdMethods));

var buttonTaps = {
    createUserInfoButton: 'UserInfoButtonTap@', createFeedbackButton: 'FeedbackButtonTap@',
    createOpenSettingButton: 'OpenSettingButtonTap@', createGameClubButton: 'GameClubButtonTap@'
};

function noOp() {}

exports.BannerAd = BannerAd;
exports.RewardedVideoAd = RewardedVideoAd;
exports.InterstitialAd = InterstitialAd;
exports.Button = Button;

exports.install = function (wx, context) {
    var host = context.host;
    var members = {};
    Object.keys(requestTypes).forEach(function (name) {
        members[name] = function (opts) { host.request(requestTypes[name], opts); };
    });
    var updateManager = null, rewardedVideo = null, shareProvider = null;
    members.getUpdateManager = function () {
        if (!updateManager) updateManager = new UpdateManager(host);
        return updateManager;
    };
    Object.keys(buttonTaps).forEach(function (name) {
        members[name] = function (opts) {
            var data = name === 'createUserInfoButton'
                ? { withCredentials: opts.withCredentials, lang: opts.lang || 'zh_CN' } : {};
            return new Button(host, opts, buttonTaps[name], data);
        };
    });
    members.createBannerAd = function (opts) { return new BannerAd(host, opts); };
    members.createRewardedVideoAd = function (opts) {
        if (!rewardedVideo) rewardedVideo = new RewardedVideoAd(host, opts);
        return rewardedVideo;
    };
    members.createInterstitialAd = function (opts) { return new InterstitialAd(host, opts); };
    members.onShareAppMessage = function (fn) { if (typeof fn === 'function') shareProvider = fn; };
    members.offShareAppMessage = function () { shareProvider = null; };
    host.events.on('shareAppMessage', function () {
        host.request('ShareAppMessage@', shareProvider ? shareProvider() : {});
    });
    members.setUserCloudStorage = function (opts) { callbacks.successLater(opts, { errMsg: 'ok' }); };
    members.removeUserCloudStorage = function (opts) { callbacks.successLater(opts, { errMsg: 'ok' }); };
    members.onMessage = noOp;
    members.postMessage = noOp;
    // One open data context for the adapter's life, on the canvas module's offscreen canvas.
    var openData = null;
    members.getOpenDataContext = function () {
        if (!openData) openData = { canvas: context.canvas.openDataCanvas(), postMessage: noOp };
        return openData;
    };
    wx.addGroup('host features', members);
};
