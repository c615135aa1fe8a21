// The script `indexedDB` run from JavaScript in a real engine on real SQLite files: open with its
// upgrade, the store operations and cursors, hostile names and texts, JSON rows, database objects
// and callbacks collected while answers are queued, and a context stopped with answers queued.
#include "engine/core/script/script_callback_hold.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/storage/bindings/indexed_db_binding.h"
#include "engine/services/storage/indexed_db.h"

#include "tests/support/temp_folder.h"
#include "tests/support/script_fixture.h"

#include <string>

namespace larch::testing {
namespace {

// A callbacks object records each answer as kind(args) with its `this` checked; a database is
// shown as "db" (and kept in DB), text as JSON.
constexpr const char* kIndexedDBHarness = R"JS(
var idb = larch_native.indexedDB;
var DB = null;
var log = [];
function show(v) {
  if (v !== null && typeof v === 'object') { DB = v; return 'db'; }
  return JSON.stringify(v);
}
function cb(tag) {
  var l = {};
  function rec(kind, self, args) {
    log.push(tag + ':' + kind + '(' + Array.prototype.map.call(args, show).join(',') + ')' + (self === l ? '' : ' wrong this'));
  }
  l.onSuccess = function () { rec('ok', this, arguments); };
  l.onError = function () { rec('err', this, arguments); };
  // As the adapter's upgrade transaction, which writes the new version.
  l.onUpgradeNeeded = function (db) { rec('up', this, arguments); db.trans_begin(); db.trans_commit(); };
  return l;
}
function take() { var t = log.join(';'); log = []; return t; }
)JS";

class IndexedDBScriptTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        FileSystem::reset();
        FileSystem::setWorkDirectory(folder_.path().string());
        installIndexedDBBindings();
        start();
        eval(kIndexedDBHarness);
    }

    void TearDown() override {
        ScriptFixture::TearDown();
        releaseDeferredScriptCallbacks();
        FileSystem::reset();
    }

    // Runs the script, then one pump, and answers what the callbacks recorded.
    std::string runPumped(const std::string& source) {
        eval(source);
        EXPECT_EQ(evalNumber("log.length"), 0) << source << ": answered before the pump";
        pump();
        return evalString("take()");
    }

    // Opens "game" at the version with one store "s" (key path "id") made in the upgrade.
    void openGame() {
        ASSERT_EQ(runPumped("idb.open('game', 1, (function(){ var l = cb('o'); l.onUpgradeNeeded = function(db)"
                            "{ db.db_createObjectStore('s', {keyPath: 'id', autoIncrement: true}); log.push('up'); };"
                            " return l; })())"),
                  "up;o:ok(db,1)");
    }

    void collectGarbage() { JSSynchronousGarbageCollectForDebugging(ctx()); }

    testing::TempFolder folder_{"storage"};
};

TEST_F(IndexedDBScriptTest, TheGlobalHasItsFunctionsAndDatabasesTheirClass) {
    EXPECT_EQ(evalString("typeof idb.open + typeof idb.deleteDatabase + typeof idb.cmp"), "functionfunctionfunction");
    EXPECT_EQ(evalString("[idb.cmp('a','ab'), idb.cmp('b','a'), idb.cmp('x','x')].join()"), "-1,1,0");
    openGame();
    EXPECT_EQ(evalString("DB instanceof idb"), "true");
    // Called on anything else, a method does nothing.
    EXPECT_EQ(evalString("String(DB.trans_objectStore.call({}, 's'))"), "undefined");
    EXPECT_EQ(evalString("String(DB.trans_objectStore('s', 'readonly')) + DB.trans_objectStore('none')"), "truefalse");
}

TEST_F(IndexedDBScriptTest, UpgradeComesBeforeSuccessInOnePumpOnlyWhenTheVersionRises) {
    // The upgrade carries the stored version and the new one.
    EXPECT_EQ(runPumped("idb.open('v', 2, cb('a'))"), "a:up(db,0,2);a:ok(db,2)");
    EXPECT_EQ(evalString("DB.db_close()"), "undefined");
    EXPECT_EQ(runPumped("idb.open('v', 2, cb('b'))"), "b:ok(db,2)");
    // The version is read as ToUint32 of the number: 2^32 + 3 is 3, -1 is 4294967295.
    EXPECT_EQ(runPumped("idb.open('v', 4294967299, cb('c'))"), "c:up(db,2,3);c:ok(db,3)");
    EXPECT_EQ(runPumped("idb.open('v', 3.9, cb('d'))"), "d:ok(db,3)");
    EXPECT_EQ(runPumped("idb.open('v', -1, cb('e'))"), "e:up(db,3,4294967295);e:ok(db,4294967295)");
    EXPECT_EQ(runPumped("idb.open('v', '4294967295', cb('f'))"), "f:ok(db,4294967295)");
    // Without a callbacks object nothing happens.
    eval("idb.open('never', 1)");
    pump();
    EXPECT_FALSE(std::filesystem::exists(folder_.file("databases/never")));
}

