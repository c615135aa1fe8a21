// The IndexedDB emulation driven through its operations, as the binding calls them, on real
// SQLite files; answers are recorded as the completion queue delivers them.
#include "engine/core/async_task_system.h"
#include "engine/services/storage/indexed_db.h"
#include "engine/services/storage/indexed_db_turn.h"
#include "engine/services/storage/sqlite_connection.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace larch {
namespace {

namespace fs = std::filesystem;

// An upgrade is answered as the web adapter's upgrade transaction does: it writes the new version
// by committing, unless the test leaves it to roll back.
class RecordingListener : public IndexedDBListener {
public:
    void onUpgradeNeeded(const std::shared_ptr<IndexedDBDatabase>& db, uint32_t, uint32_t) override {
        lines.push_back("upgrade");
        database = db;
        // Without the commit the new version stays unwritten, and the test can run the transaction
        // itself after the pump.
        if (!commitUpgrade) return;
        EXPECT_TRUE(db->transBegin());
        EXPECT_TRUE(db->transCommit());
    }
    void onOpened(const std::shared_ptr<IndexedDBDatabase>& db, uint32_t version) override {
        lines.push_back("opened");
        openedVersion = version;
        // The pointer is still null when no upgrade came first; after an upgrade, both answers
        // must carry the same object.
        EXPECT_TRUE(!database || database == db) << "one database object for both answers";
        database = db;
    }
    void onSuccessText(std::string_view text) override { lines.push_back("text " + std::string(text)); }
    // std::to_string prints a double with six decimals, so a count of 2 is recorded as "count
    // 2.000000".
    void onSuccessCount(double count) override { lines.push_back("count " + std::to_string(count)); }
    // A failure without a name is recorded as plain "error", so tests can tell it from a named one
    // such as "error ConstraintError".
    void onError(std::string_view name) override { lines.push_back(name.empty() ? "error" : "error " + std::string(name)); }

    std::vector<std::string> lines;
    std::shared_ptr<IndexedDBDatabase> database;
    // Stays 0 when the open is refused, since only onOpened sets it.
    uint32_t openedVersion = 0;
    bool commitUpgrade = true;
};

// The databases are never handed the task system, yet their answers arrive through its update,
// also for a second IndexedDB made by a test. Members are destroyed in reverse order: the
// databases close first, while the task system and the folder still exist.
class IndexedDBTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tasks_.start()); }

    std::string root() const { return folder_.file("root/"); }
    // One completion pump; everything posted so far runs in it.
    void pump() { tasks_.update(0); }

    std::shared_ptr<IndexedDBDatabase> open(std::string_view name, uint32_t version,
                                            std::vector<std::string>* lines = nullptr) {
        return openIn(databases_, name, version, lines);
    }
    // Opens through a given set, so a test can use a second one on the same or another file. The
    // result is null when the open was refused, because then neither answer brought the listener a
    // database.
    std::shared_ptr<IndexedDBDatabase> openIn(IndexedDB& databases, std::string_view name, uint32_t version,
                                              std::vector<std::string>* lines = nullptr) {
        auto listener = std::make_shared<RecordingListener>();
        databases.open(root(), name, version, listener);
        pump();
        if (lines) *lines = listener->lines;
        return listener->database;
    }
    // Runs one store operation and answers what its listener heard after one pump.
    template <class Operation>
    std::vector<std::string> answer(Operation operation) {
        // Each call gets its own listener and exactly one pump, so an empty result means that the
        // operation queued no answer.
        auto listener = std::make_shared<RecordingListener>();
        operation(listener);
        pump();
        return listener->lines;
    }
    // EXPECT is used because an ASSERT cannot return from a function with a result. The "none"
    // keeps front() from being called on an empty vector and matches no real answer.
    std::string one(const std::vector<std::string>& lines) {
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? "none" : lines.front();
    }

    size_t heldReads() const { return databases_.turn().heldReadCount(); }

    testing::TempFolder folder_{"storage"};
    AsyncTaskSystem tasks_;
    IndexedDB databases_;
};

using Lines = std::vector<std::string>;

TEST_F(IndexedDBTest, UpgradeComesBeforeSuccessInOnePumpOnlyWhenTheVersionRises) {
    Lines lines;
    auto db = open("game", 2, &lines);
    // The helper pumps once, so both answers came in the same delivery.
    EXPECT_EQ(lines, (Lines{"upgrade", "opened"}));
    ASSERT_TRUE(db);
    EXPECT_TRUE(fs::is_regular_file(root() + "databases/game"));
    db->close();

    open("game", 2, &lines);
    EXPECT_EQ(lines, (Lines{"opened"}));
    // The refused open gives no database, hence the null result beside the named error.
    EXPECT_FALSE(open("game", 1, &lines));
    EXPECT_EQ(lines, (Lines{"error VersionError"})) << "a lower version is refused";
    open("game", 3, &lines);
    EXPECT_EQ(lines, (Lines{"upgrade", "opened"}));
    // The first connection was closed by hand; the second open at 2 and the one at 3 remain. Their
    // returned pointers were thrown away, so the set itself keeps connections open.
    EXPECT_EQ(databases_.openConnectionCount(), 2u) << "the refused open keeps no connection";
    databases_.closeAll();
    EXPECT_EQ(databases_.openConnectionCount(), 0u);
}

// The upgrade's transaction writes the new version with the stores it makes: rolled back, as an
// aborted upgrade is, or never begun, it leaves the version the stored stores belong to, so the
// page opens its database at that version again.
TEST_F(IndexedDBTest, AnUpgradeRolledBackLeavesTheStoredVersion) {
    auto db = open("game", 1);
    ASSERT_TRUE(db);
    db->createObjectStore("s", "id");
    db->close();

    auto rolledBack = std::make_shared<RecordingListener>();
    rolledBack->commitUpgrade = false;
    databases_.open(root(), "game", 2, rolledBack);
    pump();
    ASSERT_EQ(rolledBack->lines, (Lines{"upgrade", "opened"}));
    // The transaction is begun after the delivery, because the listener left the upgrade alone.
    // Both the new store and the deletion of the old one must be undone by the rollback.
    ASSERT_TRUE(rolledBack->database->transBegin());
    rolledBack->database->createObjectStore("z", "id");
    rolledBack->database->deleteObjectStore("s");
    rolledBack->database->transRollback();
    rolledBack->database->close();

    auto neverBegun = std::make_shared<RecordingListener>();
    neverBegun->commitUpgrade = false;
    // The stored version is still 1, so asking for 3 brings another upgrade; this time no
    // transaction is begun at all.
    databases_.open(root(), "game", 3, neverBegun);
    pump();
    ASSERT_EQ(neverBegun->lines, (Lines{"upgrade", "opened"}));
    neverBegun->database->close();

    Lines lines;
    // Had either upgrade written its version, the file would be at 2 or 3 and this open would be
    // refused.
    db = open("game", 1, &lines);
    EXPECT_EQ(lines, (Lines{"opened"})) << "no VersionError: the file is still at version 1";
    ASSERT_TRUE(db);
    // "s" is back although it was deleted, and "z" is gone although it was made.
    EXPECT_EQ(db->storeNames(), "[\"s\"]");
}

