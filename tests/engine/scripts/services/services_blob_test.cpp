// Blobs read back as a browser reads them (slice, text, arrayBuffer, FileReader), and a picture
// made into a Blob by script shown through an object URL, on a page without the game library.
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/engine/scripts/services/services_test_support.h"

#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {
namespace {

// Runs small scripts that build Blobs and checks what comes back from them, from bytes and text to
// a decoded picture. SetUp runs the base fixture's setup and then startWeb(), so a test body can
// call js() at once. Where results arrive later, the script logs a line for each, framesUntil()
// waits for the expected number of lines, and take() hands the logged text to the expectations.
// The table of constructor arguments needs no waiting, since js() returns each result directly.
class BlobTest : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        startWeb();
    }
};

TEST_F(BlobTest, ABlobIsReadBackBySliceTextArrayBufferAndFileReader) {
    // Sizes count UTF-8 bytes, not characters: 7 for the accented word and its space, 4 for the
    // emoji and 4 for ' end' make 15. slice(0, 2) cuts the two-byte letter in half and must still
    // give the raw bytes 104,195. 0xC3 needs a continuation byte and 0x28 is none, so text() gives
    // U+FFFD (65533) and then '('.
    js("var b = new Blob(['h\\u00e9llo ', new Uint8Array([0xF0, 0x9F, 0x98, 0x80]), ' end'], {type: 'text/plain'});"
       "log([b.size, b.slice(1, 3).size, b.slice(-3).size, b.slice(5, 2).size, b.slice(0, 1, 'x/y').type,"
       "     Object.prototype.toString.call(b)].join(' '));"
       "b.text().then(function (t) { log('text ' + t); });"
       "b.slice(0, 2).arrayBuffer().then(function (a) { log('bytes ' + (a instanceof ArrayBuffer) + ' '"
       "  + Array.prototype.join.call(new Uint8Array(a), ',')); });"
       "new Blob([new Uint8Array([0xC3, 0x28])]).text().then(function (t) { log('broken ' + t.charCodeAt(0) + ' ' + t.charAt(1)); });"
       "function read(how, blob, show) { var r = new FileReader(); log(how + ' state ' + r.readyState);"
       "  r.onload = function (e) { log(how + ' ' + show(r.result) + ' ' + r.readyState + ' ' + (e.target === r)); };"
       "  r.addEventListener('loadend', function () { log(how + ' end'); }); r['readAs' + how](blob); }"
       "read('Text', new Blob(['via reader']), String);"
       "read('ArrayBuffer', new Blob([new Uint8Array([1, 2, 255])]), function (a) { return Array.prototype.join.call(new Uint8Array(a), ','); });"
       "read('DataURL', new Blob(['hi?'], {type: 'text/plain'}), String);");
    // Thirteen lines: one of sizes, three from the promises, and three from each of the three
    // readers (state, result, end).
    ASSERT_TRUE(framesUntil("lines.length >= 13"));
    const std::string seen = js("take()");
    // Each part is searched for separately, so the order in which promises and readers finish does
    // not matter.
    for (const char* part : {"15 2 3 0 x/y [object Blob]", "text h\xC3\xA9llo \xF0\x9F\x98\x80 end", "bytes true 104,195",
                             "broken 65533 (", "Text state 0", "Text via reader 2 true", "Text end",
                             "ArrayBuffer 1,2,255 2 true", "DataURL data:text/plain;base64,aGk/ 2 true", "DataURL end"})
        EXPECT_NE(seen.find(part), std::string::npos) << part << " in " << seen;
}

// As a browser's: the parts are none or any iterable object; anything else is a TypeError.
TEST_F(BlobTest, PartsAreNoneOrAnIterableObject) {
    // The Uint8Array is iterated as parts here, so 65 and 66 become the texts '65' and '66', 4
    // bytes in all.
    const std::pair<const char*, const char*> cases[] = {
        {"new Blob().size", "0"},
        {"new Blob(undefined).size", "0"},
        {"new Blob(new Set(['ab', 'c'])).size", "3"},
        {"new Blob(new String('abc')).size", "3"},
        {"new Blob(new Uint8Array([65, 66])).size", "4"},
        {"new Blob(5).size", "TypeError"},
        {"new Blob('abc').size", "TypeError"},
        {"new Blob(null).size", "TypeError"},
        {"new Blob({}).size", "TypeError"},
        {"new Blob({length: 1, 0: 'x'}).size", "TypeError"},
        {"(function () { var o = {}; o[Symbol.iterator] = 5; return new Blob(o).size; })()", "TypeError"},
        {"(function () { var o = {}; o[Symbol.iterator] = function () { throw new RangeError('it'); };"
         " return new Blob(o).size; })()",
         "RangeError"},
    };
    for (const auto& [expression, expected] : cases) {
        // The wrapper turns a size or a thrown error's name into a string, so one comparison
        // serves both outcomes.
        EXPECT_EQ(js(std::string("(function () { try { return String(") + expression +
                     "); } catch (e) { return e.name; } })()"),
                  expected)
            << expression;
    }
}

TEST_F(BlobTest, AnImageLoadsAPictureMadeIntoABlobByScript) {
    const std::vector<uint8_t> picture = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::vector<uint8_t> png = imagetest::writePng(picture, 2, 2, 4);
    std::string bytes;
    for (uint8_t b : png) bytes += (bytes.empty() ? "" : ",") + std::to_string(b);
    // Load, error and exception each log a line, so a failure shows up as differing text instead
    // of a wait that runs out.
    js("var img = new Image(); img.onload = function () { log('loaded ' + img.width + 'x' + img.height); };"
       "img.onerror = function () { log('error'); };"
       "try { img.src = URL.createObjectURL(new Blob([new Uint8Array([" + bytes + "])], {type: 'image/png'})); }"
       "catch (e) { log('threw ' + e.message); }");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "loaded 2x2");
}

}  // namespace
}  // namespace larch::playertest
