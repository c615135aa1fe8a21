// The global DOMParser over the markup library's reader and DOM builder, set as the engine wants
// it: HTML mode when the mime type names html, the five predefined entities only, no source
// positions, errors on the console. Runs inside the joined script, beside its three tables.
var XHTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';
var XML_NAMESPACE = 'http://www.w3.org/XML/1998/namespace';
var PREDEFINED_ENTITIES = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

// A numeric reference past U+10FFFF is U+FFFD, as a browser reads it; the library would shift its
// value as a 32-bit integer into some other character. The reader looks every reference up in the
// entity table first, so the table answers those; the library converts the rest.
function pastUnicode(name) {
    if (typeof name !== 'string' || name.charAt(0) !== '#') return false;
    var hex = name.charAt(1) === 'x' || name.charAt(1) === 'X';
    var digits = name.substr(hex ? 2 : 1);
    if (!(hex ? /^[0-9a-fA-F]+$/ : /^[0-9]+$/).test(digits)) return false;
    return parseInt(digits, hex ? 16 : 10) > 0x10FFFF;
}
var ENTITIES = new Proxy(PREDEFINED_ENTITIES, {
    getOwnPropertyDescriptor: function (table, name) {
        if (pastUnicode(name)) return { value: '\uFFFD', writable: false, enumerable: false, configurable: true };
        return Object.getOwnPropertyDescriptor(table, name);
    },
    get: function (table, name) {
        return pastUnicode(name) ? '\uFFFD' : table[name];
    }
});

function positionText(locator) {
    return '\n@' + (locator.systemId || '') + '#[line:' + locator.lineNumber + ',col:' + locator.columnNumber + ']';
}

// What the reader and the builder count positions on: it stays at line 0 with no column.
function pinnedLocator(locator) {
    var pinned = {};
    Object.defineProperty(pinned, 'lineNumber', { get: function () { return 0; }, set: function () {} });
    Object.defineProperty(pinned, 'columnNumber', { get: function () { return undefined; }, set: function () {} });
    Object.defineProperty(pinned, 'systemId', { get: function () { return locator.systemId; } });
    return pinned;
}

// The reader's error handler: without a handler warnings are dropped, errors go to console.error
// and fatal errors go there too before they are thrown; with one, each level goes to its function
// of that name or to the handler function itself.
function errorReporter(handler, locator) {
    var reporter = {};
    ['warning', 'error', 'fatalError'].forEach(function (level) {
        var report = null;
        if (!handler) {
            if (level !== 'warning') report = function (text) { console.error(text); };
        } else if (typeof handler[level] === 'function') {
            report = handler[level];
        } else if (typeof handler === 'function') {
            report = handler;
        }
        reporter[level] = function (message) {
            if (report) report.call(handler, '[xmldom ' + level + ']\t' + message + positionText(locator));
            if (level === 'fatalError' && !handler) throw new reader.ParseError(message, locator);
        };
    });
    return reporter;
}

function DOMParser(options) {
    this.options = options || { locator: {} };
}

DOMParser.prototype.parseFromString = function (source, mimeType) {
    var options = this.options;
    var locator = options.locator || {};
    var builder = options.domBuilder || new parser.__DOMHandler();
    var isHTML = mimeType.toLowerCase().indexOf('html') >= 0;
    var namespaces = {};
    var given = options.xmlns || {};
    for (var prefix in given) {
        if (Object.prototype.hasOwnProperty.call(given, prefix)) namespaces[prefix] = given[prefix];
    }
    locator.lineNumber = 0;
    if (builder.setDocumentLocator) builder.setDocumentLocator(pinnedLocator(locator));
    var reporter = errorReporter(options.errorHandler, locator);
    var saxReader = new reader.XMLReader();
    saxReader.errorHandler = reporter;
    saxReader.domBuilder = builder;
    if (isHTML) namespaces[''] = XHTML_NAMESPACE;
    namespaces.xml = namespaces.xml || XML_NAMESPACE;
    if (source && typeof source === 'string') {
        saxReader.parse(parser.normalizeLineEndings(source), namespaces, ENTITIES);
    } else {
        reporter.error('invalid doc source');
    }
    return builder.doc;
};

// Where this release of the library throws a plain Error, the DOM error is made a DOMException with
// the standard code and message: a child appended to character data, and an attribute node
// removed that its element does not have.
(function () {
    var document = new dom.DOMImplementation().createDocument(null, 'x', null);
    var characterData = Object.getPrototypeOf(Object.getPrototypeOf(document.createTextNode('')));
    characterData.appendChild = function () {
        throw new dom.DOMException(dom.DOMException.HIERARCHY_REQUEST_ERR);
    };
    var attributes = Object.getPrototypeOf(document.documentElement.attributes);
    ['removeNamedItem', 'removeNamedItemNS'].forEach(function (name) {
        var remove = attributes[name];
        attributes[name] = function () {
            try {
                return remove.apply(this, arguments);
            } catch (e) {
                var notFound = dom.DOMException.NOT_FOUND_ERR;
                if (e.code === notFound && String(e.message).indexOf('Not found') !== 0) {
                    throw new dom.DOMException(notFound, String(e.message));
                }
                throw e;
            }
        };
    });
})();

window.DOMParser = DOMParser;
