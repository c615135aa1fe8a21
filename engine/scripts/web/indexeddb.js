// indexedDB over the engine's IndexedDB object: requests filled by the native answers, databases,
// transactions, object stores, indexes and cursors over the records the native hands back.
var events = require('shared/events');
var oop = require('shared/oop');

var EventTarget = events.EventTarget;

function StringList(list) {
    this.list = list ? list.slice() : [];
}
oop.defineAccessors(StringList.prototype, {
    length: { get: function () { return this.list.length; } }
});
StringList.prototype.item = function (i) {
    return i >= 0 && i < this.list.length ? this.list[i] : '';
};
StringList.prototype.contains = function (name) {
    return this.list.indexOf(name) >= 0;
};
StringList.prototype.push = function (name) {
    this.list.push(name);
};

function DOMError(value) {
    this.code = typeof value === 'number' && value > 0 ? value : 0;
    this.message = '';
    this.name = '';
}

function IDBRequest(source) {
    this.onsuccess = null;
    this.onerror = null;
    this.error = null;
    this.result = null;
    this.source = source;
    this.readyState = 'pending';
    this.transaction = null;
}
oop.inherit(IDBRequest, EventTarget);

function IDBOpenDBRequest() {
    IDBRequest.call(this, null);
    this.onblocked = null;
    this.onupgradeneeded = null;
}
oop.inherit(IDBOpenDBRequest, IDBRequest);

// An answer is kept only when the request's handler is set when it comes.
function succeed(request, result) {
    if (typeof request.onsuccess !== 'function') return;
    request.readyState = 'done';
    request.result = result;
    request.onsuccess({ target: request });
}
function failRequest(request, value) {
    if (typeof request.onerror !== 'function') return;
    request.readyState = 'done';
    request.error = new DOMError(value);
    request.onerror({ target: request });
}

function parseText(text) {
    if (typeof text !== 'string') return text;
    try {
        return JSON.parse(text);
    } catch (e) {
        return undefined;
    }
}

// The native callbacks of a store request; toResult turns the native answer into the result.
function callbacks(request, toResult) {
    return {
        onSuccess: function (value) { succeed(request, toResult ? toResult(value) : value); },
        onError: function (value) { failRequest(request, value); }
    };
}

function IDBDatabase(name, version, nativeDb) {
    this.name = name;
    this.version = version;
    this.objectStoreNames = new StringList();
    this.onversionchange = null;
    this.nativeDb = nativeDb;
    this.currentTransaction = null;
}
IDBDatabase.prototype.createObjectStore = function (name, options) {
    var keyPath = options ? options.keyPath : undefined;
    var autoIncrement = options ? options.autoIncrement : undefined;
    if (keyPath === undefined || keyPath === null) keyPath = this.nativeDb.store_getKeyPath(name);
    var store = new IDBObjectStore(name, keyPath, autoIncrement, this.currentTransaction, this.nativeDb);
    this.nativeDb.db_createObjectStore(name, options);
    this.objectStoreNames.push(name);
    return store;
};
IDBDatabase.prototype.deleteObjectStore = function (name) {
    this.nativeDb.db_deleteObjectStore(name);
};
IDBDatabase.prototype.transaction = function (names, mode) {
    var transaction = new IDBTransaction(this, names, mode);
    this.currentTransaction = transaction;
    return transaction;
};
IDBDatabase.prototype.close = function () {
    this.nativeDb.db_close();
};

function IDBTransaction(db, names, mode) {
    this.db = db;
    this.objectStoreNames = new StringList(Array.isArray(names) ? names : [names]);
    this.mode = mode;
    this.error = null;
    this.stores = {};
}
IDBTransaction.prototype.objectStore = function (name) {
    if (!this.objectStoreNames.contains(name)) return null;
    if (Object.prototype.hasOwnProperty.call(this.stores, name)) return this.stores[name];
    var nativeDb = this.db.nativeDb;
    if (!nativeDb.trans_objectStore(name, this.mode)) return null;
    var store = new IDBObjectStore(name, nativeDb.store_getKeyPath(name), undefined, this, nativeDb);
    this.stores[name] = store;
    return store;
};
IDBTransaction.prototype.abort = function () {};