// Version 0 asks for none: a new database is made at version 1, an existing one opens at the
// version it has, so that a page's next migration builds on it.
TEST_F(IndexedDBTest, OpenWithoutAVersionOpensAtTheStoredOne) {
    // Answers the version the open reported, or 0 if it was refused, and replaces the caller's
    // lines with those of this open.
    auto versionOf = [&](std::string_view name, uint32_t version, Lines& lines) {
        auto listener = std::make_shared<RecordingListener>();
        databases_.open(root(), name, version, listener);
        pump();
        lines = listener->lines;
        return listener->openedVersion;
    };
    Lines lines;
    EXPECT_EQ(versionOf("fresh", 0, lines), 1u);
    EXPECT_EQ(lines, (Lines{"upgrade", "opened"})) << "a new database is made at version 1";
    EXPECT_EQ(versionOf("fresh", 0, lines), 1u);
    EXPECT_EQ(lines, (Lines{"opened"}));
    EXPECT_EQ(versionOf("game", 3, lines), 3u);
    EXPECT_EQ(versionOf("game", 0, lines), 3u);
    EXPECT_EQ(lines, (Lines{"opened"})) << "no upgrade, the stored version";
    EXPECT_EQ(versionOf("game", 4, lines), 4u);
    EXPECT_EQ(lines, (Lines{"upgrade", "opened"}));
    // Five opens succeeded and none was closed: two of "fresh" and three of "game". Opens of the
    // same name each count as their own connection.
    EXPECT_EQ(databases_.openConnectionCount(), 5u);
    databases_.closeAll();
    EXPECT_EQ(databases_.openConnectionCount(), 0u);
}

TEST_F(IndexedDBTest, StoreOperationsAddPutGetCountDeleteAndCursors) {
    auto db = open("game", 1);
    ASSERT_TRUE(db);
    db->createObjectStore("players", "id");
    EXPECT_TRUE(db->transObjectStore("players"));
    EXPECT_FALSE(db->transObjectStore("missing"));
    EXPECT_EQ(db->storeGetKeyPath("players"), "id");
    // A store that does not exist answers with the default key path instead of failing, so this
    // call cannot tell whether a store is there.
    EXPECT_EQ(db->storeGetKeyPath("missing"), "id");

    // std::monostate stands for a value that has no stored form, such as an object. The add still
    // succeeds because the other members can be stored.
    const std::vector<DbProperty> alice = {{"id", std::string("alice")}, {"n", 1.0}, {"o", std::monostate{}}};
    // A successful write answers with an empty text, which is recorded as "text " with nothing
    // after the space.
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("players", l, alice); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("players", l, "id", std::string("alice")); })),
              R"(text {"id":"alice","n":1.0})") << "o is left out";
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("players", l, alice); })), "error ConstraintError")
        << "the key is unique";

    // put: an existing key's record is replaced whole (a column added on demand, members it lacks
    // cleared), a new key adds.
    const std::vector<DbProperty> alice2 = {{"id", std::string("alice")}, {"n", 2.0}};
    EXPECT_EQ(one(answer([&](auto l) { db->storePut("players", l, "id", alice2); })), "text ");
    const std::vector<DbProperty> bob = {{"id", std::string("bob")}, {"n", 3.0}, {"vip", true}};
    EXPECT_EQ(one(answer([&](auto l) { db->storePut("players", l, "id", bob); })), "text ");
    // Bob's record brought the column "vip", so Alice's row now shows it as null. Her own second
    // record had no such member.
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("players", l, "id", std::string("alice")); })),
              R"(text {"id":"alice","n":2.0,"vip":null})");
    // This record lacks "n" and "vip" and brings "level". The old n of 2 must become null and not
    // survive, and the new column comes last in the row.
    const std::vector<DbProperty> aliceNewColumn = {{"id", std::string("alice")}, {"level", 9.0}};
    EXPECT_EQ(one(answer([&](auto l) { db->storePut("players", l, "id", aliceNewColumn); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("players", l, "id", std::string("alice")); })),
              R"(text {"id":"alice","n":null,"vip":null,"level":9.0})");

    // A key of std::monostate means no key, so every row is counted.
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("players", l, std::monostate{}); })), "count 2.000000");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("players", l, std::string("bob")); })), "count 1.000000");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("players", l, std::string("carol")); })), "count 0.000000");
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenKeyCursor("players", l, "id"); })),
              R"(text [{"id":"alice"},{"id":"bob"}])");
    // Bob was stored before "level" existed and reads as null there; his true comes back as the
    // number 1.
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenCursor("players", l, "id"); })),
              R"(text [{"id":"alice","n":null,"vip":null,"level":9.0},{"id":"bob","n":3.0,"vip":1,"level":null}])");

    EXPECT_EQ(one(answer([&](auto l) { db->storeDelete("players", l, std::string("alice")); })), "text ");
    // A key that is not found is a success with an empty text, while a get without a key, as
    // below, is an error.
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("players", l, "id", std::string("alice")); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("players", l, "id", std::monostate{}); })), "error");
    // A quoted name that is no column fails rather than reading as a string literal.
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("players", l, "nosuch", std::string("nosuch")); })), "error");
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenKeyCursor("players", l, "nosuch"); })), "error");

    // Values with nothing storable fail; an empty value or store does nothing at all.
    const std::vector<DbProperty> objectsOnly = {{"o", std::monostate{}}};
    // The two cases differ: a value whose members all lack a stored form answers with an error,
    // whereas a value with no members at all queues no answer.
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("players", l, objectsOnly); })), "error");
    EXPECT_EQ(answer([&](auto l) { db->storeAdd("players", l, {}); }), Lines{});
    EXPECT_EQ(answer([&](auto l) { db->storeGet("", l, "id", std::string("bob")); }), Lines{});
    EXPECT_EQ(answer([&](auto l) { db->storeCount("", l, std::monostate{}); }), Lines{});

    // Without a listener the statement still runs.
    db->storeAdd("players", nullptr, alice);
    pump();
    // Alice was deleted above, which left only Bob. The count of 2 shows that the add without a
    // listener stored her again.
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("players", l, std::monostate{}); })), "count 2.000000");
}

