// The web adapter's storages and indexedDB on the engine's real SQLite files: items, the members a
// storage does not have, and IndexedDB open with its upgrade, store requests, indexes and cursors.
#include "tests/engine/scripts/services/services_storage_fixture.h"

namespace larch::playertest {
namespace {

TEST_F(StorageTest, BothStoragesKeepItemsApart) {
    for (const char* name : {"localStorage", "sessionStorage"}) {
        const std::string s = name;
        const std::string other = s == "localStorage" ? "sessionStorage" : "localStorage";
        EXPECT_EQ(js(s + ".getItem('absent') === null"), "true") << name;
        js(s + ".setItem('k', 'v1'); " + s + ".setItem('k', 'v2'); " + s + ".setItem('gone', 'x');");
        EXPECT_EQ(js(s + ".getItem('k') + ',' + " + other + ".getItem('k_" + s + "')"), "v2,null") << name;
        js(s + ".removeItem('gone');");
        EXPECT_EQ(js(s + ".getItem('gone') === null"), "true") << name;
        // As games of this engine expect: no length, no key(), no items as members.
        EXPECT_EQ(js("[typeof " + s + ".length, typeof " + s + ".key, typeof " + s + ".k].join()"),
                  "undefined,undefined,undefined") << name;
        js(s + ".clear();");
        EXPECT_EQ(js(s + ".getItem('k') === null"), "true") << name;
    }
    js("localStorage.setItem('best', '42');");
    EXPECT_EQ(js("sessionStorage.getItem('best') === null && localStorage.getItem('best')"), "42");
}

// As in a browser: a value over the origin's quota throws QuotaExceededError, and what was stored
// stays.
TEST_F(StorageTest, AnItemOverTheQuotaThrowsQuotaExceededErrorAndLosesNothing) {
    for (const char* name : {"localStorage", "sessionStorage"}) {
        const std::string s = name;
        js(s + ".setItem('keep', 'old'); var big = new Array(6 * 1024 * 1024 + 1).join('x'); var caught = 'none';"
               "try { " + s + ".setItem('keep', big); } catch (e) {"
               "  caught = e.name + ' ' + e.code + ' ' + (e instanceof DOMException) + ' ' + (e instanceof Error); }");
        EXPECT_EQ(js("caught"), "QuotaExceededError 22 true true") << name;
        EXPECT_EQ(js(s + ".getItem('keep') === 'old'"), "true") << name;
        js(s + ".setItem('fits', new Array(1024 * 1024 + 1).join('y'));");
        EXPECT_EQ(js(s + ".getItem('fits').length"), "1048576") << name;
        js(s + ".clear();");
    }
}

TEST_F(StorageTest, IndexedDBOpenUpgradeAndStoreRequests) {
    js(kIdbHarness);
    js("open('game', 1, function (d) { var s = d.createObjectStore('scores', {keyPath: 'id'});"
       "log('store ' + s.keyPath + ' ' + d.objectStoreNames.length + ' ' + d.objectStoreNames.item(0));"
       "s.createIndex('byLevel', 'level', {unique: false}); log('indexes ' + s.indexNames.contains('byLevel')); });");
    ASSERT_TRUE(framesUntil("lines.length >= 4"));
    EXPECT_EQ(js("take()"), "upgrade done versionchange true;store id 1 scores;indexes true;open game 1 null");

    js("req(store().add({id: 'a', level: 3, best: 10}), 'add'); req(store().put({id: 'b', level: 5, best: 7}), 'put');");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "add ok \"a\";put ok \"b\"");

    js("req(store().get('a'), 'get'); req(store().count(), 'count');");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    const std::string got = js("take()");
    EXPECT_NE(got.find("\"best\":10"), std::string::npos) << got;
    EXPECT_NE(got.find("count ok 2"), std::string::npos) << got;

    // As a browser's: getAll answers the records in key order, getAllKeys their keys.
    js("req(store().getAll(), 'all'); req(store().getAllKeys(), 'keys'); req(store().getAll('b'), 'b');"
       "req(store().getAll(null, 1), 'first');");
    ASSERT_TRUE(framesUntil("lines.length >= 4"));
    EXPECT_EQ(js("take()"), "all ok [{\"id\":\"a\",\"level\":3,\"best\":10},{\"id\":\"b\",\"level\":5,\"best\":7}];"
                            "keys ok [\"a\",\"b\"];b ok [{\"id\":\"b\",\"level\":5,\"best\":7}];"
                            "first ok [{\"id\":\"a\",\"level\":3,\"best\":10}]");

    js("req(store()['delete']('a'), 'del');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take(); req(store().count(), 'count');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "count ok 1");
    // A name the transaction was not given has no store: as in a browser, NotFoundError.
    EXPECT_EQ(js("try { db.transaction('scores').objectStore('other'); 'none' } catch (e) { e.name }"),
              "NotFoundError");
}

// A page that creates its stores by the versions of the upgrade event, as pages written for a
// browser do, makes them on the first open and the next version's on a raise.
TEST_F(StorageTest, UpgradeEventsCarryTheOldAndNewVersion) {
    js(kIdbHarness);
    js("open('versions', 1, null).onupgradeneeded = function (e) {"
       "  log('up ' + e.oldVersion + ' ' + e.newVersion);"
       "  if (e.oldVersion < 1) e.target.result.createObjectStore('scores', {keyPath: 'id'}); };");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "up 0 1;open versions 1 null");
    js("db.close(); open('versions', 3, null).onupgradeneeded = function (e) {"
       "  log('up ' + e.oldVersion + ' ' + e.newVersion + ' ' + e.target.result.version); };");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "up 1 3 3;open versions 3 null");
    js("req(store().put({id: 'k', level: 1}), 'put');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "put ok \"k\"");
}