function IDBObjectStore(name, keyPath, autoIncrement, transaction, nativeDb) {
    this.name = name;
    this.keyPath = keyPath;
    this.autoIncrement = autoIncrement;
    this.indexNames = new StringList();
    this.transaction = transaction;
    this.nativeDb = nativeDb;
    this.indexes = {};
}
IDBObjectStore.prototype.add = function (value) {
    var request = new IDBRequest(this);
    var key = value !== null && typeof value === 'object' ? value[this.keyPath] : undefined;
    if (!key) {
        // Nothing can be stored without the key: the request fails once its handler can be set.
        window.setTimeout(function () { failRequest(request, 0); }, 0);
        return request;
    }
    this.nativeDb.store_add(this.name, callbacks(request, function () { return key; }), value, key);
    return request;
};
IDBObjectStore.prototype.put = function (value, key) {
    var request = new IDBRequest(this);
    this.nativeDb.store_put(this.name, callbacks(request), this.keyPath, value, key);
    return request;
};
IDBObjectStore.prototype.get = function (key) {
    var request = new IDBRequest(this);
    this.nativeDb.store_get(this.name, callbacks(request, parseText), this.keyPath, key);
    return request;
};
IDBObjectStore.prototype.getKey = IDBObjectStore.prototype.get;
// What games of this engine expect: every record, as the native gives it for the key "id".
IDBObjectStore.prototype.getAll = function () {
    return this.get('id');
};
IDBObjectStore.prototype.getAllKeys = IDBObjectStore.prototype.getAll;
IDBObjectStore.prototype['delete'] = function (key) {
    var request = new IDBRequest(this);
    this.nativeDb.store_delete(this.name, callbacks(request), key);
    return request;
};
IDBObjectStore.prototype.clear = function () {
    var request = new IDBRequest(this);
    this.nativeDb.store_clear(this.name, callbacks(request, function () { return request.result; }));
    return request;
};
IDBObjectStore.prototype.count = function (key) {
    var request = new IDBRequest(this);
    this.nativeDb.store_count(this.name, callbacks(request), key === undefined || key === null ? '' : key);
    return request;
};
function cursorRequest(store, source, withValue, call) {
    var request = new IDBRequest(source);
    call(callbacks(request, function (text) {
        var records = parseText(text);
        return new IDBCursor(source, request, Array.isArray(records) ? records : [], withValue, store.keyPath);
    }));
    return request;
}
IDBObjectStore.prototype.openCursor = function () {
    var store = this;
    return cursorRequest(store, store, true, function (answer) {
        store.nativeDb.store_openCursor(store.name, answer);
    });
};
IDBObjectStore.prototype.openKeyCursor = function () {
    var store = this;
    return cursorRequest(store, store, false, function (answer) {
        store.nativeDb.store_openKeyCursor(store.name, answer, store.keyPath);
    });
};
IDBObjectStore.prototype.createIndex = function (name, keyPath, options) {
    if (keyPath === undefined || keyPath === null) keyPath = this.keyPath;
    var index = new IDBIndex(this, name, keyPath, options);
    this.nativeDb.store_createIndex(this.name, name, keyPath, index.unique);
    this.indexNames.push(name);
    this.indexes[name] = index;
    return index;
};
IDBObjectStore.prototype.deleteIndex = function (name) {
    var at = this.indexNames.list.indexOf(name);
    if (at < 0) return;
    this.indexNames.list.splice(at, 1);
    delete this.indexes[name];
    this.nativeDb.store_deleteIndex(this.name, name);
};
IDBObjectStore.prototype.index = function (name) {
    return Object.prototype.hasOwnProperty.call(this.indexes, name) ? this.indexes[name] : undefined;
};