TEST_F(IndexedDBTest, NumberKeysMatchStoredNumbers) {
    auto db = open("nums", 1);
    db->createObjectStore("s", "id");
    // A boolean is stored as a number, so false reads back as 0.
    const std::vector<DbProperty> five = {{"id", 5.0}, {"flag", false}};
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("s", l, five); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("s", l, "id", 5.0); })), R"(text {"id":5.0,"flag":0})");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("s", l, 5.0); })), "count 1.000000");
    // Keys are compared with their type, so the text "5" does not find the number 5.
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("s", l, std::string("5")); })), "count 0.000000")
        << "a text key is not the number";
    // Deleting by the number removes the row, as the count of 0 without a key then shows.
    EXPECT_EQ(one(answer([&](auto l) { db->storeDelete("s", l, 5.0); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("s", l, std::monostate{}); })), "count 0.000000");
}

TEST_F(IndexedDBTest, KeyPathIndexesAndClearKeepingTheStore) {
    auto db = open("game", 1);
    db->createObjectStore("items", "name");
    EXPECT_EQ(db->storeGetKeyPath("items"), "name");
    const std::vector<DbProperty> a = {{"name", std::string("a")}, {"code", 1.0}};
    const std::vector<DbProperty> b = {{"name", std::string("b")}, {"code", 1.0}};
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("items", l, a); })), "text ");
    db->storeCreateIndex("items", "by_code", "code", true);
    // Both records have code 1, so the second add breaks the index although its key "b" is new.
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("items", l, b); })), "error ConstraintError") << "unique index";
    db->storeDeleteIndex("items", "by_code");
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("items", l, b); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeDelete("items", l, std::string("a")); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenKeyCursor("items", l, "name"); })), R"(text [{"name":"b"}])");
    // Only "b" is left by now, so no two records share a code when the unique index is made again.
    db->storeCreateIndex("items", "by_code", "code", true);

    // clear empties the store: it stays, with its key path and indexes, in this run and the next.
    EXPECT_EQ(one(answer([&](auto l) { db->storeClear("items", l); })), "text ");
    EXPECT_TRUE(db->transObjectStore("items"));
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenCursor("items", l, "name"); })), "text []");
    // "a" was deleted and "b" cleared, so neither the key nor code 1 is taken any more.
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("items", l, a); })), "text ");
    db->close();
    // A second IndexedDB stands for the next run: it knows only what the file holds, so the key
    // path and the index must come from there.
    IndexedDB nextRun;
    auto reopened = openIn(nextRun, "game", 1);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->transObjectStore("items"));
    EXPECT_EQ(reopened->storeGetKeyPath("items"), "name");
    EXPECT_EQ(reopened->storeIndexes("items"), R"([{"name":"by_code","keyPath":"code","unique":true}])");
    EXPECT_EQ(one(answer([&](auto l) { reopened->storeOpenCursor("items", l, "name"); })),
              R"(text [{"name":"a","code":1.0}])");
    reopened->deleteObjectStore("items");
    EXPECT_FALSE(reopened->transObjectStore("items"));
}

// count(key) and delete(key) look at the store's own key column, whatever its name.
TEST_F(IndexedDBTest, CountsByTheStoresKeyPath) {
    auto db = open("people", 1);
    db->createObjectStore("people", "name");
    for (const char* name : {"bob", "amy", "5"}) {
        // Each person has the number 5 as age and one has the text "5" as name. A count that
        // looked at another column, or converted types, would give 3 where 0 is expected.
        const std::vector<DbProperty> person = {{"name", std::string(name)}, {"age", 5.0}};
        EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("people", l, person); })), "text ");
    }
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("people", l, std::string("bob")); })), "count 1.000000");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("people", l, std::string("5")); })), "count 1.000000");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("people", l, 5.0); })), "count 0.000000");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("people", l, std::string("carol")); })), "count 0.000000");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("people", l, std::monostate{}); })), "count 3.000000");
}

// Rows come in the order of the key a cursor walks: the store's key, or an index's key (rows
// without one left out, ties in store-key order); numbers before texts, as keys compare.
TEST_F(IndexedDBTest, CursorsAnswerRowsInKeyOrder) {
    auto db = open("order", 1);
    db->createObjectStore("s", "id");
    // The rows are added out of order, and ids 1 and 2 have no score. Ids 10 and "b" share the
    // score 10, and the score of "a" is a text.
    const std::vector<std::vector<DbProperty>> rows = {
        {{"id", 3.0}, {"score", 30.0}}, {{"id", std::string("b")}, {"score", 10.0}}, {{"id", 1.0}},
        {{"id", 10.0}, {"score", 10.0}}, {{"id", std::string("a")}, {"score", std::string("x")}}, {{"id", 2.0}}};
    for (const auto& row : rows) EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("s", l, row); })), "text ");
    const auto ids = [](const std::string& text) {
        rapidjson::Document walked;
        // Skips the five characters of "text " that the listener put before the JSON.
        walked.Parse(text.c_str() + 5);
        std::string out;
        for (const auto& row : walked.GetArray()) {
            const auto& id = row["id"];
            out += (out.empty() ? "" : ",") + (id.IsString() ? std::string(id.GetString()) : std::to_string(static_cast<int>(id.GetDouble())));
        }
        return out;
    };
    // Numbers compare as numbers, so 10 comes after 3 and not after 1 as it would in text order.
    EXPECT_EQ(ids(one(answer([&](auto l) { db->storeOpenCursor("s", l, "id"); }))), "1,2,3,10,a,b");
    EXPECT_EQ(ids(one(answer([&](auto l) { db->storeOpenKeyCursor("s", l, "id"); }))), "1,2,3,10,a,b");
    // Ids 10 and "b" tie at 10 and follow in key order, number first. Then come 30 and the text
    // "x"; ids 1 and 2 have no score and are left out.
    EXPECT_EQ(ids(one(answer([&](auto l) { db->storeOpenCursor("s", l, "score"); }))), "10,b,3,a");
    // An index's key cursor carries each row's store key beside its own.
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenKeyCursor("s", l, "score"); })),
              R"(text [{"score":10.0,"id":10.0},{"score":10.0,"id":"b"},{"score":30.0,"id":3.0},{"score":"x","id":"a"}])");
}

