// The file system manager of wx.getFileSystemManager, the file functions also placed on `wx`, and
// wx.loadSubpackage: argument checks and result texts over the engine's `fs` object.
var native = window.larch_native;
var callbacks = require('wa/callbacks');
var bytesOf = require('shared/binary_data').bytesOf;

var errorTexts = ['ok', 'fail no such file or directory ', 'fail file not exist ', 'fail not a directory ',
    'fail directory not empty ', 'fail illegal operation on a directory ', 'fail permission denied ',
    'fail file already exists ', 'fail operation not permitted '];

// The text of an error code; an operation that names what failed answers with its text instead.
function errorText(code) {
    return typeof code === 'string' ? code : String(errorTexts[code]);
}

function Stats(info) {
    this.mode = info.mode;
    this.size = info.size;
    this.lastAccessedTime = info.lastAccessedTime;
    this.lastModifiedTime = info.lastModifiedTime;
}
Stats.prototype.isDirectory = function () { return (this.mode & 0xF000) === 0x4000; };
Stats.prototype.isFile = function () { return (this.mode & 0xF000) === 0x8000; };

// A native stat answer: one Stats, or a list of {path, stats} from [path, info, path, info, ...].
function statsOf(json, isList) {
    var parsed = JSON.parse(json);
    if (!isList) return new Stats(parsed);
    var list = [];
    for (var i = 0; i + 1 < parsed.length; i += 2) list.push({ path: parsed[i], stats: new Stats(parsed[i + 1]) });
    return list;
}

function isText(value) {
    return typeof value === 'string' || value instanceof String;
}

// The asynchronous checks: opts an object, each named key a non-empty text.
function checked(name, opts, keys) {
    if (opts === null || typeof opts !== 'object') {
        callbacks.parameterError(opts, name, 'parameter should be Object instead of ' + typeof opts);
        return false;
    }
    for (var i = 0; i < keys.length; ++i) {
        var value = opts[keys[i]];
        if (typeof value !== 'string' || value === '') {
            callbacks.parameterError(opts, name, 'parameter.' + keys[i] + ' should be String instead of ' + typeof value);
            return false;
        }
    }
    return true;
}

function checkedSync(args, names) {
    for (var i = 0; i < names.length; ++i) {
        if (typeof args[i] !== 'string' || args[i] === '') throw new Error(names[i] + 'must be a string');
    }
}

// A listener whose success maps the native answer to the result and whose error appends the
// operation's own text to the code's.
function asyncListener(opts, result, suffix) {
    return {
        onSuccess: function (a, b) { callbacks.successLater(opts, result(a, b)); },
        onError: function (code) { callbacks.failLater(opts, { errMsg: errorText(code) + suffix }); }
    };
}

// Runs a synchronous native call: its answer, or Error with the failure text.
function runSync(call, result, suffix) {
    var answer, error = null;
    call({
        onSuccess: function (a, b) { answer = result(a, b); },
        onError: function (code) { error = errorText(code) + suffix; }
    });
    if (error !== null) throw new Error(error);
    return answer;
}

function none() { return {}; }
// A file read as text is a text: the native answers null for an empty one.
function asText(data, encoding) {
    return encoding && data === null ? '' : data;
}
// The parameter error of data that is neither text nor bytes, which would be written as nothing
// in place of what the file held; null for data that can be written.
function dataError(data) {
    return isText(data) || bytesOf(data) ? null : 'parameter.data should be String instead of ' + typeof data;
}
function textOrBinary(path, data, listener, async, kind) {
    if (isText(data)) native.fs[kind + 'FileString'](path, String(data), listener, async);
    else native.fs[kind + 'FileBin'](path, bytesOf(data), listener, async);
}
// writeFile and appendFile: the path and the data checked, then written as text or bytes.
function writeAsync(name, opts, kind) {
    if (!checked(name, opts, ['filePath'])) return;
    var error = dataError(opts.data);
    if (error) callbacks.parameterError(opts, name, error);
    else textOrBinary(opts.filePath, opts.data, asyncListener(opts, none, opts.filePath), true, kind);
}
// A refusal throws the asynchronous twin's text.
function writeSync(name, args, kind) {
    checkedSync(args, ['path']);
    var error = dataError(args[1]);
    if (error) throw new Error(name + ':fail parameter error: ' + error + ';');
    runSync(function (l) { textOrBinary(args[0], args[1], l, false, kind); }, none, args[0]);
}

