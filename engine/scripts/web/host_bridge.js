// The bridge to the host app in runtime mode 0: system information, archive downloads, the
// loading view, ExternalInterface and the host-to-script call invokeCallback.

function downloadFailed(url, code) {
    console.error('Downloading ' + url + ' FAILED. errorCode: ' + code);
}

function callMember(callback, name) {
    if (callback && typeof callback[name] === 'function') callback[name]();
}

// Downloads a ZIP package and mounts it; callback.success or callback.error, each when present.
function nativeLoadArchive(url, callback) {
    var status = 0;
    larch_native.loadResource(url, {
        onHeader: function (text, code) { status = code; },
        onSuccess: function (loadedUrl, path) {
            if (status !== 200) {
                downloadFailed(loadedUrl, status);
                callMember(callback, 'error');
                return;
            }
            callMember(callback, larch_native.loadArchive(path) ? 'success' : 'error');
        },
        onError: function (json) {
            var failure = {};
            try {
                failure = JSON.parse(json) || {};
            } catch (error) {
                failure = {};
            }
            downloadFailed(failure.url, failure.code);
            callMember(callback, 'error');
        }
    });
}

function install(window) {
    if (larch_native.mode !== 0) return;
    var systemInfo = larch_native.getSystemInfo;
    var getSystemInfo = function () { return JSON.parse(systemInfo.call(larch_native)); };
    window.getSystemInfo = getSystemInfo;
    larch_native.getSystemInfo = getSystemInfo;
    window.nativeLoadArchive = nativeLoadArchive;
    // The canvas set-up makes `larch` an empty object for a game without the library: its
    // interface is used only where it is there.
    var libraryInterface = function (member) {
        var library = window.larch && window.larch.ExternalInterface;
        return library && typeof library[member] === 'function' ? library : null;
    };
    window.closeLoadingView = function () {
        var library = libraryInterface('call');
        if (library) library.call('@larchCustomGameStarted', '1');
        else if (window.larch) window.ExternalInterface.call('@larchCustomGameStarted', '1');
    };
    window.ExternalInterface = {
        call: function (name, value) {
            larch_native.sendInfoToPlugin(JSON.stringify({ functionName: name, value: value }));
        },
        addCallback: function (name, fn) {
            var library = libraryInterface('addCallback');
            if (library) library.addCallback(name, fn);
        }
    };
    larch_native.invokeCallback = function (json) {
        // The canvas set-up makes `larch` an empty object for a game without the library, which
        // leaves no receiver: the window's function answers then, not a TypeError.
        if (window.larch && typeof larch_native.receivedPluginInfo === 'function') {
            larch_native.receivedPluginInfo(json);
            return;
        }
        var message = JSON.parse(json);
        var name = message.functionName;
        var fn = window[name];
        if (fn === undefined) {
            console.error('window["' + name + '"] is undefined!');
            return;
        }
        fn(message.value);
    };
}

exports.nativeLoadArchive = nativeLoadArchive;
exports.install = install;