// An index made while its store is still empty (as an upgrade makes it) indexes its key path's
// column, so it holds, and the store lists it for the transactions and sessions after.
TEST_F(IndexedDBTest, AnIndexMadeOnAnEmptyStoreIsKeptAndListed) {
    auto db = open("ranks", 1);
    db->createObjectStore("scores", "id");
    EXPECT_EQ(db->storeIndexes("scores"), "[]");
    // No record has been stored yet, so neither "score" nor "code" has come in with a row when its
    // index is made.
    db->storeCreateIndex("scores", "by_score", "score", false);
    db->storeCreateIndex("scores", "by_code", "code", true);
    // The list comes in name order, not in the order the indexes were made.
    EXPECT_EQ(db->storeIndexes("scores"), R"([{"name":"by_code","keyPath":"code","unique":true},)"
                                          R"({"name":"by_score","keyPath":"score","unique":false}])");
    const std::vector<DbProperty> first = {{"id", 1.0}, {"code", std::string("a")}};
    const std::vector<DbProperty> second = {{"id", 2.0}, {"code", std::string("a")}};
    const std::vector<DbProperty> third = {{"id", 3.0}, {"code", std::string("c")}};
    // None of the three records has a score, and the index on "score" must not stand in their way.
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("scores", l, first); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("scores", l, second); })), "error ConstraintError") << "the unique index holds";
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("scores", l, third); })), "text ");
    db->close();

    auto later = open("ranks", 1);
    EXPECT_EQ(later->storeIndexes("scores"), R"([{"name":"by_code","keyPath":"code","unique":true},)"
                                             R"({"name":"by_score","keyPath":"score","unique":false}])");
    later->storeDeleteIndex("scores", "by_code");
    EXPECT_EQ(later->storeIndexes("scores"), R"([{"name":"by_score","keyPath":"score","unique":false}])");
    EXPECT_EQ(later->storeIndexes("missing"), "[]");
    // The quote and bracket would end a quoted name early and start a second statement if the text
    // were pasted into SQL unescaped. It serves as both index name and key path.
    const std::string hostile = "x\"); DROP TABLE scores;--";
    later->storeCreateIndex("scores", hostile, hostile, false);
    rapidjson::Document listed;
    listed.Parse(later->storeIndexes("scores").c_str());
    // Array shape and size are asserted before any element is read, because rapidjson does not
    // allow reading past the end.
    ASSERT_TRUE(listed.IsArray());
    ASSERT_EQ(listed.Size(), 2u);
    EXPECT_EQ(std::string(listed[1]["name"].GetString()), hostile);
    EXPECT_EQ(std::string(listed[1]["keyPath"].GetString()), hostile);
    EXPECT_TRUE(later->transObjectStore("scores"));
}

// A database lists the stores it holds, by their names as made, and not the table where it keeps
// its key generators' counts; a closed one lists none.
// Index names are the store's own, as in a browser: two stores each have their index "i", and
// deleting one leaves the other. An index a file of before keeps under its bare name (SQLite's
// names are the file's) is still listed and deleted as its store's, and finds the values that file
// kept whole beside their keys, which its column lacked.
TEST_F(IndexedDBTest, StoresHaveIndexesOfOneNameAndIndexesNamedBeforeStillHold) {
    // SQLite creates a missing file but not a missing folder, and no IndexedDB has been opened yet
    // to make one.
    fs::create_directories(root() + "databases");
    {
        // Writes the old file by hand. The connection lives only in this block, so it is closed
        // before the database is opened below.
        SqliteConnection before(root() + "databases/kept");
        ASSERT_TRUE(before.valid());
        ASSERT_TRUE(before.execute("CREATE TABLE \"old\" (\"id\" PRIMARY KEY, \"v\", \"$value\")"));
        ASSERT_TRUE(before.execute("CREATE INDEX \"i\" ON \"old\" (\"v\")"));
        // Both rows have NULL in the column "v". The value of k1 holds v = 3 in its text, while
        // that of k2 has only "w" and so no key for the index.
        ASSERT_TRUE(before.execute("INSERT INTO \"old\" VALUES ('k1', NULL, char(1) || 'clone:{\"v\":3}'), "
                                   "('k2', NULL, char(1) || 'clone:{\"w\":3}')"));
        // The stored version is 1, so opening at 1 needs no upgrade and nothing but the open
        // itself can have filled the column.
        ASSERT_TRUE(before.execute("PRAGMA user_version = 1"));
    }
    auto db = open("kept", 1);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->storeIndexes("old"), R"([{"name":"i","keyPath":"v","unique":false}])");
    // k1 now has the key 3 taken from its text; k2 has none and does not appear.
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenKeyCursor("old", l, "v"); })), R"(text [{"v":3.0,"id":"k1"}])");
    // Each store gets a unique index "i" and a row with v = 1. Were the index shared between them,
    // the second store's add would fail.
    for (const char* store : {"a", "b"}) {
        db->createObjectStore(store, "id");
        db->storeCreateIndex(store, "i", "v", true);
        EXPECT_EQ(db->storeIndexes(store), R"([{"name":"i","keyPath":"v","unique":true}])") << store;
        const std::vector<DbProperty> row = {{"id", std::string(store)}, {"v", 1.0}};
        EXPECT_EQ(one(answer([&](auto l) { db->storeAdd(store, l, row); })), "text ") << store;
    }
    const std::vector<DbProperty> same = {{"id", std::string("a2")}, {"v", 1.0}};
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("a", l, same); })), "error ConstraintError")
        << "the unique index is a's own";
    // Deletes one index kept under its store and one kept under its bare name; that of "b" must
    // remain.
    db->storeDeleteIndex("a", "i");
    db->storeDeleteIndex("old", "i");
    EXPECT_EQ(db->storeIndexes("a"), "[]");
    EXPECT_EQ(db->storeIndexes("old"), "[]");
    EXPECT_EQ(db->storeIndexes("b"), R"([{"name":"i","keyPath":"v","unique":true}])");
}