// The migration of a page that opens without a version to read where its database is, then asks
// for the next one: as in a browser, the stored version is read, the next one upgrades, and a
// version below the stored one fails with VersionError.
TEST_F(StorageTest, OpenWithoutAVersionReadsTheStoredOneForTheNextMigration) {
    js(kIdbHarness);
    js("open('migrate', 3, function (d) { d.createObjectStore('scores', {keyPath: 'id'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "upgrade done versionchange true;open migrate 3 null");
    js("db.close(); var r = indexedDB.open('migrate');"
       "r.onupgradeneeded = function () { log('no-version upgrade'); };"
       "r.onsuccess = function () { var v = r.result.version; log('no-version ' + v); r.result.close();"
       "  var next = indexedDB.open('migrate', v + 1);"
       "  next.onupgradeneeded = function (e) { log('next up ' + e.oldVersion + ' ' + e.newVersion);"
       "    next.result.createObjectStore('t'); };"
       "  next.onsuccess = function () { db = next.result;"
       "    log('next ' + db.version + ' ' + db.objectStoreNames.contains('t')); }; };");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "no-version 3;next up 3 4;next 4 true");
    js("req(db.transaction('t', 'readwrite').objectStore('t').put(1, 'k'), 'put');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "put ok \"k\"");

    js("db.close(); var low = indexedDB.open('migrate', 2);"
       "low.onupgradeneeded = function () { log('low upgrade'); };"
       "low.onsuccess = function () { log('low success'); };"
       "low.onerror = function () { log('low ' + low.error.name + ' ' + String(low.result)); };"
       "var zero = 'none'; try { indexedDB.open('migrate', 0); } catch (e) { zero = e.name; } log('zero ' + zero);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "zero TypeError;low VersionError null");
}

// A transaction completes once its requests are answered, and abort() rolls its writes back, as
// the IndexedDB API defines them; a page that waits for its save to complete sees it.
TEST_F(StorageTest, TransactionsCompleteAndAbortedOnesLeaveNothing) {
    js(kIdbHarness);
    js("var r = open('game', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'});"
       "  r.transaction.oncomplete = function () { log('upgrade complete'); }; });");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "upgrade done versionchange true;upgrade complete;open game 1 null");

    js("var t = db.transaction(['scores'], 'readwrite'); t.objectStore('scores').put({id: 'a', best: 1});"
       "t.oncomplete = function (e) { log('complete ' + (e.target === t)); };"
       "t.addEventListener('complete', function () { log('listener'); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "complete true;listener");

    // Aborted: its put and its add are gone, and "abort" comes instead of "complete".
    js("var u = db.transaction(['scores'], 'readwrite'), s = u.objectStore('scores');"
       "req(s.put({id: 'a', best: 99}), 'put'); req(s.add({id: 'b', best: 2}), 'add');"
       "u.oncomplete = function () { log('complete'); };"
       "u.addEventListener('abort', function () { log('abort ' + u.error); }); u.abort();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('abort null') >= 0"));
    runFrames(2);
    EXPECT_EQ(js("take()"), "put err 20;add err 20;abort null");
    EXPECT_EQ(js("u.stores.scores.transaction === u && s.transaction.error"), "null");
    js("req(store('readonly').get('a'), 'get'); req(store('readonly').count(), 'count');");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    const std::string kept = js("take()");
    EXPECT_NE(kept.find("\"best\":1"), std::string::npos) << kept;
    EXPECT_NE(kept.find("count ok 1"), std::string::npos) << kept;

    // An error that no handler prevents aborts the transaction: the add of a key already there.
    js("var w = db.transaction(['scores'], 'readwrite'), ws = w.objectStore('scores');"
       "ws.put({id: 'c', best: 3}); ws.add({id: 'a', best: 5});"
       "w.onerror = function () { log('error'); }; w.onabort = function () { log('abort'); };"
       "w.oncomplete = function () { log('complete'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "error;abort");
    js("req(store('readonly').count(), 'count');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "count ok 1");

    // A finished transaction cannot be aborted.
    EXPECT_EQ(js("try { t.abort(); 'none' } catch (e) { e.name }"), "InvalidStateError");
}

// As in a browser, deleting a database answers a request whose success comes in a later turn;
// the database is gone, so opening it again upgrades it anew.
TEST_F(StorageTest, DeletingADatabaseAnswersARequest) {
    js(kIdbHarness);
    js("open('gone', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); db.close(); var d = indexedDB.deleteDatabase('gone');"
       "d.onsuccess = function (e) { log('deleted ' + (e.target === d) + ' ' + d.readyState); };"
       "log('asked ' + d.readyState);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "asked pending;deleted true done");
    js("open('gone', 1);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "upgrade done versionchange true;open gone 1 null");
}

// As a browser answers a write it cannot store: a value without its key throws DataError from
// add() and put() (the transaction goes on), a key already stored fails with ConstraintError, and
// any other refusal is not named as one (here an update naming a member no record had).
TEST_F(StorageTest, WritesThatCannotBeStoredFailWithTheirCause) {
    js(kIdbHarness);
    js("open('game', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}); d.createObjectStore('kv'); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var t = db.transaction(['scores', 'kv'], 'readwrite'), s = t.objectStore('scores'), kv = t.objectStore('kv');"
       "function thrown(f) { try { f(); return 'none'; } catch (e) { return e.name; } }"
       "log([thrown(function () { s.add({level: 1}); }), thrown(function () { s.put({level: 1}); }),"
       "     thrown(function () { kv.add('v'); }), thrown(function () { kv.put('v', {}); }),"
       "     thrown(function () { kv.put(function () {}, 'f'); })].join());"
       "function named(r, name) { r.onsuccess = function () { log(name + ' ok'); };"
       "  r.onerror = function (e) { log(name + ' ' + e.target.error.name); e.preventDefault(); }; }"
       "named(s.add({id: 'a', level: 1}), 'first'); named(s.add({id: 'a', level: 2}), 'again');"
       "named(s.put({id: 'a', unseen: 1}), 'new member');"
       "t.oncomplete = function () { log('complete'); }; t.onabort = function () { log('abort'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 5"));
    EXPECT_EQ(js("take()"), "DataError,DataError,DataError,DataError,DataCloneError;first ok;again ConstraintError;"
                            "new member ok;complete");
    js("req(store().count(), 'count');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "count ok 1");
}

// clear() empties the store and leaves it there: an add after it in the same transaction succeeds,
// and the next session's transactions still find the store.
TEST_F(StorageTest, ClearEmptiesTheStoreForThisAndLaterSessions) {
    js(kIdbHarness);
    js("open('cleared', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var t = db.transaction(['scores'], 'readwrite'), s = t.objectStore('scores');"
       "s.put({id: 'a'}); s.put({id: 'b'}); req(s.clear(), 'clear'); req(s.add({id: 'fresh', n: 1}), 'add');"
       "t.oncomplete = function () { log('complete'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "clear ok undefined;add ok \"fresh\";complete");
    js("db.close(); open('cleared', 1, null);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "open cleared 1 null");
    js("req(store('readonly').getAll(), 'all');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "all ok [{\"id\":\"fresh\",\"n\":1}]");
}

// As in a browser, an exception thrown by a request's success handler or listener aborts its
// transaction: the write is rolled back.
TEST_F(StorageTest, AThrowingSuccessHandlerAbortsItsTransaction) {
    js(kIdbHarness);
    js("open('throws', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    for (const char* how : {"r.onsuccess = function () { throw new Error('page fault'); };",
                            "r.addEventListener('success', function () { throw new Error('page fault'); });"}) {
        js(std::string("take(); var t = db.transaction(['scores'], 'readwrite'), r = t.objectStore('scores').put({id: 1});") +
           how + "t.oncomplete = function () { log('complete'); };"
                 "t.onabort = function () { log('abort ' + t.error.name); };");
        ASSERT_TRUE(framesUntil("lines.length >= 1")) << how;
        EXPECT_EQ(js("take()"), "abort AbortError") << how;
        js("req(store('readonly').get(1), 'get');");
        ASSERT_TRUE(framesUntil("lines.length >= 1")) << how;
        EXPECT_EQ(js("take()"), "get ok undefined") << how;
    }
}

// A value kept whole (under a key given beside it, or in an auto-increment store without a key
// path) comes back as a browser's clone gives it, for values made in this run and, read as JSON,
// for those kept before; getAll(query) finds only the key itself, not a text that reads as it.
TEST_F(StorageTest, ValuesKeptWholeComeBackAsTheyWerePut) {
    js(kIdbHarness);
    js("open('clones', 1, function (d) { d.createObjectStore('kv'); d.createObjectStore('auto', {autoIncrement: true}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js(R"JS(take(); var t = db.transaction(['kv', 'auto'], 'readwrite'), kv = t.objectStore('kv');
var save = {when: new Date(86400000), bytes: new Uint8Array([1, 2, 255]), f: new Float32Array([1.5, NaN]),
  buf: new Uint16Array([7, 65535]).buffer, m: new Map([['a', new Date(5)]]), set: new Set([1, 'x']),
  odd: [NaN, -0, Infinity, undefined], $: 'dollar', nested: {$: {v: 1}}, gone: undefined};
kv.put(save, 'save'); kv.put(new Date(7), 1.5);
t.objectStore('auto').add(new Int32Array([-1, 3]));
save.when.setTime(0); save.bytes[0] = 9;
t.db.nativeDb.store_put('kv', {}, 'id', {id: 'old', $value: '{"d":"1970-01-01T00:00:00.007Z","$":1}'});
t.oncomplete = function () { log('complete'); };)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js(R"JS(take(); var r = db.transaction(['kv', 'auto']); var kinds = function (v) { return Object.prototype.toString.call(v).slice(8, -1); };
r.objectStore('kv').get('save').onsuccess = function (e) { var v = e.target.result;
  log([kinds(v.when), v.when.getTime(), kinds(v.bytes), Array.from(v.bytes), kinds(v.f), v.f[0], isNaN(v.f[1]),
       kinds(v.buf), Array.from(new Uint16Array(v.buf)), kinds(v.m), kinds(v.m.get('a')), v.m.get('a').getTime(),
       kinds(v.set), v.set.has('x'), isNaN(v.odd[0]), 1 / v.odd[1], v.odd[2], v.odd.length, 3 in v.odd, v.$,
       v.nested.$.v, 'gone' in v].join(' ')); };
r.objectStore('auto').get(1).onsuccess = function (e) { log(kinds(e.target.result) + ' ' + Array.from(e.target.result)); };
r.objectStore('kv').get('old').onsuccess = function (e) { log(JSON.stringify(e.target.result)); };
req(r.objectStore('kv').getAll('1.5'), 'text key'); req(r.objectStore('kv').getAllKeys(1.5), 'number key');)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 5"));
    EXPECT_EQ(js("take()"),
              "Date 86400000 Uint8Array 1,2,255 Float32Array 1.5 true ArrayBuffer 7,65535 Map Date 5 Set true true "
              "-Infinity Infinity 4 true dollar 1 true;Int32Array -1,3;{\"d\":\"1970-01-01T00:00:00.007Z\",\"$\":1};"
              "text key ok [];number key ok [1.5]");
}

// A game's asset cache keeps Blobs, and saves hold objects that refer to each other: as a browser's
// structured clone, a Blob comes back a Blob with its bytes, RegExp and Boolean objects as
// themselves, a cycle and a shared member as they were put, a hole as a hole; a value nested
// deeper than a clone may go is refused with DataCloneError.
TEST_F(StorageTest, ValuesKeptWholeKeepBlobsCyclesAndSharedMembers) {
    js(kIdbHarness);
    js("open('clones2', 1, function (d) { d.createObjectStore('kv'); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js(R"JS(take(); var t = db.transaction('kv', 'readwrite'), kv = t.objectStore('kv');
var cyc = {name: 'c'}; cyc.self = cyc; var sh = {x: 1};
kv.put(cyc, 'cyc'); kv.put({a: sh, b: sh}, 'shared'); kv.put(new Blob(['hi', new Uint8Array([0, 255])], {type: 'text/plain'}), 'blob');
kv.put([/ab+c/gi, new Boolean(false), [1, , 3]], 'misc');
var deep = {}; for (var i = 0; i < 5000; ++i) deep = {d: deep};
try { kv.put(deep, 'deep'); log('deep stored'); } catch (e) { log('deep ' + e.name); }
t.oncomplete = function () { log('complete'); };)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "deep DataCloneError;complete");
    js(R"JS(var r = db.transaction('kv').objectStore('kv'); var kinds = function (v) { return Object.prototype.toString.call(v).slice(8, -1); };
r.get('cyc').onsuccess = function (e) { var v = e.target.result; log(v.name + ' ' + (v.self === v)); };
r.get('shared').onsuccess = function (e) { var v = e.target.result; log(v.a.x + ' ' + (v.a === v.b)); };
r.get('misc').onsuccess = function (e) { var v = e.target.result;
  log([kinds(v[0]), String(v[0]), kinds(v[1]), String(v[1]), v[2].length, 1 in v[2], v[2][2]].join(' ')); };
r.get('blob').onsuccess = function (e) { var b = e.target.result;
  b.arrayBuffer().then(function (buf) { log([kinds(b), b instanceof Blob, b.size, b.type, Array.from(new Uint8Array(buf))].join(' ')); }); };)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 4"));
    EXPECT_EQ(js("take()"), "c true;1 true;RegExp /ab+c/gi Boolean false 3 false 3;Blob true 4 text/plain 104,105,0,255");
}

// The flows of small key-value libraries and of pages that migrate their schema: open without a
// version makes the database at version 1 and runs the upgrade, the upgrade's transaction reaches
// stores made before, handlers added with addEventListener are called, and a cursor deletes and
// updates the records it walks.
TEST_F(StorageTest, KeyValueLibraryAndMigrationFlows) {
    js(std::string(kIdbHarness) + R"JS(
var r0 = indexedDB.open('kvlib');
r0.addEventListener('upgradeneeded', function (e) { log('upgrade ' + e.oldVersion + ' ' + e.newVersion);
  e.target.result.createObjectStore('keyval'); e.target.result.createObjectStore('scores', {keyPath: 'id'});
  log('same store ' + (e.target.transaction.objectStore('keyval') !== null)); });
r0.addEventListener('success', function (e) { db = e.target.result; log('open ' + db.version);
  var t = db.transaction('keyval', 'readwrite'); t.objectStore('keyval').put('v1', 'k1');
  t.addEventListener('complete', function () { var g = db.transaction('keyval').objectStore('keyval').get('k1');
    g.addEventListener('success', function () { log('read ' + g.result); }); }); });
)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 4"));
    EXPECT_EQ(js("take()"), "upgrade 0 1;same store true;open 1;read v1");

    // The next version's upgrade reaches the stores of the first, to read and write them.
    js("db.close(); var r1 = indexedDB.open('kvlib', 2); r1.onupgradeneeded = function (e) {"
       "  var s = e.target.transaction.objectStore('scores'); log('upgrade store ' + (s && s.keyPath));"
       "  s.put({id: 1, n: 1}); s.put({id: 2, n: 2}); s.put({id: 3, n: 3}); };"
       "r1.onsuccess = function (e) { db = e.target.result; log('open ' + db.version); };");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "upgrade store id;open 2");

    // A cursor's delete() and update() act on the record under it, and the walk goes on.
    js("var c = store().openCursor(); c.onsuccess = function (e) { var cur = e.target.result;"
       "  if (!cur) { req(store('readonly').getAll(), 'left'); return; }"
       "  if (cur.value.n === 2) cur['delete'](); else cur.update({id: cur.key, n: cur.value.n * 10});"
       "  cur['continue'](); };");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "left ok [{\"id\":1,\"n\":10},{\"id\":3,\"n\":30}]");
}

// A page that logs what its cursor deletes as it walks: as in a browser, each delete() and
// update() is answered before the step that follows it, with the cursor still on its record.
TEST_F(StorageTest, ACursorsOwnRequestsAreAnsweredBeforeItsNextStep) {
    js(kIdbHarness);
    js("open('walk', 1, function (d) { var s = d.createObjectStore('scores', {keyPath: 'id'});"
       "  s.put({id: 1, n: 1}); s.put({id: 2, n: 2}); s.put({id: 3, n: 3}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var ev = []; var t = db.transaction('scores', 'readwrite'); var c = t.objectStore('scores').openCursor();"
       "c.onsuccess = function () { var cur = c.result; if (!cur) { ev.push('end'); return; } ev.push('at ' + cur.key);"
       "  var r = cur.key === 2 ? cur.update({id: 2, n: 20}) : cur['delete']();"
       "  r.onsuccess = function () { ev.push((cur.key === 2 ? 'updated ' : 'deleted ') + cur.primaryKey); };"
       "  cur['continue'](); };"
       "t.oncomplete = function () { log(ev.join()); req(store('readonly').getAll(), 'left'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "at 1,deleted 1,at 2,updated 2,at 3,deleted 3,end;left ok [{\"id\":2,\"n\":20}]");
}

// As in a browser, each step goes on from the cursor's position over the records as they are by
// then: a record put ahead of it is reached, one deleted ahead is not, and an index cursor meets
// again a record whose update moved it further along its key order.
TEST_F(StorageTest, ACursorWalksTheRecordsAsTheyAreAtEachStep) {
    js(kIdbHarness);
    js("open('live', 1, function (d) { d.createObjectStore('kv');"
       "  var s = d.createObjectStore('scores', {keyPath: 'id'}); s.createIndex('v', 'v'); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var t = db.transaction(['kv', 'scores'], 'readwrite'), kv = t.objectStore('kv'), sc = t.objectStore('scores');"
       "kv.put(1, 'k1'); kv.put(3, 'k3'); sc.put({id: 1, v: 1}); sc.put({id: 2, v: 2}); sc.put({id: 3, v: 3});"
       "var walked = {store: [], index: [], advance: []};"
       "kv.openCursor().onsuccess = function (e) { var c = e.target.result; if (!c) return; walked.store.push(c.key);"
       "  if (c.key === 'k1') { kv.put(5, 'k5'); kv['delete']('k3'); } c['continue'](); };"
       "sc.index('v').openCursor().onsuccess = function (e) { var c = e.target.result; if (!c) return;"
       "  walked.index.push(c.key + '>' + c.primaryKey);"
       "  if (c.primaryKey === 3) sc['delete'](3); else if (c.key < 10) c.update({id: c.primaryKey, v: c.key + 10});"
       "  c['continue'](); };"
       "var a = kv.openCursor(); a.onsuccess = function () { walked.advance.push(a.result ? a.result.key : null);"
       "  if (a.result) a.result.advance(5); };"
       "t.oncomplete = function () { log(JSON.stringify(walked)); };");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), R"({"store":["k1","k5"],"index":["1>1","2>2","3>3","11>1","12>2"],"advance":["k1",null]})");
}

// The key-value store of a save library (no key path, the key beside the value) and the two
// auto-increment kinds keep every value as a browser does, across a reopen too.
TEST_F(StorageTest, KeyValueAndAutoIncrementStoresKeepWhatIsPut) {
    js(kIdbHarness);
    js("function makeStores(d) { d.createObjectStore('keyval'); d.createObjectStore('events', {autoIncrement: true});"
       "  d.createObjectStore('scores', {keyPath: 'id', autoIncrement: true}); }"
       "open('saves', 1, makeStores);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var t = db.transaction(['keyval', 'events', 'scores'], 'readwrite');"
       "var kv = t.objectStore('keyval'), ev = t.objectStore('events'), sc = t.objectStore('scores');"
       "req(kv.put({level: 4, bag: {gold: 7}}, 'save'), 'save'); req(kv.put('Ann', 'name'), 'name');"
       "req(kv.put(12345, 'best'), 'best'); req(kv.put([1, 0, 1], 'flags'), 'flags');"
       "req(ev.add({type: 'start'}), 'ev1'); req(ev.add({type: 'jump'}), 'ev2');"
       "req(sc.add({name: 'ann', score: 10}), 'sc1'); req(sc.put({name: 'bob', score: 20}), 'sc2');"
       "t.oncomplete = function () { log('complete'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 9"));
    EXPECT_EQ(js("take()"), "save ok \"save\";name ok \"name\";best ok \"best\";flags ok \"flags\";"
                            "ev1 ok 1;ev2 ok 2;sc1 ok 1;sc2 ok 2;complete");

    js("var r = db.transaction(['keyval', 'events', 'scores']);"
       "['save', 'name', 'best', 'flags', 'none'].forEach(function (k) { req(r.objectStore('keyval').get(k), k); });"
       "req(r.objectStore('keyval').getAllKeys(), 'keys'); req(r.objectStore('keyval').count(), 'count');"
       "req(r.objectStore('events').getAll(), 'events'); req(r.objectStore('scores').getAll(), 'scores');");
    ASSERT_TRUE(framesUntil("lines.length >= 9"));
    EXPECT_EQ(js("take()"), "save ok {\"level\":4,\"bag\":{\"gold\":7}};name ok \"Ann\";best ok 12345;"
                            "flags ok [1,0,1];none ok undefined;keys ok [\"best\",\"flags\",\"name\",\"save\"];"
                            "count ok 4;events ok [{\"type\":\"start\"},{\"type\":\"jump\"}];"
                            "scores ok [{\"name\":\"ann\",\"score\":10,\"id\":1},{\"name\":\"bob\",\"score\":20,\"id\":2}]");

    // A later connection goes on from the keys stored, and a value put again replaces the old one.
    js("db.close(); open('saves', 1, null);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take(); var u = db.transaction(['keyval', 'events'], 'readwrite');"
       "req(u.objectStore('events').add('land'), 'ev3'); req(u.objectStore('keyval').put({level: 5}, 'save'), 'again');"
       "u.oncomplete = function () { req(db.transaction('events').objectStore('events').get(3), 'get3');"
       "  req(db.transaction('keyval').objectStore('keyval').get('save'), 'save'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 4"));
    EXPECT_EQ(js("take()"), "ev3 ok 3;again ok \"save\";get3 ok \"land\";save ok {\"level\":5}");
}

// As in a browser, a store's key generator never gives a key twice: after keys 1 and 2 and a clear
// the next add gets 3, in this session and the next; after its highest key (an explicit 10) is
// deleted, 11; a transaction that aborts takes back what it counted; a store made again starts at 1.
TEST_F(StorageTest, TheKeyGeneratorGoesOnAfterAClearOrADelete) {
    js(kIdbHarness);
    js("function makeStores(d) { d.createObjectStore('events', {autoIncrement: true});"
       "  d.createObjectStore('scores', {keyPath: 'id', autoIncrement: true}); }"
       "open('counted', 1, makeStores);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var t = db.transaction(['events', 'scores'], 'readwrite');"
       "var ev = t.objectStore('events'), sc = t.objectStore('scores');"
       "req(ev.add('a'), 'a'); req(ev.add('b'), 'b'); req(ev.clear(), 'clear'); req(ev.add('c'), 'c');"
       "req(sc.add({n: 1}), 's1'); req(sc.put({id: 10, n: 2}), 's10'); req(sc.delete(10), 'del');"
       "req(sc.add({n: 3}), 's11');"
       "t.oncomplete = function () { log('complete'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 9"));
    EXPECT_EQ(js("take()"), "a ok 1;b ok 2;clear ok undefined;c ok 3;s1 ok 1;s10 ok 10;del ok undefined;s11 ok 11;complete");

    js("db.close(); open('counted', 1, null);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take(); var u = db.transaction(['events'], 'readwrite'), e2 = u.objectStore('events');"
       "req(e2.clear(), 'clear'); req(e2.add('d'), 'd'); u.oncomplete = function () { log('complete'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "clear ok undefined;d ok 4;complete");

    js("var v = db.transaction(['events'], 'readwrite'), e3 = v.objectStore('events');"
       "e3.clear(); e3.add('e').onsuccess = function (e) { log('e ' + e.target.result); v.abort(); };"
       "v.onabort = function () { log('abort'); };");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('abort') >= 0"));
    EXPECT_EQ(js("lines[0]"), "e 5");
    js("take(); var w = db.transaction(['events'], 'readwrite');"
       "req(w.objectStore('events').add('f'), 'f'); w.oncomplete = function () { log('complete'); };");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('complete') >= 0"));
    EXPECT_EQ(js("take()"), "f ok 5;complete");

    js("db.close(); open('counted', 2, function (d) { d.deleteObjectStore('events');"
       "  d.createObjectStore('events', {autoIncrement: true}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var x = db.transaction(['events'], 'readwrite');"
       "req(x.objectStore('events').add('g'), 'g'); x.oncomplete = function () { log('complete'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "g ok 1;complete");
}

// As a browser answers: put the key, delete undefined, a second add of a key ConstraintError, and
// a record read back has only its own members.
TEST_F(StorageTest, WritesAnswerAsABrowserDoes) {
    js(kIdbHarness);
    js("open('answers', 1, function (d) { d.createObjectStore('scores', {keyPath: 'slot'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var t = db.transaction(['scores'], 'readwrite'), s = t.objectStore('scores');"
       "req(s.put({slot: 1, level: 3, name: 'Zoe'}), 'put'); req(s.add({slot: 2, level: 9}), 'add');"
       "s.add({slot: 1, level: 0}).onerror = function (e) { log('dup ' + e.target.error.name); e.preventDefault(); };"
       "req(s['delete'](2), 'delete'); req(s.put({slot: 3, level: 1}), 'put3');"
       "t.oncomplete = function () { req(db.transaction('scores').objectStore('scores').getAll(), 'all'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 6"));
    EXPECT_EQ(js("take()"), "put ok 1;add ok 2;dup ConstraintError;delete ok undefined;put3 ok 3;"
                            "all ok [{\"slot\":1,\"level\":3,\"name\":\"Zoe\"},{\"slot\":3,\"level\":1}]");
}

TEST_F(StorageTest, CursorsOverStoresAndIndexes) {
    js(kIdbHarness);
    js("var made = null; open('game', 1, function (d) { made = d.createObjectStore('scores', {keyPath: 'id'});"
       "made.createIndex('byLevel', 'level'); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take();");
    // An empty store, as in a browser: no cursor, so a page's walk ends at once.
    js("var c = store().openCursor(); c.onsuccess = function (e) {"
       "  var cur = e.target.result; log(cur === null ? 'end' : 'cursor ' + cur.value + ' ' + cur.key);"
       "  if (cur) cur['continue'](); };"
       "var kc = store().openKeyCursor(); kc.onsuccess = function (e) { log('keys ' + e.target.result); };");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    runFrames(2);
    EXPECT_EQ(js("take()"), "end;keys null");

    js("var s = store(); req(s.add({id: 'x', level: 1}), 'add'); req(s.add({id: 'y', level: 2}), 'add');");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "add ok \"x\";add ok \"y\"");
    js("var walked = []; var c2 = store().openCursor(); c2.onsuccess = function (e) {"
       "  var cur = e.target.result; if (!cur) { log('walk ' + walked.join()); return; }"
       "  walked.push(cur.key + '=' + cur.value.level + '@' + (cur.source === e.target.source)); cur['continue'](); };");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "walk x=1@true,y=2@true");

    // An index's key cursor reads its own key path; an index made in the upgrade is found by
    // every later transaction's store, and one never made throws NotFoundError, as in a browser.
    js("var ix = store().index('byLevel'), no = 'none'; try { store().index('no'); } catch (e) { no = e.name; }"
       "log(ix.name + ' ' + ix.objectStore + ' ' + no);"
       "var k = ix.openKeyCursor(); k.onsuccess = function (e) { var cur = e.target.result;"
       "  log('key ' + cur.key + ' ' + (cur.source === ix) + ' ' + ('value' in cur)); cur.advance(5); log('advanced'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "byLevel scores NotFoundError;key 1 true false;advanced");
}

// walk(request, name): logs the cursor's keys (and the values' ids) once the walk ends.
constexpr const char* kWalk = R"JS(
function walk(request, name) {
  var seen = [];
  request.onsuccess = function (e) {
    var cur = e.target.result;
    if (!cur) { log(name + ' ' + seen.join(',')); return; }
    seen.push(cur.value ? cur.key + ':' + cur.value.id : cur.key);
    cur['continue']();
  };
  request.onerror = function (e) { log(name + ' err ' + e.target.error.name); };
}
)JS";

// The page of a game that ranks its scores: the index it made once, in its first upgrade, is
// found by every later transaction, by the next session's too, and walks in its own key order.
TEST_F(StorageTest, AnIndexMadeInTheUpgradeIsFoundInEveryLaterTransaction) {
    js(std::string(kIdbHarness) + kWalk);
    js("open('ranks', 1, function (d) { var s = d.createObjectStore('scores', {keyPath: 'id'});"
       "  s.createIndex('by_score', 'score'); s.createIndex('by_code', 'code', {unique: true}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var t = db.transaction(['scores'], 'readwrite'), s = t.objectStore('scores');"
       "s.put({id: 3, score: 30, code: 'c'}); s.put({id: 1, score: 50, code: 'a'}); s.put({id: 2, score: 10, code: 'b'});"
       "t.oncomplete = function () { log('saved'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "saved");

    const char* const ranking =
        "var later = db.transaction(['scores'], 'readonly').objectStore('scores'), ix = later.index('by_score');"
        "log(typeof ix + ' ' + later.indexNames.contains('by_score') + ' ' + later.indexNames.length + ' ' +"
        "    ix.keyPath + ' ' + ix.unique + ' ' + later.index('by_code').unique);"
        "walk(ix.openCursor(), 'ranked'); walk(later.index('by_code').openKeyCursor(), 'codes');";
    js(ranking);
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "object true 2 score false true;ranked 10:2,30:3,50:1;codes a,b,c");
    // An index's cursors give each record's key in the store as its primary key. Their steps take
    // turns, as requests of one transaction.
    js("var pix = db.transaction(['scores'], 'readonly').objectStore('scores');"
       "[pix.index('by_code').openKeyCursor(), pix.index('by_score').openCursor()].forEach(function (r) {"
       "  var primaries = [];"
       "  r.onsuccess = function (e) { var c = e.target.result; if (!c) { log(primaries.join(',')); return; }"
       "    primaries.push(c.key + '>' + c.primaryKey); c['continue'](); }; });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "a>1,b>2,c>3;10>2,30>3,50>1");

    // The next session opens the same version: no upgrade, and the indexes are still there.
    js("db.close(); open('ranks', 1, null);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "open ranks 1 null");
    js(ranking);
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "object true 2 score false true;ranked 10:2,30:3,50:1;codes a,b,c");
}

// As a browser walks them: both cursors in key order, numbers before texts, whatever order the
// records were put in; advance(2) from the first record lands on the third.
TEST_F(StorageTest, CursorsWalkInKeyOrder) {
    js(std::string(kIdbHarness) + kWalk);
    js("open('order', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var s = store(); [3, 'b', 1, 10, 'a', 2].forEach(function (id) { s.put({id: id, n: 1}); });"
       "walk(store('readonly').openCursor(), 'values'); walk(store('readonly').openKeyCursor(), 'keys');"
       "var first = true; store('readonly').openCursor().onsuccess = function (e) {"
       "  var cur = e.target.result; if (first) { first = false; cur.advance(2); } else log('advanced ' + cur.key); };");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "values 1:1,2:2,3:3,10:10,a:a,b:b;keys 1,2,3,10,a,b;advanced 3");
}

// count(key) counts by the store's own key path: on a store keyed by name, count('bob') answers
// and the delete queued behind it runs.
TEST_F(StorageTest, CountByKeyOnAStoreKeyedByName) {
    js(kIdbHarness);
    js("open('people', 1, function (d) { d.createObjectStore('people', {keyPath: 'name'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var t = db.transaction(['people'], 'readwrite'), p = t.objectStore('people');"
       "p.put({name: 'bob', age: 5}); p.put({name: 'amy', age: 7}); p.put({name: '5', age: 9});"
       "req(p.count('bob'), 'bob'); req(p.count('5'), 'text 5'); req(p.count(5), 'number 5');"
       "req(p['delete']('amy'), 'delete'); t.oncomplete = function () { log('complete'); };"
       "t.onabort = function () { log('abort'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 5"));
    EXPECT_EQ(js("take()"), "bob ok 1;text 5 ok 1;number 5 ok 0;delete ok undefined;complete");
    js("req(db.transaction('people').objectStore('people').count(), 'left');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "left ok 2");
}

// A failed request reaches its transaction's error handler too, as its error event bubbles there;
// when a handler prevents it, the requests queued behind it still run and the transaction
// completes. Where a browser aborts, each request not yet answered fails with AbortError rather
// than being lost, those of a transaction still waiting its turn included.
TEST_F(StorageTest, AFailedRequestLosesNoLaterOneUnlessItsTransactionAborts) {
    js(kIdbHarness);
    js("open('fails', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); store().put({id: 'a', best: 1});");
    runFrames(2);

    js("var t = db.transaction(['scores'], 'readwrite'), s = t.objectStore('scores');"
       "s.add({id: 'a', best: 2}).onerror = function (e) { log('add err ' + (e.target.error !== null)); };"
       "req(s.put({id: 'b', best: 3}), 'put');"
       "t.onerror = function (e) { log('transaction sees ' + (e.target === t ? 'itself' : 'the request')); e.preventDefault(); };"
       "t.oncomplete = function () { log('complete'); }; t.onabort = function () { log('abort'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 4"));
    EXPECT_EQ(js("take()"), "add err true;transaction sees the request;put ok \"b\";complete");

    // Not prevented: the transaction aborts, and the put behind the failed add fails with it.
    js("var u = db.transaction(['scores'], 'readwrite'), us = u.objectStore('scores');"
       "us.add({id: 'a', best: 4}).onerror = function () { log('add err'); };"
       "us.put({id: 'c', best: 5}).onerror = function (e) { log('put ' + e.target.error.name); };"
       "us.put({id: 'd'}).onerror = function (e) { log('next put ' + e.target.error.name); };"
       "u.onabort = function () { log('abort ' + (u.error !== null)); };");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('abort') >= 0"));
    runFrames(2);
    EXPECT_EQ(js("take()"), "add err;put AbortError;next put AbortError;abort true");

    // A transaction aborted while an earlier one still runs: its queued request fails, once.
    js("var first = db.transaction(['scores'], 'readwrite'); first.objectStore('scores').put({id: 'e'});"
       "var second = db.transaction(['scores'], 'readwrite');"
       "second.objectStore('scores').put({id: 'f'}).onerror = function (e) { log('queued ' + e.target.error.name); };"
       "second.onabort = function () { log('second abort'); }; second.abort();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('second abort') >= 0"));
    runFrames(2);
    EXPECT_EQ(js("take()"), "queued AbortError;second abort");
    js("req(db.transaction('scores').objectStore('scores').getAllKeys(), 'keys');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "keys ok [\"a\",\"b\",\"e\"]");
}