var manager = {
    access: function (opts) {
        if (!checked('access', opts, ['path'])) return;
        native.fs.access(opts.path, asyncListener(opts, none, opts.path), true);
    },
    accessSync: function (path) {
        checkedSync(arguments, ['path']);
        runSync(function (l) { native.fs.access(path, l, false); }, none, path);
        return true;
    },
    appendFile: function (opts) { writeAsync('appendFile', opts, 'append'); },
    appendFileSync: function (path, data) { writeSync('appendFile', arguments, 'append'); },
    copyFile: function (opts) {
        if (!checked('copyFile', opts, ['srcPath', 'destPath'])) return;
        native.fs.copyFile(opts.srcPath, opts.destPath,
            asyncListener(opts, none, opts.srcPath + ' -> ' + opts.destPath), true);
    },
    copyFileSync: function (srcPath, destPath) {
        checkedSync(arguments, ['srcPath', 'destPath']);
        runSync(function (l) { native.fs.copyFile(srcPath, destPath, l, false); }, none, srcPath + ' -> ' + destPath);
    },
    getFileInfo: function (opts) {
        if (!checked('getFileInfo', opts, ['filePath'])) return;
        native.fs.statFile(opts.filePath, false,
            asyncListener(opts, function (json) { return { size: JSON.parse(json).size }; }, ''), true);
    },
    getSavedFileList: function (opts) {
        native.fs.getSavedFileList({
            onSuccess: function (json) {
                callbacks.successLater(opts, { errMsg: 'getSavedFileList:ok', fileList: JSON.parse(json) });
            },
            onError: function () { callbacks.failLater(opts, { errMsg: '' }); }
        });
    },
    mkdir: function (opts) {
        if (!checked('mkdir', opts, ['dirPath'])) return;
        native.fs.mkdir(opts.dirPath, !!opts.recursive, asyncListener(opts, none, opts.dirPath), true);
    },
    mkdirSync: function (dirPath, recursive) {
        checkedSync(arguments, ['dirPath']);
        runSync(function (l) { native.fs.mkdir(dirPath, !!recursive, l, false); }, none, dirPath);
    },
    readdir: function (opts) {
        if (!checked('readdir', opts, ['dirPath'])) return;
        native.fs.readDir(opts.dirPath,
            asyncListener(opts, function (json) { return { files: JSON.parse(json) }; }, opts.dirPath), true);
    },
    readdirSync: function (dirPath) {
        checkedSync(arguments, ['dirPath']);
        return runSync(function (l) { native.fs.readDir(dirPath, l, false); }, JSON.parse, dirPath);
    },
    readFile: function (opts) {
        if (!checked('readFile', opts, ['filePath'])) return;
        native.fs.readFile(opts.filePath,
            asyncListener(opts, function (data) { return { data: asText(data, opts.encoding) }; }, opts.filePath),
            opts.encoding ? 0 : 1, true);
    },
    readFileSync: function (filePath, encoding) {
        checkedSync(arguments, ['filePath']);
        var mode;
        if (encoding === 'utf-8' || encoding === 'utf8') mode = 0;
        else if (encoding === undefined || encoding === 'binary') mode = 1;
        else throw new Error('readFileSync with encoding(' + encoding + ') not support');
        return runSync(function (l) { native.fs.readFile(filePath, l, mode, false); },
            function (data) { return mode === 0 ? asText(data, encoding) : data; }, filePath);
    },
    removeSavedFile: function (opts) {
        if (!checked('removeSavedFile', opts, ['filePath'])) return;
        native.fs.removeSavedFile(opts.filePath, asyncListener(opts, none, opts.filePath));
    },
    rename: function (opts) {
        if (!checked('rename', opts, ['oldPath', 'newPath'])) return;
        native.fs.renameFile(opts.oldPath, opts.newPath,
            asyncListener(opts, none, ', rename ' + opts.oldPath + ' -> ' + opts.newPath), true);
    },
    renameSync: function (oldPath, newPath) {
        checkedSync(arguments, ['oldPath', 'newPath']);
        runSync(function (l) { native.fs.renameFile(oldPath, newPath, l, false); }, none,
            ', rename ' + oldPath + ' -> ' + newPath);
    },
    rmdir: function (opts) {
        if (!checked('rmdir', opts, ['dirPath'])) return;
        native.fs.rmdir(opts.dirPath, !!opts.recursive, asyncListener(opts, none, opts.dirPath), true);
    },
    rmdirSync: function (dirPath, recursive) {
        checkedSync(arguments, ['dirPath']);
        runSync(function (l) { native.fs.rmdir(dirPath, !!recursive, l, false); }, none, dirPath);
    },
    saveFile: function (opts) {
        if (!checked('saveFile', opts, ['tempFilePath'])) return;
        native.fs.saveFile(opts.tempFilePath, opts.filePath || '',
            asyncListener(opts, function (path) { return { savedFilePath: path }; }, ''), true);
    },
    saveFileSync: function (tempFilePath, filePath) {
        checkedSync(arguments, ['tempFilePath']);
        return runSync(function (l) { native.fs.saveFile(tempFilePath, filePath || '', l, false); },
            function (path) { return path; }, '');
    },
    stat: function (opts) {
        if (!checked('stat', opts, ['path'])) return;
        native.fs.statFile(opts.path, !!opts.recursive,
            asyncListener(opts, function (json, isList) { return { stats: statsOf(json, isList) }; }, opts.path), true);
    },
    statSync: function (path, recursive) {
        checkedSync(arguments, ['path']);
        return runSync(function (l) { native.fs.statFile(path, !!recursive, l, false); }, statsOf, path);
    },
    unlink: function (opts) {
        if (!checked('unlink', opts, ['filePath'])) return;
        native.fs.unlink(opts.filePath, asyncListener(opts, none, opts.filePath), true);
    },
    unlinkSync: function (filePath) {
        checkedSync(arguments, ['filePath']);
        runSync(function (l) { native.fs.unlink(filePath, l, false); }, none, filePath);
    },
    unzip: function (opts) {
        if (!checked('unzip', opts, ['zipFilePath', 'targetPath'])) return;
        native.fs.unzipFile(opts.zipFilePath, opts.targetPath,
            asyncListener(opts, none, ', unzip ' + opts.zipFilePath + ' -> ' + opts.targetPath));
    },
    writeFile: function (opts) { writeAsync('writeFile', opts, 'write'); },
    writeFileSync: function (path, data) { writeSync('writeFile', arguments, 'write'); }
};