// An index made over records kept whole (a value put beside its key, its text in "$value", or a
// value under its own key with its text in "$clone") takes in the key at its key path, as a
// browser's index takes in the records already stored: numbers and texts, not what is no key.
TEST_F(IndexedDBTest, AnIndexMadeLaterTakesInTheKeysOfValuesKeptWhole) {
    auto db = open("whole", 1);
    db->createObjectStore("s", "id");
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, "\x01c" would swallow the "c" of "clone".
    const std::string mark("\x01" "clone:");
    // Only records 1 and 2 have a key at "v": the number 5, and "t" in a text without the mark.
    // The others hold text that is no JSON, a boolean, an object, no "v", or an array.
    const std::vector<std::pair<double, std::string>> kept = {
        {1, mark + R"({"v":5,"o":{"d":"x"}})"}, {2, R"({"v":"t"})"}, {3, "not json"}, {4, mark + R"({"v":true})"},
        {5, mark + R"({"v":{"$":"Date","v":"5"}})"}, {6, mark + R"({"w":1})"}, {7, mark + "[1]"}};
    for (const auto& [id, text] : kept) {
        const std::vector<DbProperty> row = {{"id", id}, {"$value", text}};
        EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("s", l, row); })), "text ") << text;
    }
    // Here "v" is also a column of its own, while "o" is found only in the whole text under
    // "$clone".
    const std::vector<DbProperty> member = {{"id", 8.0}, {"v", 9.0}, {"$clone", mark + R"({"id":8,"v":9,"o":{"d":"y"}})"}};
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("s", l, member); })), "text ");
    db->storeCreateIndex("s", "byV", "v", false);
    // A dotted key path leads into a nested object, so "o.d" names the member d of o.
    db->storeCreateIndex("s", "byD", "o.d", false);
    // Numbers come before texts: 5 from record 1, 9 from record 8, then "t" from record 2.
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenKeyCursor("s", l, "v"); })),
              R"(text [{"v":5.0,"id":1.0},{"v":9.0,"id":8.0},{"v":"t","id":2.0}])");
    // Only records 1 and 8 have an "o" with a "d" in it.
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenKeyCursor("s", l, "o.d"); })),
              R"(text [{"o.d":"x","id":1.0},{"o.d":"y","id":8.0}])");
}

// A file written before indexes took in values kept whole: its unique index's column is empty but
// for one row, whose key another record's value also holds. Opened again, every other record gets
// its key, the clashing one stays stored, and the unique check holds.
TEST_F(IndexedDBTest, AnOldFileWithADuplicateUnderAUniqueIndexFillsEveryOtherRow) {
    auto db = open("old", 1);
    db->createObjectStore("a", "id");
    // Two indexes share the key path "u" but differ in uniqueness. Filling the column must satisfy
    // the unique one.
    db->storeCreateIndex("a", "u", "u", true);
    db->storeCreateIndex("a", "byU", "u", false);
    const std::string mark("\x01" "clone:");
    // Only k9 has its key in the column "u"; the other three carry theirs inside the text. k1 and
    // k9 both hold "p", and all four adds succeed because the column of k1 is empty.
    const std::vector<std::vector<DbProperty>> written = {
        {{"id", std::string("k1")}, {"$value", mark + R"({"u":"p"})"}},
        {{"id", std::string("k2")}, {"$value", mark + R"({"u":"q"})"}},
        {{"id", std::string("k3")}, {"$value", mark + R"({"u":"r"})"}},
        {{"id", std::string("k9")}, {"u", std::string("p")}, {"$value", mark + R"({"u":"p"})"}}};
    for (const auto& row : written) EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("a", l, row); })), "text ");
    db->close();

    IndexedDB nextRun;
    auto reopened = openIn(nextRun, "old", 1);
    ASSERT_TRUE(reopened);
    // k2 and k3 received "q" and "r" from their texts. k1 could not take "p", which k9 already
    // holds, so the cursor passes it over.
    EXPECT_EQ(one(answer([&](auto l) { reopened->storeOpenKeyCursor("a", l, "u"); })),
              R"(text [{"u":"p","id":"k9"},{"u":"q","id":"k2"},{"u":"r","id":"k3"}])");
    EXPECT_EQ(one(answer([&](auto l) { reopened->storeCount("a", l, std::monostate{}); })), "count 4.000000")
        << "no record is dropped";
    // The "q" in k2's column came only from the filling, so this refusal shows that filled keys
    // take part in the unique check.
    const std::vector<DbProperty> duplicate = {{"id", std::string("k5")}, {"u", std::string("q")}};
    EXPECT_EQ(one(answer([&](auto l) { reopened->storeAdd("a", l, duplicate); })), "error ConstraintError");
}

TEST_F(IndexedDBTest, ADatabaseListsItsStoresOnly) {
    auto db = open("listed", 1);
    EXPECT_EQ(db->storeNames(), "[]");
    db->createObjectStore("made", "id", IndexedDBDatabase::KeyGenerator::inLine);
    // Listed names must come back exactly as given, even when they contain quotes and SQL.
    const std::string hostile = "a\"); DROP TABLE made;--";
    db->createObjectStore(hostile, "id");
    const std::vector<DbProperty> row = {{"id", 1.0}};
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("made", l, row); })), "text ");
    // A clear keeps the generator's count in the database's own table.
    EXPECT_EQ(one(answer([&](auto l) { db->storeClear("made", l); })), "text ");
    rapidjson::Document listed;
    listed.Parse(db->storeNames().c_str());
    ASSERT_TRUE(listed.IsArray());
    std::vector<std::string> names;
    for (const auto& name : listed.GetArray()) names.emplace_back(name.GetString());
    // Sorted here so that the comparison does not depend on the order in which stores are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{hostile, "made"}));
    db->close();
    EXPECT_EQ(db->storeNames(), "[]");
}

TEST_F(IndexedDBTest, HostileTextIsStoredVerbatimAsValueKeyStoreAndPropertyName) {
    auto db = open("game", 1);
    db->createObjectStore("t", "id");
    // The first text tries to end a single-quoted value, the second a double-quoted name. The
    // third mixes both quotes with a backslash, a newline, a tab, a control byte and a multi-byte
    // character.
    const std::vector<std::string> hostiles = {"x'); DROP TABLE t;--", "x\"); DROP TABLE t;--",
                                               "a\"b'c\\d\ne\t\x01 \xe2\x82\xac"};
    for (const std::string& hostile : hostiles) {
        SCOPED_TRACE(hostile);
        // The same text is store name and key path, and below also key value and property name, so
        // it passes through every place where SQL is built from it.
        db->createObjectStore(hostile, hostile);
        EXPECT_TRUE(db->transObjectStore(hostile));
        EXPECT_EQ(db->storeGetKeyPath(hostile), hostile);
        const std::vector<DbProperty> value = {{hostile, hostile}, {hostile + "2", hostile}};
        EXPECT_EQ(one(answer([&](auto l) { db->storeAdd(hostile, l, value); })), "text ");
        // Also stored as a plain key in "t", the table the first two texts name in their DROP.
        const std::vector<DbProperty> inT = {{"id", hostile}};
        EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("t", l, inT); })), "text ");

        const std::string got = one(answer([&](auto l) { db->storeGet(hostile, l, hostile, hostile); }));
        // rfind from position 0 checks for the prefix only. It is asserted because the parse below
        // skips those five characters.
        ASSERT_EQ(got.rfind("text ", 0), 0u);
        rapidjson::Document row;
        row.Parse(got.c_str() + 5);
        ASSERT_TRUE(row.IsObject()) << got;
        EXPECT_EQ(std::string(row[hostile.c_str()].GetString()), hostile);
        EXPECT_EQ(std::string(row[(hostile + "2").c_str()].GetString()), hostile);
        EXPECT_EQ(one(answer([&](auto l) { db->storeCount("t", l, hostile); })), "count 1.000000");
        EXPECT_EQ(one(answer([&](auto l) { db->storeDelete(hostile, l, hostile); })), "text ");
        // The record is gone but the store is still there: a missing one would not answer with an
        // empty list.
        EXPECT_EQ(one(answer([&](auto l) { db->storeOpenCursor(hostile, l, hostile); })), "text []");
    }
    EXPECT_TRUE(db->transObjectStore("t")) << "no statement escaped its quotes";
    // One row for each of the three texts, so no delete on another store reached this one.
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("t", l, std::monostate{}); })), "count 3.000000");
}