// A save under its own key comes back as it was put, as in a browser: objects, arrays, true, null
// and -0 included, from get, getAll and a cursor alike, and with a generated key in it. A row
// written member by member before (no whole text beside it) still reads from its members.
TEST_F(StorageTest, ValuesUnderTheirOwnKeyComeBackWhole) {
    js(kIdbHarness);
    js("open('saves', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'});"
       "  d.createObjectStore('gen', {keyPath: 'id', autoIncrement: true}); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js(R"JS(take(); var t = db.transaction(['scores', 'gen'], 'readwrite'), s = t.objectStore('scores');
var save = {id: 'a', n: 30, ok: true, no: false, none: null, z: -0, o: {x: 1}, list: [1, [2]], when: new Date(5)};
s.put(save); save.o.x = 9;
t.objectStore('gen').add({o: {y: 2}, flag: true});
t.db.nativeDb.store_put('scores', {}, 'id', {id: 'old', n: 4, ok: 1});
t.oncomplete = function () { log('saved'); };)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "saved");
    js(R"JS(var r = db.transaction(['scores', 'gen']), rs = r.objectStore('scores');
function show(v) { return JSON.stringify(v) + ' ' + (v && 'z' in v ? 1 / v.z : '') + ' ' + (v && v.when ? v.when.getTime() : ''); }
rs.get('a').onsuccess = function (e) { log('get ' + show(e.target.result)); };
rs.getAll().onsuccess = function (e) { log('all ' + e.target.result.map(show).join(' | ')); };
rs.openCursor().onsuccess = function (e) { var c = e.target.result; if (c) { log('cursor ' + show(c.value)); c['continue'](); } };
r.objectStore('gen').get(1).onsuccess = function (e) { log('gen ' + JSON.stringify(e.target.result)); };)JS");
    ASSERT_TRUE(framesUntil("lines.length >= 5"));
    const std::string a =
        "{\"id\":\"a\",\"n\":30,\"ok\":true,\"no\":false,\"none\":null,\"z\":0,\"o\":{\"x\":1},\"list\":[1,[2]],"
        "\"when\":\"1970-01-01T00:00:00.005Z\"} -Infinity 5";
    const std::string old = "{\"id\":\"old\",\"n\":4,\"ok\":1}  ";
    // The cursor's second step is a request made after the get of "gen", so it is answered after it.
    EXPECT_EQ(js("take()"), "get " + a + ";all " + a + " | " + old + ";cursor " + a +
                                ";gen {\"o\":{\"y\":2},\"flag\":true,\"id\":1};cursor " + old);
}

