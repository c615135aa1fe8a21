// window.location: the entry page's URL split into its parts. Writing a part asks the engine to
// reload the game with the new URL when it is an http(s) page; the object itself keeps its values.
var oop = require('shared/oop');
var DOMException = require('web/dom_exception').DOMException;

function Location(url) {
    var text = String(url);
    this._href = text;
    var rest = text;
    var hashAt = rest.indexOf('#');
    this._hash = hashAt < 0 ? '' : rest.substring(hashAt);
    if (hashAt >= 0) rest = rest.substring(0, hashAt);
    var searchAt = rest.indexOf('?');
    this._search = searchAt < 0 ? '' : rest.substring(searchAt);
    if (searchAt >= 0) rest = rest.substring(0, searchAt);
    var schemeAt = rest.indexOf('://');
    this._protocol = (schemeAt < 0 ? '' : rest.substring(0, schemeAt)) + ':';
    var hostStart = schemeAt < 0 ? 0 : schemeAt + 3;
    var pathAt = rest.indexOf('/', hostStart);
    if (pathAt < 0) {
        this._origin = rest;
        this._pathname = '/';
    } else {
        this._origin = rest.substring(0, pathAt);
        this._pathname = rest.substring(pathAt);
    }
    this._host = this._origin.substring(hostStart);
    var portAt = this._host.indexOf(':');
    this._port = portAt < 0 ? '' : this._host.substring(portAt + 1);
    this._hostname = portAt < 0 ? this._host : this._host.substring(0, portAt);
}

// Only a page the engine can fetch takes the game's place. Any other address (javascript:,
// mailto:, tel:, ...), which links and buttons written for browsers set, leaves the game running.
// member: what a refusal names, as "set the 'href' property".
function navigate(url, member) {
    // As a browser's: an address its URL reader fails on ("http://127.0.0.256/") is refused at the
    // write, and the page stays.
    if (!larch_native.urlParses(url)) {
        throw new DOMException('Failed to ' + member + " on 'Location': '" + url + "' is not a valid URL.",
                               'SyntaxError');
    }
    if (!/^https?:\/\//i.test(url)) {
        console.warn(url + ' is not a page the engine can load; the game stays as it is');
        return;
    }
    larch_native.reload(url);
    console.log('game reload', url);
}

// Drops "." segments; ".." drops the segment before it, never the root.
function removeDotSegments(path) {
    var out = [];
    var segments = path.split('/');
    for (var i = 0; i < segments.length; ++i) {
        var segment = segments[i];
        var last = i === segments.length - 1;
        if (segment === '..') {
            if (out.length > 1) out.pop();
            if (last) out.push('');
        } else if (segment === '.') {
            if (last) out.push('');
        } else {
            out.push(segment);
        }
    }
    return out.join('/');
}

// The page a reference names, as a link on the location's page names it: resolved against its
// address once blanks are gone as a browser drops them (C0 controls and spaces at either end, tabs
// and line breaks anywhere), so " javascript:..." is that address, not a relative path.
function resolve(location, reference) {
    var text = String(reference).replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '').replace(/[\t\n\r]/g, '');
    if (text === '') return location._href;
    if (/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(text)) return text;
    if (text.substring(0, 2) === '//') return location._protocol + text;
    var page = location._origin + location._pathname;
    if (text.charAt(0) === '#') return page + location._search + text;
    if (text.charAt(0) === '?') return page + text;
    var tailAt = text.search(/[?#]/);
    var path = tailAt < 0 ? text : text.substring(0, tailAt);
    var tail = tailAt < 0 ? '' : text.substring(tailAt);
    if (path.charAt(0) !== '/') path = location._pathname.substring(0, location._pathname.lastIndexOf('/') + 1) + path;
    return location._origin + removeDotSegments(path) + tail;
}

function setting(member) { return "set the '" + member + "' property"; }

oop.defineAccessors(Location.prototype, {
    href: {
        get: function () { return this._href; },
        set: function (text) { navigate(resolve(this, text), setting('href')); }
    },
    hash: { get: function () { return this._hash; } },
    origin: { get: function () { return this._origin; } },
    host: {
        get: function () { return this._host; },
        set: function (h) { navigate(this._protocol + '//' + h + this._pathname + this._search, setting('host')); }
    },
    hostname: {
        get: function () { return this._hostname; },
        set: function (h) {
            var host = this._port !== '' ? h + ':' + this._port : String(h);
            navigate(this._protocol + '//' + host + this._pathname + this._search, setting('hostname'));
        }
    },
    pathname: {
        get: function () { return this._pathname; },
        set: function (p) {
            var path = String(p);
            if (path.charAt(0) !== '/') path = '/' + path;
            navigate(this._origin + path + this._search, setting('pathname'));
        }
    },
    port: {
        get: function () { return this._port; },
        // As a browser's: the digits the text begins with; none (but not an empty text) or too
        // many for a port leave the address as it is.
        set: function (p) {
            var text = String(p);
            var digits = /^[0-9]*/.exec(text)[0];
            if ((digits === '' && text !== '') || Number(digits) > 65535) return;
            var port = digits === '' ? '' : ':' + Number(digits);
            navigate(this._protocol + '//' + this._hostname + port + this._pathname + this._search, setting('port'));
        }
    },
    protocol: {
        get: function () { return this._protocol; },
        set: function (p) {
            var text = String(p);
            if (!/^[a-zA-Z][a-zA-Z0-9+.-]*(:|$)/.test(text)) {
                throw new DOMException('Failed to ' + setting('protocol') + " on 'Location': '" + text +
                                       "' is an invalid protocol.", 'SyntaxError');
            }
            var scheme;
            if (text.indexOf('https') === 0) scheme = 'https://';
            else if (text.indexOf('http') === 0) scheme = 'http://';
            else return;
            navigate(scheme + this._host + this._pathname + this._search, setting('protocol'));
        }
    },
    search: {
        get: function () { return this._search; },
        set: function (s) {
            var search = String(s);
            if (search.charAt(0) !== '?') search = '?' + search;
            navigate(this._origin + this._pathname + search, setting('search'));
        }
    }
});
// As a browser's, the location reads as its address wherever a text is wanted.
Location.prototype.toString = function () { return this._href; };
Location.prototype.assign = function (url) { navigate(resolve(this, url), "execute 'assign'"); };
// There is no history to leave the page out of: otherwise the same as assign.
Location.prototype.replace = function (url) { navigate(resolve(this, url), "execute 'replace'"); };
Location.prototype.reload = function () { larch_native.reload(''); };

// The page's location, from the launch on.
var current;

// window.location and document.location read the page's location; assigning either one goes to
// the address given, as assigning its href does in a browser, and the location stays.
function defineLocationOf(target) {
    Object.defineProperty(target, 'location', {
        configurable: true,
        enumerable: true,
        get: function () { return current; },
        set: function (url) { navigate(current ? resolve(current, url) : String(url), setting('href')); }
    });
}

// Called from larch_native.launch with the entry page's URL.
function setLocation(window, url) {
    current = new Location(url);
    return current;
}

function install(window) {
    defineLocationOf(window);
    if (window.document) defineLocationOf(window.document);
}

exports.Location = Location;
exports.setLocation = setLocation;
exports.resolve = resolve;
exports.install = install;