TEST_F(IndexedDBTest, EveryRowTextParsesAsJson) {
    auto db = open("json", 1);
    db->createObjectStore("s", "id");
    // Texts that need escaping, very large and very small numbers, infinity, and rows with
    // different members, so that most rows lack some column.
    const std::vector<std::vector<DbProperty>> values = {
        {{"id", 1.0}, {"text", std::string("say \"hi\"\\ \n\t\x7f")}, {"big", 1e300}},
        {{"id", 2.0}, {"neg", -0.5}, {"inf", 1.0 / 0.0}, {"yes", true}},
        {{"id", 3.0}, {"tiny", 1e-7}, {"text", std::string("")}},
        {{"id", std::string("four")}},
    };
    for (const auto& value : values) {
        EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("s", l, value); })), "text ");
    }
    const std::string all = one(answer([&](auto l) { db->storeOpenCursor("s", l, "id"); }));
    rapidjson::Document rows;
    rows.Parse(all.c_str() + 5);
    ASSERT_TRUE(rows.IsArray()) << all;
    // The keys 1, 2, 3 and "four" come in that order, so an index into rows matches the position
    // in values.
    ASSERT_EQ(rows.Size(), 4u);
    EXPECT_EQ(std::string(rows[0]["text"].GetString()), "say \"hi\"\\ \n\t\x7f");
    EXPECT_DOUBLE_EQ(rows[0]["big"].GetDouble(), 1e300);
    EXPECT_TRUE(rows[0]["neg"].IsNull()) << "a column this row never had";
    EXPECT_DOUBLE_EQ(rows[1]["neg"].GetDouble(), -0.5);
    EXPECT_TRUE(rows[1]["inf"].IsNull()) << "no JSON form for infinity";
    // JSON true is not restored: the stored form is the number 1.
    EXPECT_EQ(rows[1]["yes"].GetInt(), 1);
    EXPECT_DOUBLE_EQ(rows[2]["tiny"].GetDouble(), 1e-7);
    EXPECT_EQ(std::string(rows[3]["id"].GetString()), "four");
    for (unsigned i = 0; i < rows.Size(); ++i) {
        EXPECT_TRUE(rows[i].IsObject());
        const std::string single = one(answer([&](auto l) {
            // The first three keys are the numbers i + 1; the last is a text.
            const DbValue key = i < 3 ? DbValue(static_cast<double>(i + 1)) : DbValue(std::string("four"));
            db->storeGet("s", l, "id", key);
        }));
        rapidjson::Document row;
        row.Parse(single.c_str() + 5);
        EXPECT_TRUE(row.IsObject()) << single;
    }
}

TEST_F(IndexedDBTest, HostileNamesStayInsideDatabases) {
    fs::create_directories(folder_.file("root"));
    // From root/databases, the name "../../victim" taken as a path leads exactly here, so a name
    // used unchecked would open or delete this file.
    const std::string victim = folder_.file("victim");
    std::ofstream(victim) << "keep";
    // The length is given for "a\0b" because the constructor without it would stop at the zero
    // byte and make the name "a".
    const std::vector<std::string> names = {"../../victim", "../victim", "/abs/path", "a\\b", "", ".",
                                            "..", std::string("a\0b", 3), "%", "my game db"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto db = open(name, 1);
        // Every name must open, the empty one and the dots included; strange names are mapped to a
        // file name, not refused.
        ASSERT_TRUE(db);
        db->createObjectStore("s", "id");
        db->close();
    }
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path().string())) {
        // Everything except the victim must lie directly in databases, not in a folder below it
        // and not beside it.
        if (!entry.is_regular_file() || entry.path() == victim) continue;
        ++files;
        EXPECT_EQ(entry.path().parent_path(), fs::path(root() + "databases")) << entry.path();
    }
    // Equal numbers mean that no two names share a file, and that closing left no extra files
    // behind.
    EXPECT_EQ(files, names.size()) << "one file per name";
    EXPECT_TRUE(fs::is_regular_file(root() + "databases/my game db")) << "ordinary names unchanged";

    // Deleting must map names just as opening does. Taken as paths, ".." and "." would mean the
    // root and the databases folder themselves.
    for (const char* name : {"../../victim", "../victim", "..", "."}) databases_.deleteDatabase(root(), name);
    EXPECT_TRUE(fs::is_regular_file(victim));
    EXPECT_TRUE(fs::is_directory(root() + "databases"));
    EXPECT_FALSE(fs::exists(root() + "databases/" + IndexedDB::fileNameForDatabase("../../victim")));
    databases_.deleteDatabase(root(), "my game db");
    EXPECT_FALSE(fs::exists(root() + "databases/my game db"));
}

TEST_F(IndexedDBTest, ClosedDatabasesFailEveryOperation) {
    auto db = open("game", 1);
    db->createObjectStore("s", "name");
    // A second connection to the same file, to show that closeAll reaches each of them.
    auto other = open("game", 1);
    databases_.closeAll();
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(db->transObjectStore("s"));
    // The store's key path is "name"; a closed database can no longer look it up and falls back to
    // the default.
    EXPECT_EQ(db->storeGetKeyPath("s"), "id");
    const std::vector<DbProperty> value = {{"name", std::string("a")}};
    // Operations on a closed database still answer, with an unnamed error, so a caller waiting for
    // its callback is not left hanging.
    EXPECT_EQ(one(answer([&](auto l) { db->storeAdd("s", l, value); })), "error");
    EXPECT_EQ(one(answer([&](auto l) { db->storeCount("s", l, std::monostate{}); })), "error");
    EXPECT_EQ(one(answer([&](auto l) { db->storeOpenCursor("s", l, "id"); })), "error");
    EXPECT_EQ(one(answer([&](auto l) { other->storeGet("s", l, "name", std::string("a")); })), "error");
    db->close();  // closing again is harmless
}

