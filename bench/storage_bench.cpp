// The cost of storage from script: 1,000 IndexedDB puts, 1,000 gets and 1,000 localStorage setItem
// calls made from JavaScript through larch_native, against the same work as statements prepared
// once and stepped from C++ on files of the same table shape, in turns in the same run. Both sides
// commit each write on its own (autocommit, SQLite's default journal and synchronous settings,
// which the engine's connections keep). Prints median ratios (script / C++) with quartiles.
#include "engine/core/async_task_system.h"
#include "engine/core/ios/larch_native_binding.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_callback_hold.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/storage/bindings/indexed_db_binding.h"
#include "engine/services/storage/web_storage.h"

#include <JavaScriptCore/JavaScript.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOperations = 1000;
// Each autocommitted write waits for the disk (some 16 ms on a virtual disk), so writes get few
// turns; one turn warms them up (the first puts insert, later ones update). Reads are cheap.
constexpr int kDefaultWriteTurns = 5;
constexpr int kWriteWarmUpTurns = 1;
constexpr int kReadTurns = 200;
constexpr int kReadWarmUpTurns = 20;

// The stored value: a text key, a number and a short text, as a game's save slot row.
constexpr const char* kValueText = "a saved value of thirty-two chars";

// The script side. Answers are counted (and a get's row text measured) so that a turn can check
// every operation answered; the database comes from open with its upgrade at the first pump.
constexpr const char* kBenchScript = R"JS(
var bench = (function () {
  var native = larch_native, idb = native.indexedDB, db = null, text = 'a saved value of thirty-two chars';
  var counts = {ok: 0, found: 0, failed: 0};
  var written = {onSuccess: function () { counts.ok++; }, onError: function () { counts.failed++; }};
  var read = {onSuccess: function (row) { if (row.length > 0) counts.found++; }, onError: function () { counts.failed++; }};
  idb.open('bench', 1, {onUpgradeNeeded: function (d) { d.db_createObjectStore('s', {keyPath: 'id'}); },
                        onSuccess: function (d) { db = d; }, onError: function () { counts.failed++; }});
  return {
    ready: function () { return db !== null; },
    put: function (n, turn) { for (var i = 0; i < n; i++) db.store_put('s', written, 'id', {id: 'k' + i, n: turn + i, t: text}); },
    get: function (n) { for (var i = 0; i < n; i++) db.store_get('s', read, 'id', 'k' + i); },
    setItem: function (n, turn) { for (var i = 0; i < n; i++) native.localStorageSetItem('k' + i, text + turn); },
    // ok + found + failed * 1e6, then zeroed.
    take: function () { var t = counts.ok + counts.found + counts.failed * 1e6; counts.ok = counts.found = counts.failed = 0; return t; }
  };
})();
)JS";

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStatementHandle = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// The C++ side: its own files beside the engine's, opened as the engine opens its connections,
// each statement prepared once.
struct Baseline {
    SqliteHandle store;
    SqliteHandle local;
    SqliteStatementHandle put;
    SqliteStatementHandle get;
    SqliteStatementHandle setItem;

    static SqliteHandle open(const std::string& path) {
        sqlite3* db = nullptr;
        const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        SqliteHandle handle(db);
        return result == SQLITE_OK ? std::move(handle) : nullptr;
    }

    static SqliteStatementHandle prepare(sqlite3* db, const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return SqliteStatementHandle(statement);
    }

