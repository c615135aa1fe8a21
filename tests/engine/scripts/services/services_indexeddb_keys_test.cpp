// IndexedDB as pages written for a browser meet it: transactions that live through the code after
// an await, name lists in order, calls refused by a transaction's mode and time, schema calls of the
// upgrade and its abort, indexes of every kind of store, keys of every kind compared, and dotted key
// paths.
#include "tests/engine/scripts/services/services_storage_fixture.h"

namespace larch::playertest {
namespace {

// A page that awaits its requests through promises, as the small IndexedDB libraries do: each
// transaction stays active through the code after its awaits, also past promises of both kinds,
// and completes only then, so a handler set there hears it; a request on a finished transaction
// throws TransactionInactiveError.
TEST_F(StorageTest, AnAwaitedRequestsTransactionCompletesAfterTheCodeAfterTheAwait) {
    js(kIdbHarness);
    js("open('awaits', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js(R"JS(take();
function P(r) { return new Promise(function (ok) { r.onsuccess = function () { ok(r.result); }; }); }
async function read(s, key) { return await P(s.get(key)); }
(async function () {
  var a = db.transaction('scores', 'readwrite'), s = a.objectStore('scores');
  a.oncomplete = function () { log('A complete'); };
  await P(s.put({id: 1, o: {x: 1}}));
  log('A after put');
  log('A get ' + JSON.stringify(await P(s.get(1))));
  var b = db.transaction('scores', 'readwrite'), s2 = b.objectStore('scores');
  await P(s2.put({id: 2}));
  log('B get ' + JSON.stringify(await P(s2.get(2))));
  b.oncomplete = function () { log('B complete'); };
  var c = db.transaction('scores', 'readwrite'), s3 = c.objectStore('scores');
  await new Promise(function (ok) { read(s3, 1).then(ok); });
  await P(s3.put({id: 3}));
  log('C put');
  c.oncomplete = function () {
    log('C complete');
    try { s3.get(3); log('late get answered'); } catch (e) { log('late get ' + e.name); }
  };
})();)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 8")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "A after put;A get {\"id\":1,\"o\":{\"x\":1}};A complete;B get {\"id\":2};B complete;"
                            "C put;C complete;late get TransactionInactiveError");
    js("req(db.transaction('scores').objectStore('scores').getAllKeys(), 'keys');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "keys ok [1,2,3]");
}

// As a browser closes: a transaction made before close() still commits, so a write answered
// before the page closes the database is there when it opens again; no transaction starts after.
TEST_F(StorageTest, ClosingTheDatabaseLetsItsTransactionsCommitFirst) {
    js(kIdbHarness);
    js("open('closing', 1, function (d) { d.createObjectStore('s', {keyPath: 'id'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js(R"JS(take();
(async function () {
  var t = db.transaction('s', 'readwrite');
  t.oncomplete = function () { log('complete'); };
  await new Promise(function (ok) { t.objectStore('s').put({id: 1, v: 'A'}).onsuccess = ok; });
  db.close();
  try { db.transaction('s'); log('began'); } catch (e) { log('after close ' + e.name); }
})();)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 2")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "after close InvalidStateError;complete");
    js("open('closing', 1);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take()");
    js("req(db.transaction('s').objectStore('s').get(1), 'get');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "get ok {\"id\":1,\"v\":\"A\"}");
}

// As a browser opens: an open that starts right after close(), at the same version or with an
// upgrade, waits until the closed connection's transactions have committed, so it reads their writes.
TEST_F(StorageTest, AnOpenRightAfterCloseReadsTheClosedConnectionsLastWrites) {
    struct Case {
        const char* name;
        int version;
        bool awaitPut;
    };
    const Case cases[] = {{"same", 1, false}, {"same-awaited", 1, true}, {"upgrade", 2, false},
                          {"upgrade-awaited", 2, true}};
    js(kIdbHarness);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        js(std::string("take(); open('") + c.name +
           "', 1, function (d) { d.createObjectStore('s', {keyPath: 'id'}); });");
        ASSERT_TRUE(framesUntil("lines.length >= 2"));
        js(std::string("take(); var name = '") + c.name + "', version = " + std::to_string(c.version) +
           ", awaitPut = " + (c.awaitPut ? "true" : "false") + ";" + R"JS(
(async function () {
  var t = db.transaction('s', 'readwrite');
  var put = t.objectStore('s').put({id: 7, v: name});
  if (awaitPut) await new Promise(function (ok) { put.onsuccess = ok; });
  db.close();
  open(name, version, function (d) { d.createObjectStore('more'); });
})();)JS");
        ASSERT_TRUE(framesUntil("lines.length >= " + std::to_string(c.version > 1 ? 2 : 1))) << js("lines.join(';')");
        js("take(); req(db.transaction('s').objectStore('s').get(7), 'get');");
        ASSERT_TRUE(framesUntil("lines.length >= 1"));
        EXPECT_EQ(js("take()"), std::string("get ok {\"id\":7,\"v\":\"") + c.name + "\"}");
    }
}

// As a browser's DOMStringLists: store names and index names in code-unit order, each once,
// whatever order they were made or asked in; a database lists the stores it holds, those of
// earlier sessions too, and no longer one deleted.
TEST_F(StorageTest, StoreAndIndexNamesAreListedInOrder) {
    js(kIdbHarness);
    js("function list(n) { return Array.prototype.slice.call(n).join('+'); }"
       "open('names', 1, function (d) { ['s', 'zeta', 'alpha', 'ai', 'Z', 'nested'].forEach(function (n) {"
       "  d.createObjectStore(n); });"
       "  var s = d.createObjectStore('scores', {keyPath: 'id'}); s.createIndex('byN', 'n'); s.createIndex('a', 'x');"
       "  log('indexes ' + list(s.indexNames)); });");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take().split(';')[1]"), "indexes a+byN");
    EXPECT_EQ(js("var n = db.objectStoreNames; [n[0], n.item(1), n.length, list(n)].join()"),
              "Z,ai,7,Z+ai+alpha+nested+s+scores+zeta");
    EXPECT_EQ(js("var t = db.transaction(['zeta', 'ai', 'zeta', 's']);"
                 "[t.objectStoreNames.length, list(t.objectStoreNames)].join()"),
              "3,ai+s+zeta");
    EXPECT_EQ(js("var all = db.transaction(db.objectStoreNames);"
                 "[all.objectStoreNames.length, all.objectStore('nested') !== null].join()"),
              "7,true");

    js("db.close(); open('names', 2, function (d) { log('held ' + list(d.objectStoreNames));"
       "  d.deleteObjectStore('alpha'); log('left ' + list(d.objectStoreNames)); });");
    ASSERT_TRUE(framesUntil("lines.length >= 4"));
    EXPECT_EQ(js("take().split(';').slice(1, 3).join(';')"),
              "held Z+ai+alpha+nested+s+scores+zeta;left Z+ai+nested+s+scores+zeta");
    js("db.close(); open('names');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take() && list(db.objectStoreNames)"), "Z+ai+nested+s+scores+zeta");
}

// What a browser refuses when the call is made: a transaction over a store the database does not
// hold or over none, a store outside the transaction's scope or of a finished one, and a key given
// beside a value whose store takes its key from the value (the transaction goes on, nothing is
// stored; a store without a key path still takes one, in a later session too). The upgrade's
// transaction lists the database's stores as they are made and deleted.
TEST_F(StorageTest, TransactionsAndWritesRefuseWhatABrowserRefuses) {
    js(kIdbHarness);
    js("function list(n) { return Array.prototype.slice.call(n).join('+'); }"
       "function thrown(f) { try { f(); return 'none'; } catch (e) { return e.name; } }"
       "function makeStores(d) { d.createObjectStore('s', {keyPath: 'id'});"
       "  d.createObjectStore('kv'); d.createObjectStore('slots', {keyPath: 'slot'}); d.createObjectStore('gone'); }"
       "var r = open('refused', 1, makeStores);"
       "r.addEventListener('upgradeneeded', function () { var t = r.transaction; log('upgrade ' + list(t.objectStoreNames));"
       "  r.result.deleteObjectStore('gone'); log('after delete ' + list(t.objectStoreNames) + ' ' +"
       "  thrown(function () { t.objectStore('gone'); })); });");
    ASSERT_TRUE(framesUntil("lines.length >= 4")) << js("lines.join(';')");
    EXPECT_EQ(js("take().split(';').slice(1, 3).join(';')"),
              "upgrade gone+kv+s+slots;after delete kv+s+slots NotFoundError");

    js(R"JS(var t = db.transaction(['s', 'kv'], 'readwrite'), s = t.objectStore('s'), kv = t.objectStore('kv');
log([thrown(function () { db.transaction('nosuch'); }), thrown(function () { db.transaction(['s', 'gone']); }),
     thrown(function () { db.transaction([]); }), thrown(function () { t.objectStore('slots'); }),
     thrown(function () { s.put({id: 2}, 2); }), thrown(function () { s.add({id: 3}, 3); }),
     thrown(function () { kv.put({id: 4}, 'k'); })].join());
req(s.put({id: 1}), 'put');
t.oncomplete = function () { log('complete ' + thrown(function () { t.objectStore('s'); })); };)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 3")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "NotFoundError,NotFoundError,InvalidAccessError,NotFoundError,DataError,DataError,none;"
                            "put ok 1;complete InvalidStateError");

    // A later session reads the stores from the file.
    js("db.close(); open('refused', 1);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js(R"JS(take(); var u = db.transaction(['s', 'kv', 'slots'], 'readwrite');
log([thrown(function () { u.objectStore('slots').put({slot: 'a'}, 'a'); }),
     thrown(function () { u.objectStore('kv').put('v', 'k2'); })].join());
req(u.objectStore('s').getAllKeys(), 's'); req(u.objectStore('kv').getAllKeys(), 'kv');)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 3")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "DataError,none;s ok [1];kv ok [\"k\",\"k2\"]");
}

// What a browser refuses by a transaction's mode and time, at the call: each write of a readonly
// transaction (no request is made), an index the store does not have or of a finished
// transaction, a mode a page cannot ask for, a transaction asked for while the upgrade runs or
// after close(), and a store or index made or deleted outside the upgrade. The next session finds
// the stores, indexes and records as they were.
TEST_F(StorageTest, CallsATransactionsModeOrTimeForbidsThrowAndChangeNothing) {
    js(kIdbHarness);
    js("function thrown(f) { try { f(); return 'none'; } catch (e) { return e.name; } }"
       "function makeStores(d) { var s = d.createObjectStore('s'); s.createIndex('i', 'v'); d.createObjectStore('t');"
       "  s.put({v: 1}, 'k');"
       "  log('in upgrade ' + thrown(function () { d.transaction('s'); }) + ' ' +"
       "      thrown(function () { d.transaction('s', 'readwrite'); })); }"
       "open('refusals', 1, makeStores);");
    ASSERT_TRUE(framesUntil("lines.length >= 3")) << js("lines.join(';')");
    EXPECT_EQ(js("take().split(';')[1]"), "in upgrade InvalidStateError InvalidStateError");

    js("var t = db.transaction('s'), s = t.objectStore('s');");
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"s.put({v: 9}, 'k')", "ReadOnlyError"},
        {"s.add({v: 2}, 'k2')", "ReadOnlyError"},
        {"s['delete']('k')", "ReadOnlyError"},
        {"s.clear()", "ReadOnlyError"},
        {"s.index('i').name", "none"},
        {"s.index('nope')", "NotFoundError"},
        {"db.transaction('t').objectStore('t').index('i')", "NotFoundError"},
        {"db.transaction('s', 'bad')", "TypeError"},
        {"db.transaction('s', 'versionchange')", "TypeError"},
        {"db.transaction('s', null)", "TypeError"},
        {"db.transaction()", "TypeError"},
        {"db.transaction('nope', 'bad')", "TypeError"},
        {"db.transaction('nope', 'versionchange')", "NotFoundError"},
        {"db.transaction(new Set(['t']), 'readwrite')", "none"},
        {"db.createObjectStore('z')", "InvalidStateError"},
        {"db.deleteObjectStore('s')", "InvalidStateError"},
        {"db.transaction('t', 'readwrite').objectStore('t').createIndex('j', 'w')", "InvalidStateError"},
        {"db.transaction('s', 'readwrite').objectStore('s').deleteIndex('i')", "InvalidStateError"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(js(std::string("thrown(function () { ") + c.call + "; })"), c.expected) << c.call;
    }

    js(R"JS(t.oncomplete = function () {
  log('finished ' + thrown(function () { s.index('i'); }));
  var a = db.transaction('s', 'readwrite'), as = a.objectStore('s');
  a.onabort = function () {
    log('aborted ' + thrown(function () { as.index('i'); }));
    db.close();
    log('closed ' + thrown(function () { db.transaction('s'); }));
  };
  a.abort();
};)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 3")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "finished InvalidStateError;aborted InvalidStateError;closed InvalidStateError");

    js("open('refusals', 1, makeStores);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take(); function list(l) { return Array.prototype.join.call(l, '+'); }"
       "var n = db.transaction(['s', 't']).objectStore('s'), o = n.transaction.objectStore('t');"
       "req(n.getAll(), 'values'); req(n.getAllKeys(), 'keys');"
       "log(list(db.objectStoreNames) + ' ' + list(n.indexNames) + ' ' + list(o.indexNames));");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "s+t i ;values ok [{\"v\":1}];keys ok [\"k\"]");
}

// An aborted upgrade leaves the database as it was, its version too: the page opens it at the
// version it uses, as after a reload, and finds its stores, indexes and records, none of the
// upgrade's.
TEST_F(StorageTest, AnAbortedUpgradeLeavesTheVersionItsStoresBelongTo) {
    js(kIdbHarness);
    js("function list(n) { return Array.prototype.join.call(n, '+'); }"
       "function makeStores(d) { var s = d.createObjectStore('s'); s.createIndex('i', 'v'); d.createObjectStore('t');"
       "  s.put({v: 1}, 'k1'); }"
       "open('rolled', 1, makeStores);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js(R"JS(take(); db.close();
var r2 = indexedDB.open('rolled', 2);
r2.onupgradeneeded = function () {
  var d = r2.result, s = r2.transaction.objectStore('s');
  d.createObjectStore('z'); d.deleteObjectStore('t'); s.createIndex('k', 'v'); s.put({v: 5}, 'kU');
  r2.transaction.abort();
};
r2.onerror = function (e) { e.preventDefault(); log('v2 ' + r2.error.name + ' ' + r2.result); };
r2.onsuccess = function () { log('v2 opened'); };)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "v2 AbortError undefined");

    const char* const reads = "var n = db.transaction(['s', 't']).objectStore('s');"
                              "log(db.version + ' ' + list(db.objectStoreNames) + ' ' + list(n.indexNames));"
                              "req(n.getAll(), 'values'); req(n.getAllKeys(), 'keys');";
    js("open('rolled', 1);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    ASSERT_EQ(js("take()"), "open rolled 1 null");
    js(reads);
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "1 s+t i;values ok [{\"v\":1}];keys ok [\"k1\"]");
    // Without a version it opens at the stored one.
    js("db.close(); open('rolled');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "open rolled 1 null");
}

// In the upgrade, as in a browser: a store or index name made again throws ConstraintError, one
// deleted that is not there NotFoundError, and every schema call from a timer, while the upgrade's
// transaction is still open but no longer active, TransactionInactiveError; none of them changes
// anything, in this session or the next.
TEST_F(StorageTest, SchemaCallsTheUpgradeRefusesThrowAndChangeNothing) {
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"d.createObjectStore('s')", "ConstraintError"},
        {"d.createObjectStore('t', {keyPath: 'id'})", "ConstraintError"},
        {"s.createIndex('i', 'w')", "ConstraintError"},
        {"d.deleteObjectStore('nope')", "NotFoundError"},
        {"s.deleteIndex('nope')", "NotFoundError"},
        {"d.createObjectStore('made')", "none"},
        {"late(function () { d.createObjectStore('late'); })", "TransactionInactiveError"},
        {"late(function () { s.createIndex('late', 'x'); })", "TransactionInactiveError"},
        {"late(function () { d.deleteObjectStore('t'); })", "TransactionInactiveError"},
        {"late(function () { s.deleteIndex('i'); })", "TransactionInactiveError"},
    };
    std::string calls;
    for (const auto& c : cases) calls += std::string("function (d, s, late) { return ") + c.call + "; },";
    js(kIdbHarness);
    js("function list(n) { return Array.prototype.join.call(n, '+'); }"
       "function thrown(f) { try { f(); return 'none'; } catch (e) { return e.name; } }"
       "var calls = [" + calls + "], results = [], timers = 0;"
       "function makeStores(d) { var s = d.createObjectStore('s'); s.createIndex('i', 'v'); d.createObjectStore('t');"
       "  s.put({v: 1}, 'k1');"
       "  calls.forEach(function (f, at) {"
       "    function late(g) { ++timers; setTimeout(function () { results[at] = thrown(g); --timers; }, 0); return 'late'; }"
       "    var now = thrown(function () { return f(d, s, late); }); if (results[at] === undefined) results[at] = now; });"
       "  r.transaction.oncomplete = function () { log('complete ' + timers); }; }"
       "var r = open('schema', 1, makeStores);");
    ASSERT_TRUE(framesUntil("lines.length >= 3")) << js("lines.join(';')");
    EXPECT_EQ(js("take().split(';').slice(1).join(';')"), "complete 0;open schema 1 null");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(js("results[" + std::to_string(i) + "]"), cases[i].expected) << cases[i].call;
    }

    const char* const reads = "var n = db.transaction(db.objectStoreNames).objectStore('s');"
                              "log(list(db.objectStoreNames) + ' ' + list(n.indexNames) + ' ' + n.index('i').keyPath);"
                              "req(n.index('i').getAllKeys(), 'by i');";
    js(reads);
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "made+s+t i v;by i ok [\"k1\"]");
    js("db.close(); open('schema', 1);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take();");
    js(reads);
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "made+s+t i v;by i ok [\"k1\"]");
}