TEST_F(IndexedDBTest, AStoppedContextDropsQueuedAnswersAndFreesWhatTheyHeld) {
    auto listener = std::make_shared<RecordingListener>();
    // Watches without owning. Once listener is reset below, the queued answer is what keeps the
    // object alive, so it expires exactly when that answer is dropped.
    std::weak_ptr<RecordingListener> watched = listener;
    databases_.open(root(), "game", 1, listener);
    listener.reset();
    {
        AsyncTaskSystem restarted;  // a new pool: the queued answers go with the old one
        ASSERT_TRUE(restarted.start());
        restarted.update(0);
    }
    EXPECT_TRUE(watched.expired()) << "the dropped answers released the listener and database";
}

// A listener that writes its answers into one shared log, and may run an operation from its answer.
class OrderListener : public RecordingListener {
public:
    // The log is held by reference and must outlive the listener; sharing one log shows the order
    // of answers between listeners.
    OrderListener(std::string name, Lines& log) : name_(std::move(name)), log_(log) {}
    void onSuccessText(std::string_view text) override {
        log_.push_back(name_ + " " + std::string(text));
        // The function is taken out before it runs, so it runs once at most, and it may set a new
        // one without destroying itself while running.
        if (then) std::exchange(then, nullptr)();
    }
    void onError(std::string_view) override { log_.push_back(name_ + " error"); }
    std::function<void()> then;

private:
    std::string name_;
    Lines& log_;
};

TEST_F(IndexedDBTest, AnswersOfManyCallsComeInCallOrderAndLaterCallsWaitForTheNextDelivery) {
    auto a = open("a", 1);
    auto b = open("b", 1);
    a->createObjectStore("s", "id");
    b->createObjectStore("s", "id");
    Lines log;
    // Hides the fixture's helper of the same name within this test.
    const std::vector<DbProperty> one = {{"id", std::string("k")}, {"n", 1.0}};
    auto first = std::make_shared<OrderListener>("first", log);
    auto inner = std::make_shared<OrderListener>("inner", log);
    // The call is made from inside an answer, while the delivery is running. It captures by
    // reference, which holds because the pump below runs before these locals end.
    first->then = [&] { a->storeGet("s", inner, "id", std::string("k")); };
    // The calls change between the two databases on purpose: the answers must follow the order of
    // the calls, not be grouped by connection.
    a->storePut("s", first, "id", one);
    b->storePut("s", std::make_shared<OrderListener>("second", log), "id", one);
    b->storeGet("s", std::make_shared<OrderListener>("third", log), "id", std::string("k"));
    a->storeGet("s", std::make_shared<OrderListener>("fourth", log), "id", std::string("missing"));
    EXPECT_TRUE(log.empty()) << "answers wait for the pump";
    pump();
    // The answer of the call made inside "first" joins the delivery after the four queued before it.
    EXPECT_EQ(log, (Lines{"first ", "second ", "third {\"id\":\"k\",\"n\":1.0}", "fourth ",
                          "inner {\"id\":\"k\",\"n\":1.0}"}));
}

TEST_F(IndexedDBTest, AStoreMadeAgainWithOtherColumnsTakesRowsOfItsNewShape) {
    auto db = open("game", 1);
    db->createObjectStore("s", "id");
    const std::vector<DbProperty> wide = {{"id", std::string("k")}, {"a", 1.0}, {"b", 2.0}};
    EXPECT_EQ(one(answer([&](auto l) { db->storePut("s", l, "id", wide); })), "text ");
    // Dropping the store takes the columns "a" and "b" with it; the new table has to gain them
    // again from the next put.
    db->deleteObjectStore("s");
    db->createObjectStore("s", "id");
    // The same names again: the statements kept for them meet a table without those columns.
    EXPECT_EQ(one(answer([&](auto l) { db->storePut("s", l, "id", wide); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("s", l, "id", std::string("k")); })),
              "text {\"id\":\"k\",\"a\":1.0,\"b\":2.0}");
    // Fewer members make a different statement. Since put replaces the whole record, "a" must
    // become null and not keep its 1.
    const std::vector<DbProperty> changed = {{"id", std::string("k")}, {"b", 5.0}};
    EXPECT_EQ(one(answer([&](auto l) { db->storePut("s", l, "id", changed); })), "text ");
    EXPECT_EQ(one(answer([&](auto l) { db->storeGet("s", l, "id", std::string("k")); })),
              "text {\"id\":\"k\",\"a\":null,\"b\":5.0}");
}

TEST(IndexedDBCmp, ComparesBytesWithPrefixesFirst) {
    struct Case {
        std::string a, b;
        int order;
    };
    // Bytes compare as unsigned: 0xc3 is above the 0x7a of "z", which a signed char would turn
    // round. A prefix sorts before the longer text, and the empty text before everything else.
    for (const Case& c : std::vector<Case>{{"a", "ab", -1}, {"b", "a", 1}, {"same", "same", 0},
                                           {"", "", 0}, {"", "x", -1}, {"\xc3\xa9", "z", 1}}) {
        EXPECT_EQ(IndexedDB::cmp(c.a, c.b), c.order) << c.a << " " << c.b;
    }
}

}  // namespace
}  // namespace larch