// The subpackage entry: a ".js" root as it is, else the folder's game.js.
function entryOf(root) {
    root = String(root);
    if (/\.js$/.test(root)) return root;
    return (root.charAt(root.length - 1) === '/' ? root : root + '/') + 'game.js';
}

function SubpackageTask(events) {
    this._events = events;
}
SubpackageTask.prototype.onProgressUpdate = function (fn) { this._events.on('progress', fn); };

// requireFrom(moduleName, path) runs a subpackage entry from a module of that name (the loader's).
function loadSubpackage(context, opts) {
    if (!opts || !opts.name) throw new Error('param.name is un defined');
    var name = opts.name;
    var task = new SubpackageTask(new context.host.EventEmitter());
    native.fs.readFile('game.json', {
        onSuccess: function (text) {
            var config = JSON.parse(text), entry = null;
            var list = config && config.subpackages;
            for (var i = 0; list && i < list.length; ++i) {
                if (list[i] && list[i].name === name) { entry = list[i]; break; }
            }
            if (!entry) {
                callbacks.failLater(opts, { errMsg: 'subpackage(' + name + ') not found' });
                return;
            }
            var ext = native.getOption('wx.packExt');
            var address = String(native.getOption('wx.packHost') || '') + name + (ext ? ext : '.zip');
            native.fs.downloadSubpack(address, {
                onSuccess: function (path) {
                    // A file that does not mount has no entry to run: the download brought no package.
                    if (!native.loadArchive(path)) {
                        callbacks.failLater(opts, { errMsg: 'download subpackage failed' });
                        return;
                    }
                    context.modules.requireFrom('s_' + name, entryOf(entry.root));
                    callbacks.successLater(opts, { errMsg: 'ok' });
                },
                onError: function () { callbacks.failLater(opts, { errMsg: 'download subpackage failed' }); },
                onProgress: function (written, expected) {
                    task._events.emit('progress', { totalBytesWritten: written, totalBytesExpectedToWrite: expected,
                        progress: 100 * written / expected });
                }
            });
        },
        onError: function () { callbacks.failLater(opts, { errMsg: 'game.json not found' }); }
    }, 0, true);
    return task;
}

exports.Stats = Stats;
exports.entryOf = entryOf;

exports.install = function (wx, context) {
    var direct = {
        getFileSystemManager: function () { return manager; },
        getSavedFileInfo: function () { console.error('getSavedFileInfo'); },
        loadSubpackage: function (opts) { return loadSubpackage(context, opts); }
    };
    ['access', 'getFileInfo', 'getSavedFileList', 'mkdir', 'readdir', 'readFile', 'removeSavedFile', 'rmdir',
        'saveFile', 'stat', 'unlink', 'writeFile'].forEach(function (key) { direct[key] = manager[key]; });
    wx.addGroup('file system', direct);
};
