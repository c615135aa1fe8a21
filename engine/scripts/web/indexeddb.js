// indexedDB over the engine's IndexedDB object: requests filled by the native answers, databases,
// transactions, object stores, indexes and cursors over the records the native hands back.
var events = require('shared/events');
var oop = require('shared/oop');

var promise = require('shared/promise');
var clone = require('web/indexeddb_clone');
var keys = require('web/indexeddb_keys');
var rows = require('web/indexeddb_rows');
var StringList = require('web/indexeddb_names').StringList;

var EventTarget = events.EventTarget;
var raise = events.raise;
var valueOfRow = rows.valueOfRow;

function DOMError(value) {
    this.code = typeof value === 'number' && value > 0 ? value : 0;
    this.message = '';
    this.name = '';
}
// The error of a native answer's value; an error made here already passes as it is.
function errorOf(value) {
    return value !== null && typeof value === 'object' ? value : new DOMError(value);
}

// The errors the transactions raise, named as the IndexedDB API names them.
function namedError(name, message) {
    var Exception = window.DOMException;
    if (typeof Exception === 'function') return new Exception(message, name);
    var error = new Error(message);
    error.name = name;
    return error;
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
events.defineHandlers(IDBRequest.prototype, ['success', 'error']);

function IDBOpenDBRequest() {
    IDBRequest.call(this, null);
    this.onblocked = null;
    this.onupgradeneeded = null;
}
oop.inherit(IDBOpenDBRequest, IDBRequest);
events.defineHandlers(IDBOpenDBRequest.prototype, ['blocked', 'upgradeneeded']);

function requestEvent(request, type) {
    return {
        type: type, target: request, currentTarget: request, bubbles: false, cancelable: false,
        defaultPrevented: false, preventDefault: function () {}, stopPropagation: function () {}
    };
}

// The transaction is active while its events are dispatched. As in a browser, it goes inactive
// when the outermost dispatch ends (so that a timer set meanwhile finds it so), unless promise jobs
// are still to run: then at the check after them, so that a page that awaits its requests can make
// the next one.
function beginDispatch(transaction) {
    transaction._active = true;
    transaction._dispatching += 1;
}
function endDispatch(transaction) {
    transaction._dispatching -= 1;
    if (transaction._dispatching > 0 || transaction._state === 'finished') return;
    if (!promise.jobsQueued()) transaction._active = false;
    transaction._deactivateLater();
}

// Calls the request's handler property and listeners. As in a browser, what one throws aborts the
// request's transaction (its writes are rolled back); the exception then goes on to be reported.
function fire(request, event) {
    var threw = false;
    var transaction = request.transaction;
    var running = transaction && transaction._state !== 'finished';
    if (running) beginDispatch(transaction);
    // What a handler throws is reported by the dispatch; as in a browser, it also aborts the transaction.
    events.deliver(request, event, false, function () { threw = true; });
    if (!running) return;
    if (threw && transaction._state !== 'finished') {
        transaction._dispatching -= 1;
        transaction._abort(namedError('AbortError', 'A request handler threw an exception.'));
        return;
    }
    endDispatch(transaction);
}

function succeed(request, result) {
    request.readyState = 'done';
    request.result = result;
    fire(request, requestEvent(request, 'success'));
}
// The request's error event, which passes on, as a browser's bubbles, to its transaction and
// that one's database. True when a handler called preventDefault(): the error then does not
// abort the transaction.
function failRequest(request, error, transaction) {
    var prevented = false, stopped = false;
    request.readyState = 'done';
    request.error = error;
    var event = {
        type: 'error', target: request, currentTarget: request, bubbles: true, cancelable: true,
        defaultPrevented: false,
        preventDefault: function () { prevented = true; event.defaultPrevented = true; },
        stopPropagation: function () { stopped = true; }
    };
    // One dispatch, on its way to the transaction and the database too.
    var dispatching = transaction && transaction._state !== 'finished';
    if (dispatching) beginDispatch(transaction);
    fire(request, event);
    if (transaction && !stopped) {
        event.currentTarget = transaction;
        events.deliver(transaction, event);
        var db = transaction.db;
        if (!stopped && db && typeof db.onerror === 'function') {
            event.currentTarget = db;
            db.onerror(event);
        }
    }
    if (dispatching) endDispatch(transaction);
    return prevented;
}

function parseText(text) {
    if (typeof text !== 'string') return text;
    try {
        return JSON.parse(text);
    } catch (e) {
        return undefined;
    }
}

// The native callbacks of a store request outside any transaction; toResult turns the native
// answer into the result.
function callbacks(request, toResult) {
    return {
        onSuccess: function (value) { succeed(request, toResult ? toResult(value) : value); },
        onError: function (value) { failRequest(request, errorOf(value)); }
    };
}

// As in a browser, a store takes requests only while its transaction is active.
function checkActive(store) {
    var transaction = store.transaction;
    if (transaction && (transaction._state === 'finished' || !transaction._active)) {
        throw namedError('TransactionInactiveError', 'The transaction is not active.');
    }
}

// As in a browser, a store of a readonly transaction refuses every write at the call.
function checkWritable(store) {
    checkActive(store);
    var transaction = store.transaction;
    if (transaction && transaction.mode === 'readonly') {
        throw namedError('ReadOnlyError', 'The transaction is read-only.');
    }
}

// Places a request of the store: issue(answer) sends it to the native once its transaction runs.
function place(store, request, toResult, issue) {
    checkActive(store);
    var transaction = store.transaction;
    if (!transaction) {
        issue(callbacks(request, toResult));
        return request;
    }
    request.transaction = transaction;
    transaction._place(request, toResult, issue);
    return request;
}

function IDBDatabase(name, version, nativeDb) {
    this.name = name;
    this.version = version;
    // As in a browser, the stores the database holds, also those of earlier sessions.
    var held = parseText(nativeDb.db_objectStoreNames());
    this.objectStoreNames = new StringList(Array.isArray(held) ? held : []);
    this.onversionchange = null;
    this.onerror = null;
    this.nativeDb = nativeDb;
    this.currentTransaction = null;
    // Its transactions not yet finished, in creation order: the first runs, the others wait.
    this.transactions = [];
    // Whether a store made by this connection takes its keys from its values, by name.
    this._inLineKeys = {};
    this._closing = false;
    this._closed = false;
    this._whenClosed = [];
}
// The upgrade's transaction while it runs, else null; no other transaction of the connection runs
// beside it.
IDBDatabase.prototype._upgrade = function () {
    var list = this.transactions;
    for (var i = 0; i < list.length; ++i) {
        if (list[i].mode === 'versionchange') return list[i];
    }
    return null;
};
// As in a browser, stores and indexes are made and deleted only by the upgrade's transaction,
// while it is active (not from a timer it is still open at).
function checkUpgrade(transaction) {
    if (!transaction || transaction.mode !== 'versionchange' || transaction._state === 'finished') {
        throw namedError('InvalidStateError', 'The database is not running a version change transaction.');
    }
    if (!transaction._active) throw namedError('TransactionInactiveError', 'The transaction is not active.');
}
// A name made again, or one to delete that is not there, changes nothing and throws.
function checkName(list, name, wanted, what) {
    if (list.contains(name) === wanted) return;
    if (wanted) throw namedError('NotFoundError', 'The specified ' + what + ' was not found.');
    throw namedError('ConstraintError', 'An ' + what + ' with the specified name already exists.');
}
IDBDatabase.prototype.createObjectStore = function (name, options) {
    var transaction = this._upgrade();
    checkUpgrade(transaction);
    name = String(name);
    checkName(this.objectStoreNames, name, false, 'object store');
    var keyPath = options ? options.keyPath : undefined;
    var autoIncrement = options ? options.autoIncrement : undefined;
    if (keyPath === undefined || keyPath === null) keyPath = this.nativeDb.store_getKeyPath(name);
    var inLineKeys = !!options && typeof options.keyPath === 'string';
    this._inLineKeys[name] = inLineKeys;
    var store = new IDBObjectStore(name, keyPath, autoIncrement === true, transaction, this.nativeDb, inLineKeys);
    this.nativeDb.db_createObjectStore(name, options);
    this.objectStoreNames.push(name);
    transaction.stores[name] = store;
    return store;
};
IDBDatabase.prototype.deleteObjectStore = function (name) {
    checkUpgrade(this._upgrade());
    name = String(name);
    checkName(this.objectStoreNames, name, true, 'object store');
    this.nativeDb.db_deleteObjectStore(name);
    this.objectStoreNames.remove(name);
    delete this._inLineKeys[name];
};
// The store names of a transaction() call: any iterable of names (an array, a Set, a name list),
// else one name.
function scopeOf(names) {
    if (names instanceof StringList) return names.list.slice();
    var iterable = names !== null && typeof names === 'object' && typeof names[Symbol.iterator] === 'function';
    return iterable ? Array.from(names, String) : [String(names)];
}

// As in a browser, the call is checked when the transaction is made: the names and a mode a
// transaction can have are required, no upgrade may be running and the connection not closing,
// every store must be held and there must be one at least.
IDBDatabase.prototype.transaction = function (names, mode) {
    if (arguments.length === 0) {
        throw new TypeError("Failed to execute 'transaction' on 'IDBDatabase': 1 argument required, " +
                            'but only 0 present.');
    }
    var modeName = mode === undefined ? 'readonly' : String(mode);
    if (modeName !== 'readonly' && modeName !== 'readwrite' && modeName !== 'versionchange') {
        throw new TypeError("Failed to execute 'transaction' on 'IDBDatabase': The provided value '" + modeName +
                            "' is not a valid enum value of type IDBTransactionMode.");
    }
    if (this._upgrade()) throw namedError('InvalidStateError', 'A version change transaction is running.');
    if (this._closing) throw namedError('InvalidStateError', 'The database connection is closing.');
    var scope = scopeOf(names);
    for (var i = 0; i < scope.length; ++i) {
        if (!this.objectStoreNames.contains(scope[i])) {
            throw namedError('NotFoundError', 'One of the specified object stores was not found.');
        }
    }
    if (modeName === 'versionchange') {
        throw new TypeError("Failed to execute 'transaction' on 'IDBDatabase': The mode provided ('versionchange') " +
                            "is not one of 'readonly' or 'readwrite'.");
    }
    if (scope.length === 0) throw namedError('InvalidAccessError', 'The storeNames parameter was empty.');
    var transaction = new IDBTransaction(this, scope, modeName);
    this.currentTransaction = transaction;
    return transaction;
};
// As a browser closes: the transactions already made still run and commit first, so a write
// whose request was answered is not lost to a close before its "complete".
IDBDatabase.prototype.close = function () {
    if (this._closing) return;
    this._closing = true;
    if (this.transactions.length === 0) this._closeNative();
};
// The connection counts as closed only now, once its last transaction has finished; the opens
// waiting for it go on.
IDBDatabase.prototype._closeNative = function () {
    this.nativeDb.db_close();
    this._closed = true;
    var calls = this._whenClosed;
    this._whenClosed = [];
    for (var i = 0; i < calls.length; ++i) calls[i]();
};

// A transaction as the IndexedDB API defines it: its requests run in order; once they have all
// been answered and it is no longer active (the turn that made it, and each of its requests'
// events, are over with the promise jobs they started), it commits ("complete"); an error that no
// request handler prevents, or abort(), rolls its writes back ("abort"). Transactions of one
// database run one after another, in the order they were made. The upgrade's transaction lists
// every store of the database, as they are made and deleted.
function IDBTransaction(db, names, mode) {
    EventTarget.call(this);
    this.db = db;
    this.objectStoreNames = mode === 'versionchange' ? db.objectStoreNames : new StringList(names);
    this.mode = mode;
    this.error = null;
    this.oncomplete = null;
    this.onerror = null;
    this.onabort = null;
    this.stores = {};
    this._state = 'waiting';
    this._aborted = false;
    this._began = false;
    this._active = true;
    this._dispatching = 0;
    this._activeChecks = 0;
    this._checking = false;
    // Its requests not yet answered (as entries {request, answered}), and how many.
    this._requests = [];
    this._pending = 0;
    this._waiting = [];
    this._whenFinished = [];
    db.transactions.push(this);
    this._deactivateLater();
    runNextTransaction(db);
}
oop.inherit(IDBTransaction, EventTarget);
events.defineHandlers(IDBTransaction.prototype, ['complete', 'error', 'abort']);

function runNextTransaction(db) {
    var transaction = db.transactions[0];
    if (!transaction || transaction._state !== 'waiting') return;
    transaction._state = 'running';
    if (transaction.mode !== 'readonly') transaction._began = !!db.nativeDb.trans_begin();
    var waiting = transaction._waiting;
    transaction._waiting = [];
    for (var i = 0; i < waiting.length; ++i) waiting[i]();
    transaction._settle();
}

// As in a browser, a finished transaction gives no store, nor does one outside its scope.
IDBTransaction.prototype.objectStore = function (name) {
    if (this._state === 'finished') throw namedError('InvalidStateError', 'The transaction has finished.');
    var nativeDb = this.db.nativeDb;
    if (!this.objectStoreNames.contains(name) || !nativeDb.trans_objectStore(name, this.mode)) {
        throw namedError('NotFoundError', 'The specified object store was not found.');
    }
    if (Object.prototype.hasOwnProperty.call(this.stores, name)) return this.stores[name];
    // Whether the store takes its keys from its values: as made by this connection; else the file
    // keeps it for an auto-increment store, and a key column named otherwise than the one of stores
    // without a key path is a key path of the values. Of a store "id" without a key generator
    // made in an earlier session it cannot tell, and takes a key given beside the value as before.
    var keyPath = nativeDb.store_getKeyPath(name), generator = nativeDb.store_keyGenerator(name);
    var made = this.db._inLineKeys;
    var inLineKeys = Object.prototype.hasOwnProperty.call(made, name) ? made[name]
        : generator === 1 || (generator === 0 && keyPath !== 'id');
    var store = new IDBObjectStore(name, keyPath, generator > 0, this, nativeDb, inLineKeys);
    this.stores[name] = store;
    return store;
};

IDBTransaction.prototype._place = function (request, toResult, issue) {
    var transaction = this;
    var entry = { request: request, answered: false };
    this._requests.push(entry);
    this._pending += 1;
    var answer = {
        onSuccess: function (value) { transaction._answered(entry, true, toResult ? toResult(value) : value); },
        onError: function (value) { transaction._answered(entry, false, errorOf(value)); }
    };
    if (this._state === 'running') issue(answer);
    else this._waiting.push(function () { issue(answer); });
};

// A request failed by its transaction's abort has had its answer already.
IDBTransaction.prototype._answered = function (entry, ok, value) {
    if (entry.answered) return;
    entry.answered = true;
    this._pending -= 1;
    if (this._pending === 0) this._requests = [];
    var request = entry.request;
    if (ok) {
        succeed(request, value);
    } else if (!failRequest(request, value, this)) {
        this._abort(value);
        return;
    }
    this._settle();
};

// The promise jobs of this engine run from a timer of 1 ms, in a later frame; the transaction
// goes inactive at a timer of the same delay made after them, once no job is queued. A page that
// queues jobs in every frame holds it active for a few frames at most.
var ACTIVE_CHECKS = 8;
IDBTransaction.prototype._deactivateLater = function () {
    this._activeChecks = 0;
    if (this._checking) return;
    this._checking = true;
    var transaction = this;
    var check = function () {
        if (promise.jobsQueued() && ++transaction._activeChecks < ACTIVE_CHECKS) {
            window.setTimeout(check, 1);
            return;
        }
        transaction._checking = false;
        transaction._active = false;
        transaction._settle();
    };
    window.setTimeout(check, 1);
};

// Commits once nothing is pending and it is no longer active, at the check after its last event.
IDBTransaction.prototype._settle = function () {
    if (this._state !== 'running' || this._pending > 0 || this._active || this._checking) return;
    this._state = 'finished';
    if (this._began && !this.db.nativeDb.trans_commit()) {
        this._aborted = true;
        this.error = namedError('UnknownError', 'The transaction could not be written.');
        this._finish();
        raise(this, 'error');
        raise(this, 'abort');
    } else {
        this._finish();
        raise(this, 'complete');
    }
    this._runWhenFinished();
};

// As a browser aborts: every request not yet answered, issued or still waiting its turn, fails
// with AbortError (its native answer, when it comes, is dropped), then "abort" is raised.
IDBTransaction.prototype._abort = function (error) {
    var wasWaiting = this._state === 'waiting';
    this._state = 'finished';
    this._aborted = true;
    this.error = error || null;
    if (this._began) this.db.nativeDb.trans_rollback();
    this._waiting = [];
    var unanswered = this._requests.filter(function (entry) { return !entry.answered; });
    unanswered.forEach(function (entry) { entry.answered = true; });
    this._requests = [];
    this._pending = 0;
    this._finish();
    var transaction = this;
    var aborted = function () {
        unanswered.forEach(function (entry) {
            failRequest(entry.request, namedError('AbortError', 'The transaction was aborted.'), transaction);
        });
        raise(transaction, 'abort');
        transaction._runWhenFinished();
    };
    if (wasWaiting || !error) window.setTimeout(aborted, 0);
    else aborted();
};

IDBTransaction.prototype._finish = function () {
    var list = this.db.transactions;
    var at = list.indexOf(this);
    if (at >= 0) list.splice(at, 1);
    runNextTransaction(this.db);
    if (list.length === 0 && this.db._closing && !this.db._closed) this.db._closeNative();
};

IDBTransaction.prototype._runWhenFinished = function () {
    var calls = this._whenFinished;
    this._whenFinished = [];
    for (var i = 0; i < calls.length; ++i) calls[i](this);
};

IDBTransaction.prototype.abort = function () {
    if (this._state === 'finished') throw namedError('InvalidStateError', 'The transaction has finished.');
    this._abort(null);
};

// Its indexes are those the database holds for it, whichever transaction made them, as in a
// browser.
function IDBObjectStore(name, keyPath, autoIncrement, transaction, nativeDb, inLineKeys) {
    this.name = name;
    this._inLineKeys = inLineKeys;
    this.keyPath = keyPath;
    this.autoIncrement = autoIncrement;
    this.indexNames = new StringList();
    this.transaction = transaction;
    this.nativeDb = nativeDb;
    this.indexes = {};
    var held = parseText(nativeDb.store_indexes(name));
    if (!Array.isArray(held)) return;
    for (var i = 0; i < held.length; ++i) {
        var index = held[i];
        if (!index || typeof index.name !== 'string') continue;
        this.indexNames.push(index.name);
        this.indexes[index.name] = new IDBIndex(this, index.name, index.keyPath, { unique: index.unique });
    }
}
// The error of a write the store refused, named by its cause.
function writeError(name) {
    if (name === 'ConstraintError') return namedError(name, 'A record with this key is already stored.');
    return namedError('UnknownError', 'The record could not be stored.');
}

// add and put answer the key. As in a browser, a value without a key it could be stored under
// throws DataError, and the value is cloned at the call (a value that cannot be throws
// DataCloneError).
function write(store, value, key, adding) {
    checkWritable(store);
    if (key !== undefined && store._inLineKeys) {
        throw namedError('DataError', 'The object store uses in-line keys and the key parameter was provided.');
    }
    var isObject = value !== null && typeof value === 'object';
    var own = isObject ? keys.valueAtKeyPath(value, store.keyPath) : undefined;
    var generated = store.autoIncrement && (!isObject || keys.putAtKeyPath(value, store.keyPath, 0, true));
    if (key !== undefined ? !keys.isKey(key) : !keys.isKey(own) && !generated) {
        throw namedError('DataError', 'The object store has no key for the value.');
    }
    var wholeText = clone.textOfValue(value);
    var written = null;
    var request = new IDBRequest(store);
    return place(store, request, function () { return written.key; }, function (answer) {
        written = rows.rowToWrite(store, wholeText, key);
        if (!written) {
            window.setTimeout(function () { answer.onError(writeError('')); }, 0);
            return;
        }
        var callbacks = {
            onSuccess: answer.onSuccess,
            onError: function (code, name) { answer.onError(writeError(name)); }
        };
        if (adding) store.nativeDb.store_add(store.name, callbacks, written.row, written.key);
        else store.nativeDb.store_put(store.name, callbacks, store.keyPath, written.row, written.key);
    });
}
// As a browser's: a query that is given (or a key that is required) and is no key throws
// DataError at the call, so no request fails later and aborts the transaction's writes.
function checkQuery(query, required) {
    if (!required && (query === undefined || query === null)) return;
    if (!keys.isValidKey(query)) throw namedError('DataError', 'The parameter is not a valid key.');
}
IDBObjectStore.prototype.add = function (value, key) {
    return write(this, value, key, true);
};
IDBObjectStore.prototype.put = function (value, key) {
    return write(this, value, key, false);
};
IDBObjectStore.prototype.get = function (key) {
    checkQuery(key, true);
    var store = this;
    return place(this, new IDBRequest(this), function (text) { return valueOfRow(parseText(text)); },
        function (answer) {
            store.nativeDb.store_get(store.name, answer, store.keyPath, key);
        });
};
IDBObjectStore.prototype.getKey = function (key) {
    checkQuery(key, true);
    var store = this;
    return place(this, new IDBRequest(this), function (text) {
        var row = parseText(text);
        return row !== null && typeof row === 'object' ? row[store.keyPath] : undefined;
    }, function (answer) {
        store.nativeDb.store_get(store.name, answer, store.keyPath, key);
    });
};

// As a browser's getAll(query, count) on a store or an index (its source): the records in the
// order of the source's key (then the store's), only those whose key is the query when one is
// given, at most count of them; answer(records) makes the result.
function sourceRecords(source, query, count, answer) {
    checkQuery(query, false);
    var store = source instanceof IDBIndex ? source.store : source;
    var keyPath = source.keyPath, storeKey = store.keyPath;
    return place(store, new IDBRequest(source), function (text) {
        var records = parseText(text);
        if (!Array.isArray(records)) records = [];
        records = records.filter(function (record) {
            return record !== null && typeof record === 'object' &&
                (query === undefined || query === null || record[keyPath] === query);
        });
        records.sort(function (a, b) {
            return keys.compareKeys(a[keyPath], b[keyPath]) || keys.compareKeys(a[storeKey], b[storeKey]);
        });
        if (typeof count === 'number' && count > 0) records = records.slice(0, count);
        return answer(records);
    }, function (answer) {
        store.nativeDb.store_openCursor(store.name, answer, keyPath);
    });
}
function primaryKeysOf(source) {
    var storeKey = source instanceof IDBIndex ? source.store.keyPath : source.keyPath;
    return function (records) { return records.map(function (record) { return record[storeKey]; }); };
}
function valuesOf(records) {
    return records.map(valueOfRow);
}
IDBObjectStore.prototype.getAll = function (query, count) {
    return sourceRecords(this, query, count, valuesOf);
};
IDBObjectStore.prototype.getAllKeys = function (query, count) {
    return sourceRecords(this, query, count, primaryKeysOf(this));
};
IDBObjectStore.prototype['delete'] = function (key) {
    checkWritable(this);
    checkQuery(key, true);
    var store = this;
    return place(this, new IDBRequest(this), function () { return undefined; }, function (answer) {
        store.nativeDb.store_delete(store.name, answer, key);
    });
};
IDBObjectStore.prototype.clear = function () {
    checkWritable(this);
    var store = this;
    return place(this, new IDBRequest(this), function () { return undefined; }, function (answer) {
        store.nativeDb.store_clear(store.name, answer);
    });
};
IDBObjectStore.prototype.count = function (key) {
    checkQuery(key, false);
    var store = this;
    return place(this, new IDBRequest(this), null, function (answer) {
        store.nativeDb.store_count(store.name, answer, key === null ? undefined : key);
    });
};
// As in a browser, a cursor over no record is null, so that a page's `if (cursor)` ends its walk.
function cursorRequest(store, source, withValue, call) {
    var request = new IDBRequest(source);
    return place(store, request, function (text) {
        var records = parseText(text);
        if (!Array.isArray(records) || records.length === 0) return null;
        return new IDBCursor(source, request, records, withValue, store.keyPath, call);
    }, call);
}
IDBObjectStore.prototype.openCursor = function (query) {
    checkQuery(query, false);
    var store = this;
    return cursorRequest(store, store, true, function (answer) {
        store.nativeDb.store_openCursor(store.name, answer, store.keyPath);
    });
};
IDBObjectStore.prototype.openKeyCursor = function (query) {
    checkQuery(query, false);
    var store = this;
    return cursorRequest(store, store, false, function (answer) {
        store.nativeDb.store_openKeyCursor(store.name, answer, store.keyPath);
    });
};
IDBObjectStore.prototype.createIndex = function (name, keyPath, options) {
    checkUpgrade(this.transaction);
    name = String(name);
    checkName(this.indexNames, name, false, 'index');
    if (keyPath === undefined || keyPath === null) keyPath = this.keyPath;
    var index = new IDBIndex(this, name, keyPath, options);
    this.nativeDb.store_createIndex(this.name, name, keyPath, index.unique);
    this.indexNames.push(name);
    this.indexes[name] = index;
    return index;
};
IDBObjectStore.prototype.deleteIndex = function (name) {
    checkUpgrade(this.transaction);
    name = String(name);
    checkName(this.indexNames, name, true, 'index');
    this.indexNames.remove(name);
    delete this.indexes[name];
    this.nativeDb.store_deleteIndex(this.name, name);
};
// As in a browser, a finished transaction's store gives no index, nor does one without that index.
IDBObjectStore.prototype.index = function (name) {
    if (this.transaction && this.transaction._state === 'finished') {
        throw namedError('InvalidStateError', 'The transaction has finished.');
    }
    if (!Object.prototype.hasOwnProperty.call(this.indexes, name)) {
        throw namedError('NotFoundError', 'The specified index was not found.');
    }
    return this.indexes[name];
};

function IDBIndex(store, name, keyPath, options) {
    this.store = store;
    this.name = name;
    this.keyPath = keyPath;
    this.unique = !!(options && options.unique === true);
    this.objectStore = store.name;
    this.multiEntry = false;
}
// Looked up by the index's own key: the first record in its order for get and getKey.
IDBIndex.prototype.get = function (key) {
    checkQuery(key, true);
    return sourceRecords(this, key, 1, function (records) { return valuesOf(records)[0]; });
};
IDBIndex.prototype.getKey = function (key) {
    checkQuery(key, true);
    var keys = primaryKeysOf(this);
    return sourceRecords(this, key, 1, function (records) { return keys(records)[0]; });
};
IDBIndex.prototype.getAll = function (query, count) {
    return sourceRecords(this, query, count, valuesOf);
};
IDBIndex.prototype.getAllKeys = function (query, count) {
    return sourceRecords(this, query, count, primaryKeysOf(this));
};
IDBIndex.prototype.count = function (key) {
    return sourceRecords(this, key, 0, function (records) { return records.length; });
};
IDBIndex.prototype.openCursor = function (query) {
    checkQuery(query, false);
    var store = this.store;
    var keyPath = this.keyPath;
    return cursorRequest(store, this, true, function (answer) {
        store.nativeDb.store_openCursor(store.name, answer, keyPath);
    });
};
IDBIndex.prototype.openKeyCursor = function (query) {
    checkQuery(query, false);
    var store = this.store;
    var keyPath = this.keyPath;
    return cursorRequest(store, this, false, function (answer) {
        store.nativeDb.store_openKeyCursor(store.name, answer, keyPath);
    });
};

// fetch(answer) asks the native for the source's records as they are now.
function IDBCursor(source, request, records, withValue, storeKeyPath, fetch) {
    this.source = source;
    this._fetch = fetch;
    this.keyPathName = source.keyPath;
    this.storeKeyPath = storeKeyPath;
    this.direction = 'next';
    this.request = request;
    this.records = records;
    this.position = records.length > 0 ? 0 : -1;
    if (withValue) {
        oop.defineAccessors(this, {
            value: { get: function () { return valueOfRow(this.current()); } }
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
    },
    // The record's key in its store, whatever index the cursor walks.
    primaryKey: {
        get: function () {
            var record = this.current();
            return record !== undefined && record !== null ? record[this.storeKeyPath] : undefined;
        }
    }
});
// As in a browser, a step is a request of the transaction: it comes after the writes made before
// it (the cursor's own and others) and goes on from the cursor's position over the records as they
// are then, in the source's order (its key, then the store's).
function stepCursor(cursor, count) {
    var keyPath = cursor.keyPathName, storeKey = cursor.storeKeyPath;
    var at = cursor.current();
    var after = function (record) {
        return record !== null && typeof record === 'object' && at !== undefined && at !== null &&
            (keys.compareKeys(record[keyPath], at[keyPath]) ||
             keys.compareKeys(record[storeKey], at[storeKey])) > 0;
    };
    place(cursor.store(), cursor.request, function (text) {
        var records = parseText(text);
        records = (Array.isArray(records) ? records : []).filter(after);
        records.sort(function (a, b) {
            return keys.compareKeys(a[keyPath], b[keyPath]) || keys.compareKeys(a[storeKey], b[storeKey]);
        });
        cursor.records = records;
        cursor.position = count - 1;
        return cursor.current() !== undefined ? cursor : null;
    }, cursor._fetch);
}
IDBCursor.prototype['continue'] = function () {
    stepCursor(this, 1);
};
IDBCursor.prototype.advance = function (count) {
    stepCursor(this, count);
};
// The store the cursor's records are in, whether it walks the store or one of its indexes.
IDBCursor.prototype.store = function () {
    return this.source instanceof IDBIndex ? this.source.store : this.source;
};
// delete() and update() act on the record under the cursor, as requests of its transaction.
IDBCursor.prototype['delete'] = function () {
    var record = this.current();
    if (record === undefined) throw namedError('InvalidStateError', 'The cursor is not on a record.');
    return this.store()['delete'](this.primaryKey);
};
IDBCursor.prototype.update = function (value) {
    var record = this.current();
    if (record === undefined) throw namedError('InvalidStateError', 'The cursor is not on a record.');
    var store = this.store();
    var keptWhole = record !== null && typeof record[rows.WHOLE_VALUE] === 'string';
    // A record kept whole under a key given beside it (as a store with a key path took before) is
    // kept so again.
    return keptWhole ? write(store, value, this.primaryKey, false) : store.put(value);
};
IDBCursor.prototype.continuePrimaryKey = function () {};

function IDBFactory(nativeFactory) {
    this.nativeFactory = nativeFactory;
    // The connections it opened that are not yet closed, by database name.
    this._connections = {};
}
IDBFactory.prototype._track = function (name, db) {
    var connections = this._connections;
    var list = Object.prototype.hasOwnProperty.call(connections, name) ? connections[name] : (connections[name] = []);
    list.push(db);
    db._whenClosed.push(function () {
        var at = list.indexOf(db);
        if (at >= 0) list.splice(at, 1);
        if (list.length === 0 && connections[name] === list) delete connections[name];
    });
};
// As a browser opens: after every connection to the database that close() was called on has
// finished its transactions, so that their writes are there for the new connection to read.
IDBFactory.prototype._afterClosing = function (name, call) {
    var list = Object.prototype.hasOwnProperty.call(this._connections, name) ? this._connections[name] : [];
    var closing = list.filter(function (db) { return db._closing && !db._closed; });
    var left = closing.length;
    if (left === 0) {
        call();
        return;
    }
    closing.forEach(function (db) {
        db._whenClosed.push(function () {
            if (--left === 0) call();
        });
    });
};
// As in a browser: without a version the database opens at its stored one (a new one is made at
// version 1); a version below the stored one fails with VersionError, and one below 1 throws.
IDBFactory.prototype.open = function (name, version) {
    if (version !== undefined && !(Number(version) >= 1)) {
        throw new TypeError("Failed to execute 'open' on 'IDBFactory': The version provided must not be 0.");
    }
    var request = new IDBOpenDBRequest();
    var factory = this;
    var versionBefore = 0;
    function database(nativeDb) {
        if (!request.result) {
            request.readyState = 'done';
            request.result = new IDBDatabase(name, version, nativeDb);
            factory._track(String(name), request.result);
        }
        return request.result;
    }
    function failOpen(error) {
        request.readyState = 'done';
        request.error = error;
        request.transaction = null;
        fire(request, requestEvent(request, 'error'));
    }
    // As the IndexedDB API orders them: success comes once the upgrade's transaction has
    // completed; an aborted upgrade fails the open.
    function opened(nativeDb, openedVersion) {
        var upgrade = request.transaction;
        if (upgrade && upgrade._state !== 'finished') {
            upgrade._whenFinished.push(function () { opened(nativeDb, openedVersion); });
            return;
        }
        // As a browser's: the connection of an aborted upgrade is closed, at the version before it.
        if (upgrade && upgrade._aborted) {
            var aborted = request.result;
            request.result = undefined;
            if (aborted) {
                aborted.version = versionBefore;
                aborted.close();
            }
            failOpen(namedError('AbortError', 'The upgrade was aborted.'));
            return;
        }
        var db = database(nativeDb);
        if (typeof openedVersion === 'number') db.version = openedVersion;
        db.currentTransaction = null;
        request.transaction = null;
        fire(request, requestEvent(request, 'success'));
    }
    var answer = {
        onSuccess: opened,
        onError: function (value, name) {
            if (value === -1) {
                fire(request, requestEvent(request, 'blocked'));
                return;
            }
            failOpen(name === 'VersionError'
                ? namedError(name, 'The requested version is less than the existing version.')
                : new DOMError(value));
        },
        onUpgradeNeeded: function (nativeDb, oldVersion, newVersion) {
            var db = database(nativeDb);
            if (newVersion !== undefined) db.version = newVersion;
            var transaction = new IDBTransaction(db, null, 'versionchange');
            request.transaction = transaction;
            db.currentTransaction = transaction;
            // As a browser's version-change event, which pages test to know what to create.
            var event = requestEvent(request, 'upgradeneeded');
            event.oldVersion = versionBefore = oldVersion || 0;
            event.newVersion = newVersion === undefined ? version : newVersion;
            fire(request, event);
            if (typeof db.onversionchange === 'function') db.onversionchange({ target: db });
        }
    };
    var nativeFactory = this.nativeFactory;
    this._afterClosing(String(name), function () {
        nativeFactory.open(name, version === undefined ? 0 : version, answer);
    });
    return request;
};
// The deletion is done at once; as in a browser, its request succeeds in a later turn, so that a
// page can set its handlers on what the call answers.
IDBFactory.prototype.deleteDatabase = function (name) {
    this.nativeFactory.deleteDatabase(name);
    var request = new IDBOpenDBRequest();
    window.setTimeout(function () { succeed(request, undefined); }, 0);
    return request;
};
// In key order, as a browser's; what is no key throws DataError.
IDBFactory.prototype.cmp = function (a, b) {
    if (arguments.length < 2) {
        throw new TypeError("Failed to execute 'cmp' on 'IDBFactory': 2 arguments required, but only " +
                            arguments.length + ' present.');
    }
    checkQuery(a, true);
    checkQuery(b, true);
    return keys.compareKeys(a, b);
};

exports.install = function (window) {
    window.indexedDB = new IDBFactory(larch_native.indexedDB);
};