// put over a stored record replaces it whole, as in a browser: a member it brings is kept (no
// UnknownError, the save is not lost), one it lacks is gone, and its index follows it.
TEST_F(StorageTest, PutOverAStoredRecordReplacesIt) {
    js(kIdbHarness);
    js("open('replace', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}).createIndex('byN', 'n'); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var s = store(); s.add({id: 'a', n: 30, gone: 'x'});"
       "req(s.put({id: 'a', n: 40, added: 'new', deep: {k: [1]}}), 'put');"
       "req(s.get('a'), 'get'); req(s.index('byN').count(30), 'n30'); req(s.index('byN').count(40), 'n40');");
    ASSERT_TRUE(framesUntil("lines.length >= 4"));
    EXPECT_EQ(js("take()"),
              "put ok \"a\";get ok {\"id\":\"a\",\"n\":40,\"added\":\"new\",\"deep\":{\"k\":[1]}};n30 ok 0;n40 ok 1");
    // A row of before, without the whole text, replaced the same way.
    js("var raw = db.transaction('scores', 'readwrite'); raw.db.nativeDb.store_put('scores', {}, 'id', {id: 'b', n: 1, old: 2});"
       "raw.oncomplete = function () { req(store().put({id: 'b', n: 2, extra: true}), 'put b');"
       "  req(store().get('b'), 'get b'); };");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "put b ok \"b\";get b ok {\"id\":\"b\",\"n\":2,\"extra\":true}");
}

