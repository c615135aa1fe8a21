// The script `fs` object run from JavaScript in a real engine: every function sync and async with
// its error codes, JSON texts that parse, byte arguments and results, missing listeners, and the
// listener kept alive until its last callback on every path, shutdown included.
#include "engine/core/script/script_callback_hold.h"
#include "engine/services/fs/bindings/fs_binding.h"
#include "engine/services/fs/bindings/fs_script_listener.h"

#include "fs_test_support.h"
#include "tests/support/script_fixture.h"
#include "tests/engine/core/script/test_script_classes.h"

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larch::testing {
namespace {

using namespace fstest;

// A listener records each call as kind(args) with its `this` checked; ArrayBuffers show their bytes.
constexpr const char* kFsBindingHarness = R"JS(
var fs = larch_native.fs;
function showArg(v) {
  if (v instanceof ArrayBuffer) return 'AB[' + Array.prototype.join.call(new Uint8Array(v), ',') + ']';
  return JSON.stringify(v);
}
function recordCall(l, kind, self, args) {
  l.calls.push(kind + '(' + Array.prototype.map.call(args, showArg).join(',') + ')' + (self === l ? '' : ' wrong this'));
}
function makeListener() {
  var l = { calls: [] };
  l.onSuccess = function () { recordCall(l, 'ok', this, arguments); };
  l.onError = function () { recordCall(l, 'err', this, arguments); };
  return l;
}
)JS";

// Stand for a missing path and for a folder in contentOf's result, so one string comparison covers
// content, absence and folders.
constexpr const char* kAbsent = "<absent>";
constexpr const char* kFolder = "<dir>";

// Each test gets its own engine and sandbox. Calls go through the script object, a recording
// listener notes the answers as text, and the C++ side compares that text and then the files on
// disk.
class FsBindingTest : public ScriptFixture {
protected:
    // The harness reads larch_native.fs as soon as it is evaluated, so the bindings must be
    // installed and the engine started before it.
    void SetUp() override {
        ScriptFixture::SetUp();
        installFsBindings();
        start();
        eval(kFsBindingHarness);
        seedFiles();
    }

    // The deferred release comes after the base teardown, so listeners handed over while the
    // engine shuts down are let go too. Only then can the count of live gadgets be expected to be
    // zero.
    void TearDown() override {
        ScriptFixture::TearDown();
        releaseDeferredScriptCallbacks();
        EXPECT_EQ(TestGadget::live, 0);
    }

    // The same files before every case: the areas are emptied and filled again.
    void seedFiles() {
        for (const auto& area : {box_.user(), box_.cache(), box_.tmp(), box_.package(), box_.subpacks()}) {
            stdfs::remove_all(area);
            stdfs::create_directories(area);
        }
        writeAll(box_.user() / "a.txt", "hello");
        writeAll(box_.user() / "empty.txt", "");
        // The explicit length is needed because the first byte is zero: built from the literal
        // alone, the string would be empty.
        writeAll(box_.user() / "bytes.bin", std::string("\0\1\xFE\xFF", 4));
        writeAll(box_.user() / "d" / "f.txt", "f");
        writeAll(box_.user() / "full" / "x.txt", "x");
        writeAll(box_.cache() / "c.txt", "cached");
        writeAll(box_.tmp() / "t.bin", "temp");
        writeZip(box_.user() / "pack.zip", {{"inner.txt", "zipped"}});
        // Archives loaded earlier are dropped before game.zip is written again, so repeated
        // seeding neither piles them up nor rewrites one that is in use.
        FileSystem::unloadArchives();
        // The entry named "undefined" is what a call with a missing path finds, since undefined
        // converts to that text. The other entry starts with a three-byte BOM to show whether
        // reads keep it.
        writeZip(box_.base() / "game.zip", {{"pkg.txt", "\xEF\xBB\xBFpackaged"}, {"undefined", "named undefined"}});
        ASSERT_TRUE(FileSystem::loadArchive((box_.base() / "game.zip").string()));
    }

    // Pumps completions until the condition holds in script; false when it never does.
    bool waitFor(const std::string& condition) {
        // The condition is evaluated as script again on each round and judged by JavaScript
        // truthiness.
        return pumpUntil(*context->tasks, [&] { return jsc::toBoolean(ctx(), eval(condition)); });
    }

    // Runs a call that names its listener L and its async flag A; the listener's calls joined by ';'.
    std::string run(const std::string& call, bool async, bool alwaysAsync = false) {
        // A and L are script globals, so the call text can name them, and L is new for each run.
        // In the synchronous case nothing is pumped: a missing answer comes back as an empty
        // string, and two recorded answers as "ok();ok()".
        eval(std::string("var A = ") + (async ? "true" : "false") + "; var L = makeListener(); " + call + ";");
        if (async || alwaysAsync) {
            // An async call must return before its listener hears anything. Completions are
            // delivered by the pumping in waitFor, so this check does not depend on how fast the
            // worker is.
            EXPECT_EQ(evalNumber("L.calls.length"), 0) << call << ": answered inside an async call";
            EXPECT_TRUE(waitFor("L.calls.length > 0")) << call << ": no answer";
        }
        return evalString("L.calls.join(';')");
    }

    // A file's content below the root, or kAbsent / kFolder.
    std::string contentOf(const std::string& relative) const {
        // Folders are tested first, because exists() is true for them as well.
        const stdfs::path path = box_.root() / relative;
        if (stdfs::is_directory(path)) return kFolder;
        if (!stdfs::exists(path)) return kAbsent;
        return readAll(path);
    }

    FsSandbox box_;
};

// Adds the async flag to the same fixture, so the TEST_P cases run in both modes while the TEST_F
// cases of the base run once and choose their own flags.
class FsBindingModeTest : public FsBindingTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(SyncAndAsync, FsBindingModeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Async" : "Sync"; });

// One row of the table: the script call, the exact text the listener must record and, where file
// is set, what must be on disk afterwards. A null file skips the disk check.
struct FsBindingCase {
    const char* call;
    const char* answer;
    const char* file = nullptr;  // below the root, checked after the call
    const char* content = nullptr;
    // Set for functions that take no async flag and answer later in any case, so run() waits for
    // them in the synchronous mode too.
    bool alwaysAsync = false;
};

TEST_P(FsBindingModeTest, EveryFunctionAnswersItsListenerWithTheCodesOfItsRules) {
    const FsBindingCase cases[] = {
        {"fs.access('user://user/a.txt', L, A)", "ok()"},
        {"fs.access('user://user/d', L, A)", "ok()"},
        {"fs.access('pkg.txt', L, A)", "ok()"},
        {"fs.access('user://user/none', L, A)", "err(1)"},

        {"fs.appendFileString('user://user/a.txt', ' w\\u00e9', L, A)", "ok()", "user/a.txt", "hello w\xC3\xA9"},
        {"fs.appendFileString('user://user/d', 'x', L, A)", "err(5)"},
        {"fs.appendFileString('user://user/none', 'x', L, A)", "err(1)", "user/none", kAbsent},
        {"fs.appendFileBin('user://cache/c.txt', new Uint8Array([33, 34]), L, A)", "ok()", "cache/c.txt",
         "cached!\""},
        {"fs.appendFileBin('user://user/d', new Uint8Array([1]), L, A)", "err(5)"},

        {"fs.writeFileString('user://user/w.txt', 'w\\u00e9', L, A)", "ok()", "user/w.txt", "w\xC3\xA9"},
        {"fs.writeFileString('user://user/nodir/w.txt', 'w', L, A)", "err(6)"},
        {"fs.writeFileString('res://x', 'w', L, A)", "err(6)"},
        {"fs.writeFileString('a/../../../../escaped.txt', 'w', L, A)", "err(6)"},
        // ".." stops at the area's root.
        {"fs.writeFileString('user://user/../../../kept.txt', 'w', L, A)", "ok()", "user/kept.txt", "w"},
        // A typed array is read from its byte offset; an ArrayBuffer whole.
        {"fs.writeFileBin('user://tmp/w.bin', new Uint8Array([9, 65, 66, 67, 9]).subarray(1, 4), L, A)", "ok()",
         "tmp/w.bin", "ABC"},
        {"fs.writeFileBin('user://user/ab.bin', new Uint16Array([0x4241, 0x4443]).buffer, L, A)", "ok()",
         "user/ab.bin", "ABCD"},
        {"fs.writeFileBin('user://user/dv.bin', new DataView(new ArrayBuffer(2), 1), L, A)", "ok()", "user/dv.bin",
         ""},
        {"fs.writeFileBin('../escaped.bin', new Uint8Array([1]), L, A)", "err(6)"},

        {"fs.readFile('user://user/a.txt', L, 0, A)", "ok(\"hello\")"},
        {"fs.readFile('user://user/bytes.bin', L, 1, A)", "ok(AB[0,1,254,255])"},
        {"fs.readFile('user://user/bytes.bin', L, 0, A)", "ok(\"\")"},
        {"fs.readFile('user://user/empty.txt', L, 0, A)", "ok(null)"},
        {"fs.readFile('user://user/empty.txt', L, 1, A)", "ok(AB[])"},
        {"fs.readFile('pkg.txt', L, 0, A)", "ok(\"\xEF\xBB\xBFpackaged\")"},  // raw bytes, BOM kept
        {"fs.readFile('user://user/none', L, 0, A)", "err(1)"},
        {"fs.readFile('user://user/d', L, 0, A)", "err(1)"},
        {"fs.readFile('../outside/sentinel.txt', L, 0, A)", "err(1)"},

        {"fs.renameFile('user://cache/c.txt', 'user://user/moved.txt', L, A)", "ok()", "user/moved.txt", "cached"},
        {"fs.renameFile('user://user/a.txt', 'user://cache/a.txt', L, A)", "err(6)", "user/a.txt", "hello"},
        {"fs.renameFile('user://user/none', 'user://user/x', L, A)", "err(1)"},

        {"fs.saveFile('user://tmp/t.bin', '', L, A)", "ok(\"user://cache/t.bin\")", "cache/t.bin", "temp"},
        {"fs.saveFile('user://tmp/t.bin', 'user://user/kept.bin', L, A)", "ok(\"user://user/kept.bin\")",
         "user/kept.bin", "temp"},
        {"fs.saveFile('user://tmp/none', '', L, A)", "err(2)"},
        {"fs.saveFile('user://user/a.txt', '', L, A)", "err(6)"},

        {"fs.statFile('user://user/none', false, L, A)", "err(1)"},

        {"fs.unlink('user://user/a.txt', L, A)", "ok()", "user/a.txt", kAbsent},
        {"fs.unlink('user://user/d', L, A)", "err(8)", "user/d", kFolder},
        {"fs.unlink('pkg.txt', L, A)", "err(6)"},
        {"fs.unlink('user://user/none', L, A)", "err(1)"},

        {"fs.mkdir('user://user/new/deep', true, L, A)", "ok()", "user/new/deep", kFolder},
        {"fs.mkdir('user://user/new', false, L, A)", "ok()", "user/new", kFolder},
        {"fs.mkdir('user://user/d', true, L, A)", "err(7)"},
        {"fs.mkdir('user://user/no/deep', false, L, A)", "err(1)", "user/no", kAbsent},
        {"fs.mkdir('user://cache/x', true, L, A)", "err(6)", "cache/x", kAbsent},

        {"fs.rmdir('user://user/full', false, L, A)", "err(4)", "user/full/x.txt", "x"},
        {"fs.rmdir('user://user/full', true, L, A)", "ok()", "user/full", kAbsent},
        {"fs.rmdir('user://user/a.txt', false, L, A)", "err(1)"},
        {"fs.rmdir('user://cache/', true, L, A)", "err(6)", "cache/c.txt", "cached"},

        {"fs.readDir('user://user/d', L, A)", R"(ok("[\"f.txt\"]"))"},
        {"fs.readDir('user://user/a.txt', L, A)", "err(3)"},
        {"fs.readDir('user://cache/', L, A)", "err(6)"},
        {"fs.readDir('user://user/none', L, A)", "err(1)"},

        {"fs.copyFile('pkg.txt', 'user://user/copy.txt', L, A)", "ok()", "user/copy.txt", "\xEF\xBB\xBFpackaged"},
        {"fs.copyFile('user://user/none', 'user://user/x', L, A)", "err(1)"},
        {"fs.copyFile('user://user/a.txt', 'user://cache/x', L, A)", "err(6)", "cache/x", kAbsent},
        {"fs.copyFile('user://user/a.txt', 'user://user/nodir/x', L, A)", "err(1)"},

        // Always asynchronous, whatever the flag says.
        {"fs.removeSavedFile('user://cache/c.txt', L)", "ok()", "cache/c.txt", kAbsent, true},
        {"fs.removeSavedFile('user://user/a.txt', L)", "err(2)", "user/a.txt", "hello", true},
        {"fs.unzipFile('user://user/pack.zip', 'user://user/d', L)", "ok()", "user/d/inner.txt", "zipped", true},
        {"fs.unzipFile('user://user/none.zip', 'user://user/d', L)", "err(1)", nullptr, nullptr, true},
        {"fs.unzipFile('user://user/pack.zip', 'user://cache/', L)", "err(6)", "cache/inner.txt", kAbsent, true},
    };
    for (const auto& c : cases) {
        seedFiles();
        // Taken after seeding, which itself rewrites game.zip, so a difference after the call can
        // only come from the call.
        const auto outside = box_.outsideSnapshot();
        EXPECT_EQ(run(c.call, GetParam(), c.alwaysAsync), c.answer) << c.call;
        if (c.file) {
            EXPECT_EQ(contentOf(c.file), c.content) << c.call;
        }
        EXPECT_EQ(box_.outsideSnapshot(), outside) << c.call;
    }
    // The rows whose paths climb out use these names. Seeding empties the areas but not the base
    // folder, so a file that any row left here would still be found after the loop.
    EXPECT_FALSE(stdfs::exists(box_.base() / "escaped.txt"));
    EXPECT_FALSE(stdfs::exists(box_.base() / "escaped.bin"));
}

TEST_P(FsBindingModeTest, JsonTextsParseForNamesWithQuotesAndBackslashes) {
    // The real names are q"uote.txt, back\slash.txt and both"\.txt. Put into JSON without
    // escaping, they would break the text or change the name.
    const char* names[] = {"q\"uote.txt", "back\\slash.txt", "both\"\\.txt"};
    for (const char* name : names) {
        // The sizes differ, 5 bytes below the user area and 4 in the cache, so a result taken from
        // the wrong folder would not match.
        writeAll(box_.user() / "j" / name, "12345");
        writeAll(box_.cache() / name, "1234");
    }
    eval(std::string("var A = ") + (GetParam() ? "true" : "false") + "; var out = {};");
    // The recursive stat answers one flat array that alternates name and stat, so even positions
    // are filtered as names and odd ones as stats. Lists are sorted before they are compared,
    // because the order in which a folder is listed is not part of the check.
    eval(R"JS(
      function sortedNames(list) { return list.slice().sort().join('|'); }
      fs.readDir('user://user/j', { onSuccess: function (t) { out.dir = sortedNames(JSON.parse(t)); } }, A);
      fs.statFile('user://user/j', true, { onSuccess: function (t, isList) {
        var items = JSON.parse(t);
        out.statList = isList;
        out.statNames = sortedNames(items.filter(function (x, i) { return i % 2 === 0; }));
        out.statSizes = items.filter(function (x, i) { return i % 2 === 1; }).map(function (s) { return typeof s.size; }).join();
      } }, A);
      fs.statFile('user://user/j/q"uote.txt', true, { onSuccess: function (t, isList) {
        var s = JSON.parse(t);
        out.single = [Object.keys(s).join(), s.size, isList].join(' ');
      } }, A);
      fs.statFile('pkg.txt', false, { onSuccess: function (t) { var s = JSON.parse(t); out.pkg = s.mode + ' ' + s.size; } }, A);
      fs.getSavedFileList({ onSuccess: function (t) {
        out.saved = JSON.parse(t).map(function (e) { return e.filePath + ':' + e.size + ':' + typeof e.createTime; }).sort().join('|');
      } });
    )JS");
    // The wait is needed in the synchronous mode too, since getSavedFileList takes no flag and
    // answers later. Each result is named because async answers may arrive in any order.
    ASSERT_TRUE(waitFor("out.saved !== undefined && out.dir !== undefined && out.pkg !== undefined &&"
                        " out.statNames !== undefined && out.single !== undefined"));
    EXPECT_EQ(evalString("out.dir"), "back\\slash.txt|both\"\\.txt|q\"uote.txt");
    // The entry "/" is the listed folder itself, which is why three files give four names here and
    // four sizes below.
    EXPECT_EQ(evalString("out.statList + ' ' + out.statNames"), "true /|back\\slash.txt|both\"\\.txt|q\"uote.txt");
    EXPECT_EQ(evalString("out.statSizes"), "number,number,number,number");
    // Asked recursively about a file rather than a folder, the call answers a single stat object,
    // and its second argument is false.
    EXPECT_EQ(evalString("out.single"), "mode,size,lastAccessedTime,lastModifiedTime 5 false");
    // 33152 is octal 0100600, a regular file that its owner may read and write. The size is 11:
    // three BOM bytes and the eight of "packaged".
    EXPECT_EQ(evalString("out.pkg"), "33152 11");
    // The seeded c.txt is listed too, with the 6 bytes of "cached".
    EXPECT_EQ(evalString("out.saved"),
              "user://cache/back\\slash.txt:4:number|user://cache/both\"\\.txt:4:number|"
              "user://cache/c.txt:6:number|user://cache/q\"uote.txt:4:number");
}

// A file larger than a script may hold (its array-buffer cap) is refused by its size before a byte
// of it is read, as bytes or as text (which would hold as much); one within the cap reads whole.
TEST_P(FsBindingModeTest, AFileOverWhatTheScriptMayHoldIsRefusedByItsSize) {
    // One mebibyte, 1048576 bytes, small enough for a test to go past it cheaply.
    constexpr size_t kCap = size_t{1} << 20;
    engine().arrayBuffers().setCap(kCap);
    for (const char* name : {"over.bin", "over.js"}) {
        writeAll(box_.user() / name, "");
        // Grows the empty file to 1048577 bytes, one more than the cap, without writing the
        // content. One byte over is the smallest size that must be refused.
        stdfs::resize_file(box_.user() / name, kCap + 1);
    }
    writeAll(box_.user() / "within.bin", std::string(kCap / 2, 'w'));
    // The same limit has to hold for a packaged file, whose size comes from the archive and not
    // from the disk.
    writeZip(box_.base() / "big.zip", {{"big.txt", std::string(kCap + 1, 'b')}});
    ASSERT_TRUE(FileSystem::loadArchive((box_.base() / "big.zip").string()));
    const bool async = GetParam();
    const struct {
        const char* path;
        int format;
    } over[] = {{"user://user/over.bin", 1}, {"user://user/over.bin", 0}, {"user://user/over.js", 0},
                {"big.txt", 1},              {"big.txt", 0}};
    for (const auto& c : over) {
        // Format 1 asks for bytes and 0 for text. Both are tried on the disk file and on the
        // packaged one.
        const std::string answer =
            run("fs.readFile('" + std::string(c.path) + "', L, " + std::to_string(c.format) + ", A)", async);
        // Only the first 60 characters are compared: the expected text fits, and a file that was
        // wrongly delivered does not flood the failure message. This error arrives as text, not as
        // one of the number codes.
        EXPECT_EQ(answer.substr(0, 60), "err(\"fail out of memory \")") << c.path << " format " << c.format;
    }
    // This listener shares the calls array of L, so run() still sees the answer, but it records
    // only the length. The harness listener would write out all 524288 bytes as numbers.
    EXPECT_EQ(run("fs.readFile('user://user/within.bin', { calls: L.calls, onSuccess: function (d) {"
                  " L.calls.push('ok ' + d.byteLength); } }, 1, A)",
                  async),
              "ok 524288");
}

TEST_F(FsBindingTest, SavedFileListOfAnEmptyCacheIsAnEmptyList) {
    // Removes the seeded c.txt, then puts the folder back, so the cache exists and holds nothing.
    stdfs::remove_all(box_.cache());
    stdfs::create_directories(box_.cache());
    EXPECT_EQ(run("fs.getSavedFileList(L)", false, true), "ok(\"[]\")");
}

TEST_F(FsBindingTest, ImmediateFunctionsAnswerInsideTheCall) {
    EXPECT_EQ(evalString("fs.toDiskPath('user://user/a.txt')"), (box_.user() / "a.txt").string());
    // A path that names no file gives an empty string, not an error.
    EXPECT_EQ(evalString("fs.toDiskPath('user://user/none')"), "");
    // A packaged file has no disk path of its own, so asking for one extracts it below the package
    // folder. The test fixes the folder and the content but not the extracted name.
    const std::string extracted = evalString("fs.toDiskPath('pkg.txt')");
    EXPECT_TRUE(extracted.starts_with(box_.package().string())) << extracted;
    EXPECT_EQ(readAll(extracted), "\xEF\xBB\xBFpackaged");

    // A packaged file is answered with the path as it was given, a file in a writable area with
    // its path on disk.
    EXPECT_EQ(run("fs.loadFileWithSrc('pkg.txt', L, false)", false), "ok(\"pkg.txt\")");
    EXPECT_EQ(run("fs.loadFileWithSrc('user://user/a.txt', L, false)", false),
              "ok(\"" + (box_.user() / "a.txt").string() + "\")");
    // The archive already lies in the subpacks folder under the last part of the address, so the
    // call can answer with its path at once.
    writeZip(box_.subpacks() / "sub.zip", {{"sub/game.js", "z"}});
    EXPECT_EQ(run("fs.downloadSubpack('http://127.0.0.1/x/sub.zip', L)", false),
              "ok(\"" + (box_.subpacks() / "sub.zip").string() + "\")");
    // Transfers answer a number and end in exactly one listener call.
    EXPECT_EQ(evalString("var L = makeListener(); typeof fs.downloadFile('http://127.0.0.1:1/f', '', '{}', L) + "
                         "' ' + L.calls.length"),
              "number 1");
    // The expression is evaluated from left to right, so the count is read right after the call
    // returns. A count of 1 means the listener was called before that.
    EXPECT_EQ(evalString("L = makeListener(); typeof fs.uploadFile('http://127.0.0.1:1/u', 'user://user/a.txt', "
                         "'file', '{}', '{}', L) + ' ' + L.calls.length"),
              "number 1");
}

TEST_F(FsBindingTest, WithoutAListenerObjectNothingHappens) {
    // Every value in the list is something other than an object, including the truthy 1,
    // 'listener' and true, so a mere truth test on the listener would not do.
    eval(R"JS(
      var results = [];
      [undefined, null, 1, 'listener', true].forEach(function (bad) {
        fs.writeFileString('user://user/nolistener.txt', 'x', bad, false);
        fs.writeFileBin('user://user/nolistener.bin', new Uint8Array([1]), bad, true);
        fs.mkdir('user://user/nolistener', true, bad, false);
        fs.unlink('user://user/a.txt', bad, true);
        fs.access('user://user/a.txt', bad, false);
        fs.readFile('user://user/a.txt', bad, 0, true);
        fs.getSavedFileList(bad);
        fs.removeSavedFile('user://cache/c.txt', bad);
        fs.loadFileWithSrc('pkg.txt', bad, false);
        fs.downloadSubpack('http://127.0.0.1/sub.zip', bad);
        results.push(fs.downloadFile('http://127.0.0.1:1/f', '', '', bad), fs.uploadFile('http://127.0.0.1:1/u', 'user://user/a.txt', 'f', '', '', bad));
      });
      fs.access();
      fs.readFile();
    )JS");
    // Five unusable listeners with a download and an upload each give ten results, all -1.
    EXPECT_EQ(evalString("results.join()"), "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1");
    // Some of the calls ask for async work. Draining gives any that was queued by mistake the time
    // to run before the files are looked at.
    ASSERT_TRUE(drain());
    EXPECT_EQ(contentOf("user/nolistener.txt"), kAbsent);
    EXPECT_EQ(contentOf("user/nolistener.bin"), kAbsent);
    EXPECT_EQ(contentOf("user/nolistener"), kAbsent);
    EXPECT_EQ(contentOf("user/a.txt"), "hello");
    EXPECT_EQ(contentOf("cache/c.txt"), "cached");
}

TEST_F(FsBindingTest, ListenerWithoutMethodsOrThatThrowsDoesNotDisturbTheCaller) {
    // The first call succeeds with no onSuccess to call, and the second fails with no onError. The
    // final 'returned' shows that the script ran on past both.
    EXPECT_EQ(evalString("fs.access('user://user/a.txt', {}, false); fs.access('user://user/none', "
                         "{ onSuccess: 1 }, false); 'returned'"),
              "returned");
    EXPECT_EQ(evalString("fs.access('user://user/a.txt', { onSuccess: function () { throw new Error('boom'); } }, "
                         "false); 'returned'"),
              "returned");
    // The exception must not reach the calling script, but it must not vanish either: its message
    // has to appear in an ERROR line of the log.
    bool reported = false;
    for (const auto& line : linesTagged("ERROR")) reported = reported || line.find("boom") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(FsBindingTest, ArgumentsConvertByTheBindingRules) {
    // A missing path reads "undefined", a string format goes through the number rules, and any
    // truthy value is the async flag.
    EXPECT_EQ(run("fs.readFile(undefined, L, '1', 0)", false), "ok(AB[110,97,109,101,100,32,117,110,100,101,102,105,110,101,100])");
    // The format 1.9 is cut to 1, so the answer is bytes: 104,101,108,108,111 is "hello".
    EXPECT_EQ(run("fs.readFile('user://user/a.txt', L, 1.9, 0)", false), "ok(AB[104,101,108,108,111])");
    // With async set, run() also checks that nothing was answered inside the call, which proves
    // that 'yes' counted as true.
    EXPECT_EQ(run("fs.access('user://user/a.txt', L, 'yes')", true), "ok()");
    // The path comes from the object's toString, and the number 7 is written as the text "7".
    EXPECT_EQ(run("fs.writeFileString({ toString: function () { return 'user://user/s.txt'; } }, 7, L, A)", false),
              "ok()");
    EXPECT_EQ(contentOf("user/s.txt"), "7");
}

TEST_F(FsBindingTest, ListenerSurvivesCollectionWhileAsyncWorkIsInFlightAndIsReleasedAfterItsAnswer) {
    // The listeners are created inside a function, so once it returns no script variable refers to
    // them. The WeakRefs watch them without keeping them alive.
    eval(R"JS(
      var answers = [];
      var weak = [];
      (function () {
        for (var i = 0; i < 8; ++i) {
          var l = { n: i, onSuccess: function (t) { answers.push(this.n + ':' + t); } };
          weak.push(new WeakRef(l));
          fs.readFile('user://user/a.txt', l, 0, true);
        }
      })();
    )JS");
    collectGarbage();
    collectGarbage();
    // Nothing has been pumped yet, so all eight answers are outstanding even if the workers are
    // done. Only the pending calls can be keeping the listeners alive.
    EXPECT_EQ(evalNumber("weak.filter(function (w) { return w.deref() !== undefined; }).length"), 8);
    ASSERT_TRUE(waitFor("answers.length === 8"));
    // Sorted because the workers may finish in any order. The number in front comes from this.n,
    // so it also shows that each listener was called as its own this.
    EXPECT_EQ(evalString("answers.sort().join()"), "0:hello,1:hello,2:hello,3:hello,4:hello,5:hello,6:hello,7:hello");
    collectGarbage();
    // Once the answers are delivered nothing may hold the listeners. A count above zero would mean
    // that a call kept its hold.
    EXPECT_EQ(evalNumber("weak.filter(function (w) { return w.deref() !== undefined; }).length"), 0);
}

TEST_F(FsBindingTest, NativeListenerIsHeldFromTheCallToItsLastCallback) {
    for (const bool async : {false, true}) {
        auto gadget = makeScriptObject<TestGadget>();
        jsc::setPropertyByName(ctx(), global(), "G", jsc::wrapNativeObject(ctx(), gadget.get()));
        // Wrapping the gadget may leave a short-lived hold on it. Letting that go first makes the
        // count start at zero, so any later change is due to the call.
        ScriptObject::releaseRecentWrappers();
        ASSERT_EQ(gadget->protectCount(), 0);
        eval(R"JS(
          G.calls = [];
          G.onSuccess = function () { G.calls.push(this === G ? 'ok' : 'wrong this'); };
          G.onError = function (code) { G.calls.push('err ' + code); };
        )JS");
        eval(std::string("fs.readDir('user://user/a.txt', G, ") + (async ? "true" : "false") + ");");
        if (async) {
            // The hold cannot end before this check, because the answer is not delivered until
            // waitFor pumps.
            EXPECT_EQ(gadget->protectCount(), 1);
            ASSERT_TRUE(waitFor("G.calls.length > 0"));
        }
        EXPECT_EQ(evalString("G.calls.join()"), "err 3");
        EXPECT_EQ(gadget->protectCount(), 0) << (async ? "async" : "sync");
        // Removes the script's reference, so the gadget can go away and TearDown finds none alive.
        eval("delete G;");
    }
}

TEST_F(FsBindingTest, ShutdownDropsPendingTasksUncalledAndLetsGoOfTheirListeners) {
    eval(R"JS(
      var called = 0;
      var weak = [];
      (function () {
        for (var i = 0; i < 16; ++i) {
          var l = { onSuccess: function () { ++called; }, onError: function () { ++called; } };
          weak.push(new WeakRef(l));
          fs.writeFileString('user://user/s' + i + '.txt', 'x', l, true);
        }
      })();
    )JS");
    // Destroys the pool with the calls outstanding. Writes may or may not have reached the disk,
    // so the test looks only at the listeners, none of which may be called.
    context->tasks.reset();
    // Listeners that the stopping pool handed over are still held until this call, so it has to
    // come before the collection.
    releaseDeferredScriptCallbacks();
    collectGarbage();
    EXPECT_EQ(evalNumber("called"), 0);
    EXPECT_EQ(evalNumber("weak.filter(function (w) { return w.deref() !== undefined; }).length"), 0);
    // Calls while no pool runs are dropped as well, and let go of their listeners at once.
    EXPECT_EQ(evalString("var late = { onSuccess: function () { ++called; } }; var lateWeak = new WeakRef(late);"
                         "fs.access('user://user/a.txt', late, true); late = null; 'sent'"),
              "sent");
    // No deferred release is called here on purpose: a call made without a pool must have let go
    // of its listener before it returned.
    collectGarbage();
    EXPECT_EQ(evalString("called + ' ' + (lateWeak.deref() === undefined)"), "0 true");
}

// The pipe makes the worker's write block until the test reads, so the pool stops while the work
// runs; the task then ends on the worker, and its listener must still be let go on this thread.
TEST_F(FsBindingTest, ShutdownWhileWorkRunsHandsTheListenerBackToTheMainThread) {
    const stdfs::path pipePath = box_.user() / "pipe";
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    // Opening the read end without blocking returns at once though nobody writes yet, and it lets
    // the worker's open for writing go through.
    const int fd = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // One mebibyte is more than a pipe normally holds, so the worker fills it and then stays
    // inside the write until somebody reads.
    eval(R"JS(
      var pipeCalls = 0;
      var pipeWeak;
      (function () {
        var l = { onSuccess: function () { ++pipeCalls; }, onError: function () { ++pipeCalls; } };
        pipeWeak = new WeakRef(l);
        fs.writeFileBin('user://user/pipe', new Uint8Array(1 << 20), l, true);
      })();
    )JS");
    // Bytes in the pipe: the worker is inside the write.
    const bool writing = pumpUntil([] {}, [fd] {
        int available = 0;
        return ioctl(fd, FIONREAD, &available) == 0 && available > 0;
    });
    // Expected, not asserted: leaving the test here would mean that nobody empties the pipe and
    // the worker stays blocked.
    EXPECT_TRUE(writing);
    // Needs a thread of its own, because the reset below occupies this one until the worker has
    // ended, and the worker cannot end until the pipe is read.
    std::thread drain([fd] {
        // Once the pool refuses completions it is stopping; then the write may finish.
        for (;;) {
            // A completion that is accepted stays queued and keeps its copy of the token, so the
            // count is 2. One that is refused is destroyed with its copy, and the count falls back
            // to 1. Each round uses a fresh token.
            auto token = std::make_shared<int>();
            AsyncTaskSystem::postToMainThread([token] {});
            if (token.use_count() == 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Reads must block from here on. Otherwise a pipe that is empty for a moment would end the
        // loop with an error while the worker still has bytes to write. The loop now ends when the
        // writer closes its end and read returns 0.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char buffer[65536];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
    });
    // The write finishes while the pool is stopping, so its completion can no longer be delivered
    // in the usual way.
    context->tasks.reset();
    drain.join();
    close(fd);

    collectGarbage();
    // The listener was not called, yet it survives a collection: its hold was set aside, not
    // released on the worker's thread.
    EXPECT_EQ(evalString("pipeCalls + ' ' + (pipeWeak.deref() !== undefined)"), "0 true");
    // Releases that hold on this thread, after which the next collection can take the listener.
    releaseDeferredScriptCallbacks();
    collectGarbage();
    EXPECT_EQ(evalString("String(pipeWeak.deref())"), "undefined");
}

}  // namespace
}  // namespace larch::testing