// An index finds the records of every kind of store, as in a browser: a store with its key in the
// value, one with the key given beside the value, one that generates it, and one whose records
// were put before its index was made; stores may have indexes of one name. A put over a record
// moves it in the index; the next session finds the same.
TEST_F(StorageTest, AnIndexFindsTheRecordsOfEveryKindOfStore) {
    js(kIdbHarness);
    js(R"JS(function makeStores(d) {
  var a = d.createObjectStore('inl', {keyPath: 'id'}); a.createIndex('i', 'v'); a.put({id: 1, v: 5});
  var b = d.createObjectStore('out'); b.createIndex('i', 'v'); b.put({v: 5}, 'k1'); b.put({v: 6}, 'k2'); b.put('text', 'k3');
  var g = d.createObjectStore('gen', {autoIncrement: true}); g.createIndex('i', 'v'); g.add({v: 7}); g.add({w: 7});
  var c = d.createObjectStore('later'); c.put({v: 5}, 1); c.put({w: 1}, 2); c.put({v: 'x'}, 3); c.createIndex('i', 'v');
}
function reads(done) {
  var t = db.transaction(['inl', 'out', 'gen', 'later']), out = [];
  ['inl', 'out', 'gen', 'later'].forEach(function (n) {
    var ix = t.objectStore(n).index('i'), walked = [];
    ix.count().onsuccess = function (e) { out.push(n + ' count ' + e.target.result); };
    ix.openCursor().onsuccess = function (e) {
      var c = e.target.result;
      if (!c) { out.push(n + ' ' + walked.join(',')); return; }
      walked.push(c.key + '>' + c.primaryKey + '=' + JSON.stringify(c.value)); c['continue']();
    };
  });
  t.oncomplete = function () { log(out.sort().join(' | ')); };
}
open('kinds', 1, makeStores);)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 2")) << js("lines.join(';')");
    // What each index walks and counts, "out" walking as given.
    const auto found = [](const std::string& out) {
        return std::string(R"(gen 7>1={"v":7} | gen count 1 | inl 5>1={"id":1,"v":5} | inl count 1 | )"
                           R"(later 5>1={"v":5},x>3={"v":"x"} | later count 2 | out )") +
               out + " | out count 2";
    };
    js("take(); reads();");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), found(R"(5>k1={"v":5},6>k2={"v":6})"));

    js(R"JS(var w = db.transaction('out', 'readwrite'), ws = w.objectStore('out');
ws.put({v: 4}, 'k2');
req(ws.index('i').get(4), 'get 4'); req(ws.index('i').get(6), 'get 6'); req(ws.index('i').getAllKeys(), 'keys');)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), R"(get 4 ok {"v":4};get 6 ok undefined;keys ok ["k2","k1"])");

    js("db.close(); open('kinds', 1);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take(); reads();");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), found(R"(4>k2={"v":4},5>k1={"v":5})"));
}