// An index's get, getKey, getAll, getAllKeys and count look up the index's own key, in its order
// (then the store's key), as in a browser.
TEST_F(StorageTest, IndexRequestsLookUpTheIndexKey) {
    js(kIdbHarness);
    js("open('byage', 1, function (d) { d.createObjectStore('scores', {keyPath: 'id'}).createIndex('byAge', 'age'); });");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("take(); var s = store(); s.put({id: 'cy', age: 30}); s.put({id: 'bob', age: 25}); s.put({id: 'ann', age: 30});"
       "s.put({id: 30, age: 1}); var ix = store('readonly').index('byAge');"
       "req(ix.get(30), 'get'); req(ix.getKey(30), 'getKey'); req(ix.getAll(30), 'getAll');"
       "req(ix.getAllKeys(30), 'getAllKeys'); req(ix.count(30), 'count'); req(ix.count(), 'all');"
       "req(ix.getAllKeys(), 'keys'); req(ix.getAll(30, 1), 'first'); req(ix.get(99), 'none');"
       "req(ix.getAllKeys('30'), 'text');");
    ASSERT_TRUE(framesUntil("lines.length >= 10"));
    EXPECT_EQ(js("take()"),
              "get ok {\"id\":\"ann\",\"age\":30};getKey ok \"ann\";"
              "getAll ok [{\"id\":\"ann\",\"age\":30},{\"id\":\"cy\",\"age\":30}];getAllKeys ok [\"ann\",\"cy\"];"
              "count ok 2;all ok 4;keys ok [30,\"bob\",\"ann\",\"cy\"];first ok [{\"id\":\"ann\",\"age\":30}];"
              "none ok undefined;text ok []");
}

