// The game's module loader: game.js and the files it requires, by ids relative to the requiring
// module or to the package root, each evaluated once under "game:///<file>".

var native = window.larch_native;
var fs = null;
var requireSource = null;
var registry = new Map();

var CREATED = 0, LOADING = 1, LOADED = 2;

function ScriptModule(id) {
    this.id = id;
    this.filename = id + '.js';
    this.exports = {};
    this.state = CREATED;
}

// POSIX normalisation that never goes above the root.
function normalise(path) {
    var out = [];
    path.split('/').forEach(function (segment) {
        if (segment === '' || segment === '.') return;
        if (segment === '..') {
            if (out.length) out.pop();
            return;
        }
        out.push(segment);
    });
    return out.join('/');
}

function resolve(fromId, path) {
    path = String(path);
    if (path.length > 3 && path.substring(path.length - 3) === '.js') path = path.substring(0, path.length - 3);
    var slash = fromId.lastIndexOf('/');
    var base = slash > 0 ? fromId.substring(0, slash + 1) : '';
    return normalise(path.charAt(0) === '/' ? path.substring(1) : base + path);
}

function readText(filename) {
    var text = null;
    fs.readFile(filename, {
        onSuccess: function (value) { text = value; },
        onError: function () { text = null; }
    }, 0, false);
    if (text === null || text === undefined) {
        console.error('module "' + filename + '" is not defined');
        return null;
    }
    return String(text);
}

function load(module) {
    var text = readText(module.filename);
    if (text === null) text = '';
    var wrapped = '(function (require, module, exports) { ' + text + '\n});';
    module.state = LOADING;
    var body = requireSource(wrapped, 'game:///' + module.filename);
    if (typeof body === 'function') body(requireFrom(module), module, module.exports);
    module.state = LOADED;
}

function requireFrom(module) {
    return function (path) {
        var id = resolve(module.id, path);
        var found = registry.get(id);
        if (found && found.state !== CREATED) return found.exports;
        var next = new ScriptModule(id);
        registry.set(id, next);
        load(next);
        return next.exports;
    };
}

// A require as seen from a module of that id (which need not exist).
function requireAs(id) {
    return requireFrom(new ScriptModule(id));
}

exports.install = function () {
    fs = native.fs;
    requireSource = native.requireSource;
};

// Game code loads through this loader only (and, in mode 2, through the web adapter's script
// elements, which keep the engine's loaders for themselves).
exports.hideEngineLoaders = function () {
    native.requireSource = undefined;
    native.require = undefined;
};

exports.resolve = resolve;
exports.requireAs = requireAs;
// A subpackage entry runs as required from a module of that name.
exports.requireFrom = function (moduleName, path) {
    return requireAs(String(moduleName))(path);
};
exports.registry = registry;