    bool start(const std::string& folder) {
        store = open(folder + "/baseline-store.db");
        local = open(folder + "/baseline-local.db");
        if (!store || !local) return false;
        // The engine's store table: the key path the primary key, the value's properties untyped
        // columns added as they first appear.
        if (sqlite3_exec(store.get(), "CREATE TABLE s (\"id\" PRIMARY KEY, \"n\", \"t\")", nullptr, nullptr,
                         nullptr) != SQLITE_OK ||
            sqlite3_exec(local.get(), "CREATE TABLE data(key TEXT PRIMARY KEY, value TEXT)", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return false;
        put = prepare(store.get(),
                      "INSERT INTO s (\"id\", \"n\", \"t\") VALUES (?1, ?2, ?3) "
                      "ON CONFLICT(\"id\") DO UPDATE SET \"n\" = excluded.\"n\", \"t\" = excluded.\"t\"");
        get = prepare(store.get(), "SELECT * FROM s WHERE \"id\" = ?1");
        setItem = prepare(local.get(), "INSERT OR REPLACE INTO data(key, value) VALUES(?1, ?2)");
        return put && get && setItem;
    }
};

// Steps a bound statement to its end and resets it; false unless it finished.
bool runStatement(sqlite3_stmt* statement) {
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    return result == SQLITE_DONE;
}

int baselinePut(Baseline& baseline, int turn) {
    int ok = 0;
    const std::string text = kValueText;
    for (int i = 0; i < kOperations; ++i) {
        const std::string key = "k" + std::to_string(i);
        sqlite3_stmt* statement = baseline.put.get();
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(statement, 2, turn + i);
        sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        ok += runStatement(statement);
    }
    return ok;
}

int baselineGet(Baseline& baseline, int) {
    int found = 0;
    std::string value;
    for (int i = 0; i < kOperations; ++i) {
        const std::string key = "k" + std::to_string(i);
        sqlite3_stmt* statement = baseline.get.get();
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // The row's values read out, as a caller would keep them.
            const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const double number = sqlite3_column_double(statement, 1);
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
            value.assign(id ? id : "");
            value.append(text ? text : "");
            found += number >= 0 && !value.empty();
        }
        sqlite3_reset(statement);
    }
    return found;
}

// The same reads in one read transaction, as the engine does with the reads of one turn: the
// script's own cost apart from taking the file's lock once per get.
int baselineGetInOneRead(Baseline& baseline, int turn) {
    sqlite3_exec(baseline.store.get(), "BEGIN", nullptr, nullptr, nullptr);
    const int found = baselineGet(baseline, turn);
    sqlite3_exec(baseline.store.get(), "COMMIT", nullptr, nullptr, nullptr);
    return found;
}

int baselineSetItem(Baseline& baseline, int turn) {
    int ok = 0;
    for (int i = 0; i < kOperations; ++i) {
        const std::string key = "k" + std::to_string(i);
        const std::string value = kValueText + std::to_string(turn);
        sqlite3_stmt* statement = baseline.setItem.get();
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        ok += runStatement(statement);
    }
    return ok;
}

// One engine context with its task system, script engine, the bench script and open storage.
struct BenchWorld {
    std::unique_ptr<larch::NativeContext> engine;
    JSGlobalContextRef ctx = nullptr;
    JSObjectRef bench = nullptr;

    bool start(const std::string& folder) {
        larch::Options::set("localStorageDb", folder + "/local.db");
        larch::FileSystem::reset();
        larch::FileSystem::setWorkDirectory(folder);
        larch::installLarchNativeBindings();
        larch::installIndexedDBBindings();
        engine = std::make_unique<larch::NativeContext>();
        engine->tasks = std::make_unique<larch::AsyncTaskSystem>(engine.get());
        engine->tasks->start();
        engine->scriptEngine = std::make_unique<larch::ScriptEngine>(engine.get());
        engine->scriptEngine->init();
        ctx = engine->scriptEngine->context();
        larch::openWebStorage("http://bench.test/index.html");
        engine->scriptEngine->execute(kBenchScript, "bench.js", 0);
        JSValueRef value = larch::jsc::getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), "bench");
        bench = JSValueIsObject(ctx, value) ? JSValueToObject(ctx, value, nullptr) : nullptr;
        if (!bench) return false;
        JSValueProtect(ctx, bench);
        pump();
        return larch::jsc::toBoolean(ctx, call("ready", {})) && take() == 0;
    }

    void stop() {
        if (bench) JSValueUnprotect(ctx, bench);
        bench = nullptr;
        larch::closeWebStorage();
        engine.reset();
        larch::releaseDeferredScriptCallbacks();
        larch::FileSystem::reset();
        larch::Options::clear();
    }

    void pump() { engine->tasks->update(0); }

    // bench[name](args...); null when it threw.
    JSValueRef call(const char* name, std::initializer_list<double> args) {
        JSValueRef function = larch::jsc::getScriptPropertyByName(ctx, bench, name);
        if (!larch::jsc::isFunction(ctx, function)) return nullptr;
        std::vector<JSValueRef> values;
        for (const double arg : args) values.push_back(JSValueMakeNumber(ctx, arg));
        JSValueRef exception = nullptr;
        JSValueRef result = JSObjectCallAsFunction(ctx, JSValueToObject(ctx, function, nullptr), bench, values.size(),
                                                   values.data(), &exception);
        return exception ? nullptr : result;
    }

    // The answers since the last take: successes, found rows, failures (a million each).
    int take() { return larch::jsc::toInt(ctx, call("take", {})); }
};