TEST_F(IndexedDBScriptTest, StoreOperationsAddPutGetCountDeleteAndCursors) {
    openGame();
    EXPECT_EQ(runPumped("DB.store_add('s', cb('a1'), {id: 'k1', n: 1, o: {x: 1}, t: true}, 'ignored');"
                        "DB.store_add('s', cb('a2'), {id: 'k2', n: 2.5});"
                        "DB.store_count('s', cb('c'), '')"),
              "a1:ok(\"\");a2:ok(\"\");c:ok(2)");
    EXPECT_EQ(runPumped("DB.store_get('s', cb('g'), 'id', 'k1')"), R"(g:ok("{\"id\":\"k1\",\"n\":1.0,\"t\":1}"))");
    EXPECT_EQ(runPumped("DB.store_put('s', cb('p'), 'id', {id: 'k1', n: 7}); DB.store_get('s', cb('g'), 'id', 'k1')"),
              R"(p:ok("");g:ok("{\"id\":\"k1\",\"n\":7.0,\"t\":null}"))");
    EXPECT_EQ(runPumped("DB.store_add('s', cb('dup'), {id: 'k1', n: 9})"), "dup:err(false,\"ConstraintError\")");
    EXPECT_EQ(runPumped("DB.store_openKeyCursor('s', cb('k'), 'id')"), R"(k:ok("[{\"id\":\"k1\"},{\"id\":\"k2\"}]"))");
    EXPECT_EQ(runPumped("DB.store_delete('s', cb('d'), 'k1'); DB.store_openCursor('s', cb('all'))"),
              R"(d:ok("");all:ok("[{\"id\":\"k2\",\"n\":2.5,\"t\":null}]"))");
    // Only own properties are stored: inherited ones are not part of the value.
    EXPECT_EQ(runPumped("var v = Object.create({inherited: 'x'}); v.id = 'own'; DB.store_add('s', cb('own'), v);"
                        "DB.store_get('s', cb('g'), 'id', 'own')"),
              R"(own:ok("");g:ok("{\"id\":\"own\",\"n\":null,\"t\":null}"))");
    EXPECT_EQ(evalString("DB.store_getKeyPath('s') + ',' + DB.store_getKeyPath('missing')"), "id,id");
    EXPECT_EQ(runPumped("DB.store_clear('s', cb('clr')); DB.store_add('s', cb('after'), {id: 'z'})"),
              "clr:ok(\"\");after:ok(\"\")");
    // No store name: nothing runs and nothing answers.
    EXPECT_EQ(runPumped("DB.store_add('', cb('none'), {id: 1}); DB.store_openCursor('', cb('none'))"), "");
}

TEST_F(IndexedDBScriptTest, CreateObjectStoreTakesAStringKeyPathOrId) {
    openGame();
    eval("DB.db_createObjectStore('named', {keyPath: 'name'});"
         "DB.db_createObjectStore('numeric', {keyPath: 5});"
         "DB.db_createObjectStore('plain');");
    EXPECT_EQ(evalString("[DB.store_getKeyPath('named'), DB.store_getKeyPath('numeric'), DB.store_getKeyPath('plain')].join()"),
              "name,id,id");
    EXPECT_EQ(runPumped("DB.store_add('named', cb('n'), {name: 5, v: 'x'}); DB.store_get('named', cb('g'), 'name', 5)"),
              R"(n:ok("");g:ok("{\"name\":5.0,\"v\":\"x\"}"))");
    eval("DB.db_deleteObjectStore('named')");
    EXPECT_EQ(evalString("String(DB.trans_objectStore('named'))"), "false");
}

TEST_F(IndexedDBScriptTest, HostileTextIsStoredVerbatimAsValueKeyStoreAndPropertyName) {
    const std::string hostile = "x'); DROP TABLE t;--";
    eval("var H = \"x'); DROP TABLE t;--\";");
    ASSERT_EQ(runPumped("idb.open(H, 1, (function(){ var l = cb('o'); l.onUpgradeNeeded = function(db)"
                        "{ db.db_createObjectStore(H, {keyPath: H}); db.db_createObjectStore('t'); }; return l; })())"),
              "o:ok(db,1)");
    EXPECT_EQ(evalString("DB.store_getKeyPath(H) === H"), "true");
    const std::string answers =
        runPumped("var v = {}; v[H] = H; v['p' + H] = H + '\"\\\\\\n'; DB.store_add(H, cb('a'), v);"
                  "DB.store_get(H, cb('g'), H, H); DB.store_count(H, cb('c'), '')");
    EXPECT_EQ(evalString("log.length"), "0");
    EXPECT_NE(answers.find("a:ok(\"\")"), std::string::npos) << answers;
    EXPECT_NE(answers.find("c:ok(1)"), std::string::npos) << answers;
    // The row read back parses and holds every name and text unchanged.
    eval("var row = null; DB.store_get(H, {onSuccess: function(t) { row = JSON.parse(t); }}, H, H);");
    pump();
    EXPECT_EQ(evalString("row[H] === H && row['p' + H] === H + '\"\\\\\\n'"), "true");
    EXPECT_EQ(evalString("String(DB.trans_objectStore('t'))"), "true");
    EXPECT_TRUE(std::filesystem::exists(folder_.file("databases/") + IndexedDB::fileNameForDatabase(hostile)));
    EXPECT_EQ(runPumped("DB.store_delete(H, cb('d'), H); DB.store_count(H, cb('c'), '')"), "d:ok(\"\");c:ok(0)");
}

TEST_F(IndexedDBScriptTest, EveryRowTextParsesInScript) {
    openGame();
    eval(R"JS(
var parsed = [];
var texts = ['plain', 'quote "', 'back \\ slash', 'new\nline', 'tab\t', 'uni é 中', '', '{"a":1}', '\u0001'];
texts.forEach(function (t, i) { DB.store_add('s', cb('a'), {id: 'k' + i, text: t, n: i * 1.5, b: i % 2 === 0}); });
DB.store_add('s', cb('a'), {id: 'sparse'});
function keep(t) { parsed.push(JSON.parse(t)); }
DB.store_openCursor('s', {onSuccess: keep});
DB.store_openKeyCursor('s', {onSuccess: keep}, 'id');
texts.forEach(function (t, i) { DB.store_get('s', {onSuccess: keep}, 'id', 'k' + i); });
)JS");
    pump();
    EXPECT_EQ(evalNumber("parsed.length"), 11);
    EXPECT_EQ(evalString("parsed[0].length + ',' + parsed[1].length"), "10,10");
    EXPECT_EQ(evalString("texts.every(function (t, i) { return parsed[0][i].text === t && parsed[2 + i].text === t; })"),
              "true");
    EXPECT_EQ(evalString("parsed[0][3].n + ',' + parsed[0][9].text"), "4.5,null");
}

TEST_F(IndexedDBScriptTest, CollectedCallbacksAndDatabasesStillGetTheirAnswers) {
    openGame();
    // Every kind of answer queued from objects the script no longer reaches; the database object
    // is dropped too.
    eval(R"JS(
var answers = [];
(function () {
  function c(tag) { return {onSuccess: function (v) { answers.push(tag + ':' + (typeof v === 'object' ? 'db' : v)); },
                             onError: function (v) { answers.push(tag + ':err'); },
                             onUpgradeNeeded: function (db) { answers.push(tag + ':up'); }}; }
  idb.open('other', 3, c('open'));
  DB.store_add('s', c('add'), {id: 'g', n: 0});
  DB.store_put('s', c('put'), 'id', {id: 'g', n: 1});
  DB.store_get('s', c('get'), 'id', 'g');
  DB.store_count('s', c('count'), '');
  DB.store_openCursor('s', c('cursor'));
  DB.store_openKeyCursor('s', c('keys'), 'id');
  DB.store_delete('s', c('delete'), 'g');
  DB.store_clear('s', c('clear'));
  DB = null;
})();
)JS");
    collectGarbage();
    pump();
    collectGarbage();
    EXPECT_EQ(evalString("answers.join(';')"),
              "open:up;open:db;add:;put:;get:{\"id\":\"g\",\"n\":1.0};count:1;cursor:[{\"id\":\"g\",\"n\":1.0}];"
              "keys:[{\"id\":\"g\"}];delete:;clear:");
}

int answersAfterStop = 0;

JSValueRef countAnswer(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    ++answersAfterStop;
    return JSValueMakeUndefined(ctx);
}

TEST_F(IndexedDBScriptTest, AStoppedContextDropsQueuedAnswers) {
    openGame();
    answersAfterStop = 0;
    defineGlobalFunction("answered", countAnswer);
    eval("function c() { return {onSuccess: answered, onError: answered, onUpgradeNeeded: answered}; }"
         "idb.open('late', 2, c()); DB.store_add('s', c(), {id: 1}); DB.store_openCursor('s', c()); DB = null;");
    ASSERT_TRUE(context->indexedDB);
    EXPECT_EQ(context->indexedDB->openConnectionCount(), 2u) << "the context's own connections";
    // The engine, its connections and their queue go with the context; the queued answers are
    // dropped unrun, and what they held is let go (the sanitizer build checks that nothing leaks or
    // is used after free).
    context.reset();
    releaseDeferredScriptCallbacks();
    EXPECT_EQ(answersAfterStop, 0);
}

}  // namespace
}  // namespace larch::testing