namespace larch {
namespace {

// Two connections to one file: a read left open on one would make the other's write fail (busy).
TEST_F(IndexedDBTest, ReadsOfOneTurnShareATransactionThatEndsBeforeAnyOtherOperationAndAtTheDelivery) {
    // Both belong to the same set and so share one turn, which is how a write on one can end a
    // read held by the other.
    auto reading = open("game", 1);
    auto writing = open("game", 1);
    ASSERT_TRUE(reading && writing);
    reading->createObjectStore("s", "id");
    reading->createObjectStore("t", "id");
    const std::vector<DbProperty> row = {{"id", std::string("k")}, {"n", 1.0}};
    ASSERT_EQ(one(answer([&](auto l) { writing->storePut("s", l, "id", row); })), "text ");

    using Operation = std::function<void(IndexedDBListenerPtr)>;
    const std::vector<DbProperty> changed = {{"id", std::string("k")}, {"n", 2.0}};
    const std::vector<DbProperty> added = {{"id", std::string("j")}, {"n", 3.0}};
    // The cases run in order on the same data: "delete" removes the row that "add" stored, and
    // "drop index" the index made just before it.
    const struct {
        const char* name;
        Operation operation;
        // A read adds the writer's transaction to the one already held, 1 + 1 = 2. A write must
        // first end them all, which leaves 0.
        size_t heldAfter;  // the reading connection's transaction, then the writer's own reads
    } cases[] = {
        {"get", [&](auto l) { writing->storeGet("s", l, "id", std::string("k")); }, 2},
        {"count", [&](auto l) { writing->storeCount("s", l, std::monostate{}); }, 2},
        {"cursor", [&](auto l) { writing->storeOpenCursor("s", l, "id"); }, 2},
        {"key cursor", [&](auto l) { writing->storeOpenKeyCursor("s", l, "id"); }, 2},
        {"store check", [&](auto) { writing->transObjectStore("s"); }, 2},
        {"key path", [&](auto) { writing->storeGetKeyPath("s"); }, 2},
        {"put", [&](auto l) { writing->storePut("s", l, "id", changed); }, 0},
        {"add", [&](auto l) { writing->storeAdd("s", l, added); }, 0},
        {"delete", [&](auto l) { writing->storeDelete("s", l, std::string("j")); }, 0},
        {"clear", [&](auto l) { writing->storeClear("t", l); }, 0},
        {"new store", [&](auto) { writing->createObjectStore("u", "id"); }, 0},
        {"new index", [&](auto) { writing->storeCreateIndex("s", "byN", "n", false); }, 0},
        {"drop index", [&](auto) { writing->storeDeleteIndex("s", "byN"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_shared<RecordingListener>();
        // Two reads on one connection, the second without a listener, still hold only one
        // transaction between them.
        reading->storeGet("s", first, "id", std::string("k"));
        reading->storeGet("s", nullptr, "id", std::string("k"));
        EXPECT_EQ(heldReads(), 1u) << "one transaction per connection";
        auto second = std::make_shared<RecordingListener>();
        c.operation(second);
        EXPECT_EQ(heldReads(), c.heldAfter);
        pump();
        EXPECT_EQ(heldReads(), 0u) << "the delivery ends every read";
        // The first read's answer arrives even when a write has ended its transaction before the
        // delivery.
        EXPECT_EQ(first->lines.size(), 1u);
        // Store check and key path answer directly, so their listener has no lines and the loop
        // does nothing for them.
        for (const std::string& line : second->lines) EXPECT_NE(line, "error") << "nothing was busy";
    }
    // The 2 was written by the "put" case through the other connection, while this one was holding
    // a read.
    EXPECT_EQ(one(answer([&](auto l) { reading->storeGet("s", l, "id", std::string("k")); })),
              R"(text {"id":"k","n":2.0})") << "the write made during a read is stored";
    // An empty text means the key was not found; a missing store would have given an error.
    EXPECT_EQ(one(answer([&](auto l) { reading->storeGet("t", l, "id", std::string("k")); })), "text ")
        << "the store cleared during a read is there, empty";
}

TEST_F(IndexedDBTest, ReadsEndBeforeTheAnswersRunAndWithoutAnyAnswerToDeliver) {
    auto db = open("game", 1);
    ASSERT_TRUE(db);
    db->createObjectStore("s", "id");
    Lines log;
    auto listener = std::make_shared<OrderListener>("get", log);
    // A value no real count reaches here, so the check below also fails if the function never ran.
    size_t heldInAnswer = 99;
    listener->then = [&] { heldInAnswer = heldReads(); };
    db->storeGet("s", listener, "id", std::string("k"));
    pump();
    EXPECT_EQ(log, (Lines{"get "}));
    EXPECT_EQ(heldInAnswer, 0u) << "an answer's own operations start afresh";

    db->storeGet("s", nullptr, "id", std::string("k"));
    EXPECT_EQ(heldReads(), 1u);
    // Without a listener nothing is queued, yet a read is held. The pump must therefore end reads
    // on its own account, not as part of an answer.
    EXPECT_EQ(databases_.turn().pendingAnswerCount(), 0u);
    pump();
    EXPECT_EQ(heldReads(), 0u) << "a get without callbacks still ends its read at the pump";

    // Closing must end the read at once, without waiting for a pump.
    db->storeGet("s", nullptr, "id", std::string("k"));
    db->close();
    EXPECT_EQ(heldReads(), 0u) << "closing ends the read first";
}

// Two contexts' sets in one process: one set's writes, answers and closing leave the other's turn
// and connections alone, and each delivery runs its own set's answers.
TEST_F(IndexedDBTest, TwoConnectionSetsKeepTheirOwnTurnsAndConnections) {
    IndexedDB others;
    auto mine = open("mine", 1);
    auto theirs = openIn(others, "theirs", 1);
    ASSERT_TRUE(mine && theirs);
    mine->createObjectStore("s", "id");
    theirs->createObjectStore("s", "id");

    Lines log;
    mine->storeGet("s", std::make_shared<OrderListener>("mine", log), "id", std::string("k"));
    EXPECT_EQ(heldReads(), 1u);
    const std::vector<DbProperty> row = {{"id", std::string("k")}, {"n", 1.0}};
    // A write ends the held reads of its own turn only. These are two files, so nothing requires
    // the other set's read to end.
    theirs->storePut("s", std::make_shared<OrderListener>("theirs", log), "id", row);
    EXPECT_EQ(heldReads(), 1u) << "the other set's write leaves this turn's read open";
    EXPECT_EQ(databases_.turn().pendingAnswerCount(), 1u);
    EXPECT_EQ(others.turn().pendingAnswerCount(), 1u);

    others.closeAll();
    EXPECT_EQ(others.openConnectionCount(), 0u);
    EXPECT_EQ(databases_.openConnectionCount(), 1u);
    EXPECT_TRUE(mine->isOpen());
    EXPECT_EQ(heldReads(), 1u) << "closing the other set leaves this turn's read open";
    pump();
    // One pump delivers for both sets, in the order of the calls. The answer of "theirs" arrives
    // although its set was closed after the call: closeAll keeps what is already queued.
    EXPECT_EQ(log, (Lines{"mine ", "theirs "}));
    EXPECT_EQ(heldReads(), 0u);

    // A set that goes closes its connections and drops what it queued.
    auto listener = std::make_shared<RecordingListener>();
    // Outlives the set below, to show that a handle still held afterwards is closed and not left
    // with a live connection.
    std::shared_ptr<IndexedDBDatabase> gone;
    {
        IndexedDB leaving;
        gone = openIn(leaving, "leaving", 1);
        ASSERT_TRUE(gone);
        // The answer is queued but not pumped before the block ends. Destroying the set drops it,
        // unlike closeAll above, so the listener hears nothing, not even an error.
        gone->storeCount("s", listener, std::monostate{});
    }
    EXPECT_FALSE(gone->isOpen());
    pump();
    EXPECT_TRUE(listener->lines.empty());
    EXPECT_EQ(databases_.openConnectionCount(), 1u);
}

}  // namespace
}  // namespace larch