function IDBIndex(store, name, keyPath, options) {
    this.store = store;
    this.name = name;
    this.keyPath = keyPath;
    this.unique = !!(options && options.unique === true);
    this.objectStore = store.name;
    this.multiEntry = false;
}
['count', 'get', 'getKey', 'getAll', 'getAllKeys'].forEach(function (method) {
    IDBIndex.prototype[method] = function (key) {
        return this.store[method](key);
    };
});
IDBIndex.prototype.openCursor = function () {
    var store = this.store;
    return cursorRequest(store, this, true, function (answer) {
        store.nativeDb.store_openCursor(store.name, answer);
    });
};
IDBIndex.prototype.openKeyCursor = function () {
    var store = this.store;
    var keyPath = this.keyPath;
    return cursorRequest(store, this, false, function (answer) {
        store.nativeDb.store_openKeyCursor(store.name, answer, keyPath);
    });
};

function IDBCursor(source, request, records, withValue, primaryKey) {
    this.source = source;
    this.keyPathName = source.keyPath;
    this.primaryKey = primaryKey;
    this.direction = 'next';
    this.request = request;
    this.records = records;
    this.position = records.length > 0 ? 0 : -1;
    if (withValue) {
        oop.defineAccessors(this, {
            value: { get: function () { return this.current(); } }
        });
    }
}
IDBCursor.prototype.current = function () {
    return this.position >= 0 && this.position < this.records.length ? this.records[this.position] : undefined;
};
oop.defineAccessors(IDBCursor.prototype, {
    key: {
        get: function () {
            var record = this.current();
            return record !== undefined && record !== null ? record[this.keyPathName] : undefined;
        }
    }
});
IDBCursor.prototype['continue'] = function () {
    this.position += 1;
    var request = this.request;
    request.result = this.current() !== undefined ? this : null;
    if (typeof request.onsuccess === 'function') request.onsuccess({ target: request });
};
IDBCursor.prototype.advance = function (count) {
    this.position += count;
    if (this.current() === undefined) return;
    var request = this.request;
    request.result = this;
    if (typeof request.onsuccess === 'function') request.onsuccess({ target: request });
};
IDBCursor.prototype['delete'] = function () {
    this.records = [];
};
IDBCursor.prototype.update = function () {};
IDBCursor.prototype.continuePrimaryKey = function () {};

function IDBFactory(nativeFactory) {
    this.nativeFactory = nativeFactory;
}
IDBFactory.prototype.open = function (name, version) {
    var request = new IDBOpenDBRequest();
    var answer = {
        onSuccess: function (nativeDb) {
            if (typeof request.onsuccess !== 'function') return;
            if (!request.result) {
                request.readyState = 'done';
                request.result = new IDBDatabase(name, version, nativeDb);
            }
            request.result.currentTransaction = null;
            request.transaction = null;
            request.onsuccess({ target: request });
        },
        onError: function (value) {
            if (value === -1) {
                if (typeof request.onblocked === 'function') request.onblocked({ target: request });
                return;
            }
            if (typeof request.onerror !== 'function') return;
            request.readyState = 'done';
            request.error = new DOMError(value);
            request.transaction = null;
            request.onerror({ target: request });
        },
        onUpgradeNeeded: function (nativeDb) {
            if (typeof request.onupgradeneeded !== 'function') return;
            if (!request.result) {
                request.readyState = 'done';
                request.result = new IDBDatabase(name, version, nativeDb);
            }
            var db = request.result;
            var transaction = new IDBTransaction(db, [''], 'versionchange');
            request.transaction = transaction;
            db.currentTransaction = transaction;
            request.onupgradeneeded({ target: request });
            if (typeof db.onversionchange === 'function') db.onversionchange({ target: db });
        }
    };
    this.nativeFactory.open(name, version, answer);
    return request;
};
IDBFactory.prototype.deleteDatabase = function (name) {
    this.nativeFactory.deleteDatabase(name);
};
IDBFactory.prototype.cmp = function (a, b) {
    return this.nativeFactory.cmp(a, b);
};

exports.install = function (window) {
    window.indexedDB = new IDBFactory(larch_native.indexedDB);
};