// indexedDB.cmp orders keys as a browser does (numbers by value, before texts), and the name
// lists are DOMStringLists read by index too.
TEST_F(StorageTest, KeysCompareInKeyOrderAndNameListsReadByIndex) {
    js(kIdbHarness);
    EXPECT_EQ(js("[[2, 10], [10, 2], [-1, 1], [1.5, 1.5], [1, 'a'], ['a', 1], ['b', 'a'], ['10', '2'], ['x', 'x']]"
                 ".map(function (p) { return indexedDB.cmp(p[0], p[1]); }).join()"),
              "-1,1,-1,0,-1,1,1,-1,0");
    js("open('names', 1, function (d) { var s = d.createObjectStore('s', {keyPath: 'id'});"
       "  d.createObjectStore('t'); s.createIndex('i1', 'a'); s.createIndex('i2', 'b'); s.deleteIndex('i1');"
       "  log('indexes ' + s.indexNames.length + ' ' + s.indexNames[0] + ' ' + s.indexNames[1]); });");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take().split(';')[1]"), "indexes 1 i2 undefined");
    EXPECT_EQ(js("var n = db.objectStoreNames; [n[0], n[1], n.length, n.item(1), n.contains('t'),"
                 " Array.prototype.slice.call(n).join('+')].join()"),
              "s,t,2,t,true,s+t");
}

}  // namespace
}  // namespace larch::playertest