// indexedDB.cmp orders keys of every kind as a browser does (numbers, dates, texts, binaries,
// arrays), and throws DataError for what is no key.
TEST_F(StorageTest, KeysOfEveryKindCompareAndWhatIsNoKeyThrows) {
    js(kIdbHarness);
    js(R"JS(function cmpOf(a, b) { try { return String(indexedDB.cmp(a, b)); } catch (e) { return e.name; } }
var cyclic = [1]; cyclic.push(cyclic);)JS");
    const struct {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"'a'", "[1]", "-1"},
        {"[1]", "'a'", "1"},
        {"new Date(0)", "1e300", "1"},
        {"new Date(5)", "'a'", "-1"},
        {"new Date(5)", "new Date(6)", "-1"},
        {"new Date(6)", "new Date(6)", "0"},
        {"'zzz'", "new Uint8Array([0])", "-1"},
        {"new Uint8Array([1, 2])", "new Uint8Array([1, 3]).buffer", "-1"},
        {"new Uint8Array([255])", "new Int8Array([1])", "1"},
        {"new Uint8Array([1])", "new Uint8Array([1, 0])", "-1"},
        {"new ArrayBuffer(0)", "[]", "-1"},
        {"[1, 'a']", "[1, 2]", "1"},
        {"[1, 2]", "[1]", "1"},
        {"[[1], 'b']", "[[1], 'b']", "0"},
        {"[]", "[]", "0"},
        {"-Infinity", "Infinity", "-1"},
        {"NaN", "1", "DataError"},
        {"null", "1", "DataError"},
        {"undefined", "1", "DataError"},
        {"true", "1", "DataError"},
        {"({})", "1", "DataError"},
        {"1", "[1, NaN]", "DataError"},
        {"new Date(NaN)", "1", "DataError"},
        {"cyclic", "1", "DataError"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(js(std::string("cmpOf(") + c.a + ", " + c.b + ")"), c.expected) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(js("try { indexedDB.cmp(1); 'none' } catch (e) { e.name }"), "TypeError");
}

// A key path 'a.b' names member b of member a, for the store's key, an index's key and a
// generated key, as in a browser; the key is kept in its own column, so the record is found by
// its key in this and in later sessions.
TEST_F(StorageTest, ADottedKeyPathNamesAMemberOfAMember) {
    js(kIdbHarness);
    js("function makeStores(d) { d.createObjectStore('nested', {keyPath: 'a.b'}).createIndex('byC', 'a.c');"
       "  d.createObjectStore('made', {keyPath: 'p.id', autoIncrement: true}); }"
       "open('dotted', 1, makeStores);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js(R"JS(take(); var t = db.transaction(['nested', 'made'], 'readwrite'), s = t.objectStore('nested');
var m = t.objectStore('made');
function refused(f) { try { f(); return 'stored'; } catch (e) { return e.name; } }
req(s.add({a: {b: 'kk', c: 5}, t: true}), 'add'); req(s.put({a: {b: 7, c: 5}, 'a.b': 'literal'}), 'put');
log('no member ' + refused(function () { s.add({a: {c: 1}}); }));
log('literal name only ' + refused(function () { s.add({'a.b': 'x'}); }));
req(m.add({t: 1}), 'gen'); req(m.add({p: {q: 2}}), 'gen in');
log('no object on the way ' + refused(function () { m.add({p: 5}); }));)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 7")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "no member DataError;literal name only DataError;no object on the way DataError;"
                            "add ok \"kk\";put ok 7;gen ok 1;gen in ok 2");
    js(R"JS(var r = db.transaction(['nested', 'made']), rs = r.objectStore('nested');
req(rs.get('kk'), 'get'); req(rs.getKey('kk'), 'getKey'); req(rs.count('kk'), 'count');
req(rs.getAllKeys(), 'keys'); req(rs.index('byC').getAllKeys(5), 'byC');
req(r.objectStore('made').getAll(), 'made');
rs.openCursor().onsuccess = function (e) { var c = e.target.result; if (c) { log('at ' + c.key + '/' + c.primaryKey);
  c['continue'](); } };)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 8"));
    EXPECT_EQ(js("take()"), "get ok {\"a\":{\"b\":\"kk\",\"c\":5},\"t\":true};getKey ok \"kk\";count ok 1;"
                            "keys ok [7,\"kk\"];byC ok [7,\"kk\"];"
                            "made ok [{\"t\":1,\"p\":{\"id\":1}},{\"p\":{\"q\":2,\"id\":2}}];at 7/7;at kk/kk");

    // Read back in a later session.
    js("db.close(); open('dotted', 1, makeStores);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take(); req(db.transaction('nested').objectStore('nested').get('kk'), 'again');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "again ok {\"a\":{\"b\":\"kk\",\"c\":5},\"t\":true}");
}

// A lookup given what is no key throws DataError at the call, as a browser's, so the transaction
// goes on and keeps its writes; an absent optional query still means every record.
TEST_F(StorageTest, ALookupGivenNoKeyThrowsAtTheCallAndTheTransactionKeepsItsWrites) {
    js(kIdbHarness);
    js("open('lookups', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}).createIndex('byN', 'n'); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js(R"JS(take();
var t = db.transaction('scores', 'readwrite'), s = t.objectStore('scores'), ix = s.index('byN');
t.oncomplete = function () { log('complete'); };
t.onabort = function () { log('aborted'); };
s.put({id: 1, n: 5}); s.put({id: 2, n: 6});
var calls = {
  get: function (q) { return s.get(q); }, getKey: function (q) { return s.getKey(q); },
  'delete': function (q) { return s['delete'](q); }, count: function (q) { return s.count(q); },
  getAll: function (q) { return s.getAll(q); }, openCursor: function (q) { return s.openCursor(q); },
  openKeyCursor: function (q) { return s.openKeyCursor(q); }, indexGet: function (q) { return ix.get(q); },
  indexCount: function (q) { return ix.count(q); }, indexCursor: function (q) { return ix.openCursor(q); }
};
var seen = [];
Object.keys(calls).forEach(function (name) {
  [{}, null, undefined, NaN, true].forEach(function (q) {
    try { calls[name](q); seen.push(name + ':ok'); } catch (e) { seen.push(name + ':' + e.name); }
  });
});
log(seen.join(' '));)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 2")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"),
              "get:DataError get:DataError get:DataError get:DataError get:DataError "
              "getKey:DataError getKey:DataError getKey:DataError getKey:DataError getKey:DataError "
              "delete:DataError delete:DataError delete:DataError delete:DataError delete:DataError "
              "count:DataError count:ok count:ok count:DataError count:DataError "
              "getAll:DataError getAll:ok getAll:ok getAll:DataError getAll:DataError "
              "openCursor:DataError openCursor:ok openCursor:ok openCursor:DataError openCursor:DataError "
              "openKeyCursor:DataError openKeyCursor:ok openKeyCursor:ok openKeyCursor:DataError "
              "openKeyCursor:DataError "
              "indexGet:DataError indexGet:DataError indexGet:DataError indexGet:DataError indexGet:DataError "
              "indexCount:DataError indexCount:ok indexCount:ok indexCount:DataError indexCount:DataError "
              "indexCursor:DataError indexCursor:ok indexCursor:ok indexCursor:DataError indexCursor:DataError;"
              "complete");
    js("req(db.transaction('scores').objectStore('scores').getAllKeys(), 'kept');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "kept ok [1,2]");
}

}  // namespace
}  // namespace larch::playertest