// The engine's operations and their answers: the script's calls, then the pump that runs them.
int enginePut(BenchWorld& world, int turn) {
    world.call("put", {kOperations, static_cast<double>(turn)});
    world.pump();
    return world.take();
}

int engineGet(BenchWorld& world, int) {
    world.call("get", {kOperations});
    world.pump();
    return world.take();
}

// localStorage answers nothing: each call has written its row when it returns.
int engineSetItem(BenchWorld& world, int turn) {
    world.call("setItem", {kOperations, static_cast<double>(turn)});
    return kOperations;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

struct Measure {
    const char* name;
    int (*engineSide)(BenchWorld&, int);
    int (*baselineSide)(Baseline&, int);
    bool writes;
};

// Each turn times the engine and C++ sides once, the side going first alternating, so that the
// disk's and machine's drift touches both alike. The median of the turns' ratios stands for the
// run. False when an operation failed on either side.
bool reportRatio(const Measure& measure, BenchWorld& world, Baseline& baseline, int writeTurns, int& turnSeed) {
    const int turns = measure.writes ? writeTurns : kReadTurns;
    const int warmUpTurns = measure.writes ? kWriteWarmUpTurns : kReadWarmUpTurns;
    std::vector<double> ratios, engineTimes, baselineTimes;
    for (int turn = 0; turn < warmUpTurns + turns; ++turn) {
        const int seed = ++turnSeed;
        double engineTime = 0, baselineTime = 0;
        int engineDone = 0, baselineDone = 0;
        for (int side = 0; side < 2; ++side) {
            const auto start = std::chrono::steady_clock::now();
            if ((side == 0) == (turn % 2 == 0)) {
                engineDone = measure.engineSide(world, seed);
                engineTime = millisecondsSince(start);
            } else {
                baselineDone = measure.baselineSide(baseline, seed);
                baselineTime = millisecondsSince(start);
            }
        }
        if (engineDone != kOperations || baselineDone != kOperations) {
            std::fprintf(stderr, "%s: %d engine and %d C++ operations of %d succeeded\n", measure.name, engineDone,
                         baselineDone, kOperations);
            return false;
        }
        if (turn < warmUpTurns) continue;
        ratios.push_back(engineTime / baselineTime);
        engineTimes.push_back(engineTime);
        baselineTimes.push_back(baselineTime);
    }
    std::printf("%d %s, %d turns: script / C++ = %.2f (quartiles %.2f-%.2f); %.1f and %.1f ms a turn\n",
                kOperations, measure.name, turns, quantile(ratios, 0.5), quantile(ratios, 0.25),
                quantile(ratios, 0.75), quantile(engineTimes, 0.5), quantile(baselineTimes, 0.5));
    return true;
}

}  // namespace

// storage_bench [write turns [measure]]: a measure name ("IndexedDB gets") runs only that one; the
// puts still run first, untimed, when only the gets are asked for, so that there are rows to read.
int main(int argc, char** argv) {
    const int writeTurns = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 1000) : kDefaultWriteTurns;
    const std::string only = argc > 2 ? argv[2] : "";
    std::string pattern = (std::filesystem::temp_directory_path() / "larch-storage-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "storage_bench: no temporary folder\n");
        return 1;
    }
    const std::string folder = pattern;
    std::printf("storage_bench: files in %s\n", folder.c_str());
    int status = 0;
    {
        BenchWorld world;
        Baseline baseline;
        if (!world.start(folder) || !baseline.start(folder)) {
            std::fprintf(stderr, "storage_bench: the engine or the C++ side did not start\n");
            status = 1;
        } else {
            // Puts first: the gets read the rows they leave.
            const Measure measures[] = {
                {"IndexedDB puts", enginePut, baselinePut, true},
                {"IndexedDB gets", engineGet, baselineGet, false},
                {"IndexedDB gets against reads in one transaction", engineGet, baselineGetInOneRead, false},
                {"localStorage setItem calls", engineSetItem, baselineSetItem, true},
            };
            int turnSeed = 0;
            for (const Measure& measure : measures) {
                if (!only.empty() && only != measure.name) {
                    // The gets read what a put leaves.
                    if (measure.engineSide == enginePut && (enginePut(world, 0) != kOperations ||
                                                            baselinePut(baseline, 0) != kOperations))
                        status = 1;
                    continue;
                }
                if (!reportRatio(measure, world, baseline, writeTurns, turnSeed)) status = 1;
            }
        }
        world.stop();
    }
    std::filesystem::remove_all(folder);
    return status;
}
