// Image and audio elements a page makes, in the player over a parsed page: where they stand in the
// tree, and the size and source of a srcset's picture, as a browser gives them.
#include "tests/engine/scripts/web_page_fixture.h"

#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/script/js_string.h"
#include "engine/core/script/jsc_weak_handle.h"
#include "engine/gl/image_codec.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/stack_wipe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Exported by JavaScriptCore but not declared in its headers: a full collection now.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

class WebPageImagesTest : public WebPageFixture {
protected:
    // The page parsed over the player's context; pic.png is a green picture of the size given.
    // "{game}" in the page names the game's folder on the server.
    void startPage(std::string page, int width, int height) {
        ASSERT_TRUE(makePicture(width, height));
        http.server().Get("/game/pic.png", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(picture, "image/png");
        });
        http.start();
        makeFacade();
        startGame(0, http.url("/game/index.html"));
        ASSERT_EQ(installPageDocument("typeof Image"), "function");
        // As the entry page's load does once the page answered: the page's address is the location.
        ScriptObject::invokeWithString(context().hostObject.get(), "launch", http.url("/game/index.html"));
        const std::string game = http.url("/game/");
        for (size_t at = page.find("{game}"); at != std::string::npos; at = page.find("{game}", at + game.size()))
            page.replace(at, 6, game);
        parsePage(page);
    }

    // pic.png, kept in `picture` too.
    bool makePicture(int width, int height) {
        const std::string pngPath = root + "/pic.png";
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = 90, pixels[i + 3] = 255;
        if (!ImageCodec::saveToFile(pngPath.c_str(), pixels, width, height, false, width, height, 4, 1, false))
            return false;
        const DataBuffer png = IOSPlatform::readFile(pngPath);
        picture.assign(reinterpret_cast<const char*>(png.data()), png.size());
        return true;
    }

    std::string picture;
};

// The page's text with each "{mark}" replaced by `text`.
std::string replaced(std::string page, const std::string& mark, const std::string& text) {
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + text.size()))
        page.replace(at, mark.size(), text);
    return page;
}

// An image or audio the page made is among its parent's children where it was put, with its tag,
// and is found by queries; removing one that is not a child is refused with NotFoundError, as a
// browser's.
TEST_F(WebPageImagesTest, AnImagePutIntoThePageIsAmongItsParentsChildren) {
    startPage("<html><body><div id='d'><span id='s'></span></div></body></html>", 1, 1);
    js("var d = document.getElementById('d'), s = document.getElementById('s');"
       "function removing(parent, child) { try { parent.removeChild(child); return 'removed'; }"
       " catch (e) { return e.name + ' ' + (e instanceof DOMException); } }");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"var img = new Image(); [img.tagName, img.nodeName, img.parentNode, removing(d, img)].join('|')",
         "IMG|IMG||NotFoundError true"},
        {"var before = document.body.childNodes.length; document.body.appendChild(img);"
         "[document.body.childNodes.length - before, document.body.childNodes[before] === img,"
         " img.parentNode === document.body].join()",
         "1,true,true"},
        {"var sound = new Audio(); d.insertBefore(img, s); d.insertBefore(sound, s);"
         "var c = d.childNodes; [c.length, c[0] === img, c[1] === sound, c[2] === s, img.parentNode === d,"
         " document.body.childNodes.length - before].join()",
         "3,true,true,true,true,0"},
        {"img.style.width = '5px'; [document.getElementsByTagName('img')[0] === img, img.style.width].join()", "true,5px"},
        {"[removing(d, img), removing(d, img), img.parentNode, d.childNodes.length, d.childNodes[0] === sound].join('|')",
         "removed|NotFoundError true||2|true"},
        {"[removing(d, sound), removing(d, sound), removing(d, new Audio())].join('|')",
         "removed|NotFoundError true|NotFoundError true"},
        {"var made = document.createElement('img'); d.appendChild(made);"
         "[made.tagName, d.childNodes[1] === made, made instanceof HTMLImageElement].join()",
         "IMG,true,true"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(c.script), c.expected) << c.script;
}

// Images held by nothing but a gallery taken out of the page and kept are the same images when the
// gallery is put back after full collections, with what the page set on them, as a browser's.
TEST_F(WebPageImagesTest, ImagesInAKeptGalleryOutlastCollections) {
    startPage("<html><body><div id='d'></div><div id='e'></div></body></html>", 1, 1);
    js("var d = document.getElementById('d'), e = document.getElementById('e');"
       "(function () { for (var k = 0; k < 10; ++k) { var i = new Image(); i.$n = k; i.style.top = k + 'px';"
       "  d.appendChild(i); } })();"
       "document.body.removeChild(d);"
       "(function () { for (var k = 0; k < 300; ++k) e.appendChild(new Image()); })();");
    ScriptObject::releaseRecentWrappers();
    for (int collection = 0; collection < 3; ++collection) {
        testing::wipeStackBelow();
        JSSynchronousGarbageCollectForDebugging(engine().context());
    }
    EXPECT_EQ(js("document.body.appendChild(d); var c = d.childNodes, same = 0, styled = 0;"
                 "for (var i = 0; i < c.length; ++i) { if (c[i].$n === i) ++same;"
                 "  if (c[i].style && c[i].style.top === i + 'px') ++styled; }"
                 "[c.length, same, styled, c[3] instanceof Image].join()"),
              "10,10,10,true");
}

// A gallery of any kind of element kept out of the page, by the gallery or by one of its children
// alone, is the same gallery when put back after collections (those the page's own garbage brings
// and full ones): the same elements, with what the page set on them, as a browser's. Round after
// round, so that a wrapper the collector took and the player handed out again shows.
TEST_F(WebPageImagesTest, AKeptGalleryOfAnyElementOutlastsCollections) {
    startPage("<html><body><div id='e'></div></body></html>", 1, 1);
    js("var e = document.getElementById('e');"
       "function make(kind) { return kind === 'img' ? new Image() : document.createElement(kind); }"
       "function gallery(kind, placedFirst) { var d = document.createElement('div');"
       "  if (placedFirst) document.body.appendChild(d);"
       "  for (var k = 0; k < 10; ++k) { var i = make(kind); i.$n = k; i.style.top = k + 'px'; d.appendChild(i); }"
       "  if (placedFirst) document.body.removeChild(d);"
       "  return d; }"
       "function garbage() { for (var k = 0; k < 30; ++k) e.appendChild(new Image());"
       "  var junk = []; for (var j = 0; j < 200000; ++j) { junk.push({a: j}); if (junk.length > 50000) junk = []; } }"
       "function check(d) { document.body.appendChild(d); var c = d.childNodes, same = 0, styled = 0;"
       "  for (var i = 0; i < c.length; ++i) { if (c[i].$n === i) ++same;"
       "    if (c[i].style && c[i].style.top === i + 'px') ++styled; }"
       "  document.body.removeChild(d); return [c.length, same, styled].join(); }");
    const auto collect = [this] {
        ScriptObject::releaseRecentWrappers();
        for (int collection = 0; collection < 2; ++collection) {
            testing::wipeStackBelow();
            JSSynchronousGarbageCollectForDebugging(engine().context());
        }
    };
    for (const std::string kind : {"img", "span", "canvas", "a"}) {
        for (int round = 0; round < 6; ++round) {
            const std::string placedFirst = round % 2 ? "true" : "false";
            js("var kept = gallery('" + kind + "', " + placedFirst + "); var g = gallery('" + kind + "', " +
               placedFirst + "); g.$mark = 'held'; var child = g.childNodes[4]; g = null; garbage();");
            EXPECT_EQ(js("check(kept)"), "10,10,10") << kind << " round " << round;
            collect();
            EXPECT_EQ(js("garbage(); check(kept)"), "10,10,10") << kind << " round " << round;
            EXPECT_EQ(js("[child.$n, child.parentNode && child.parentNode.$mark, check(child.parentNode)].join('|')"),
                      "4|held|10,10,10")
                << kind << " round " << round;
        }
    }
}

// A panel moved between two containers kept out of the page, round after round, is on the list
// that ties it to its container once, and off the list of the one it left: the lists do not grow
// with the moves.
TEST_F(WebPageImagesTest, MovingAKeptPanelBetweenDetachedTreesKeepsTheirListsAtItsSize) {
    startPage("<html><body></body></html>", 1, 1);
    js("var a = document.createElement('div'), b = document.createElement('div');"
       "var panel = document.createElement('div'); panel.$n = 'panel';"
       "for (var k = 0; k < 19; ++k) { var s = document.createElement('span'); s.$n = k; panel.appendChild(s); }"
       "a.appendChild(panel);"
       "for (var round = 0; round < 41; ++round) (round % 2 ? a : b).appendChild(panel);");
    JSContextRef ctx = engine().context();
    const auto listSize = [ctx](const char* name) -> size_t {
        jsc::OwnedString source(name);
        JSObjectRef top = JSValueToObject(ctx, JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 0, nullptr), nullptr);
        jsc::OwnedString key("$treeList");
        JSValueRef list = JSObjectGetPrivateProperty(ctx, top, key.get());
        if (!list || !JSValueIsObject(ctx, list)) return 0;
        JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(ctx, JSValueToObject(ctx, list, nullptr));
        const size_t count = JSPropertyNameArrayGetCount(names);
        JSPropertyNameArrayRelease(names);
        return count;
    };
    EXPECT_EQ(js("[panel.parentNode === b, panel.childNodes.length, panel.childNodes[18].$n].join()"), "true,19,18");
    // Each list holds its tree's top too.
    EXPECT_EQ(listSize("b"), 21u);
    EXPECT_EQ(listSize("a"), 1u);
    js("a.appendChild(panel.childNodes[0]);");
    EXPECT_EQ(listSize("b"), 20u);
    EXPECT_EQ(listSize("a"), 2u);
}

// A chain kept out of the page and built from the bottom up, each new parent taking the chain so
// far, ties each level at the cost of what it adds: the wrappers met grow with the levels as the
// levels do, not with their square, and the whole chain outlasts collections with what the page set
// on its nodes.
TEST_F(WebPageImagesTest, AChainBuiltBottomUpOutOfThePageTiesEachLevelOnce) {
    startPage("<html><body></body></html>", 1, 1);
    js("function chain(n) { var cur = document.createElement('div'); cur.$n = 0;"
       "  for (var i = 1; i < n; ++i) { var p = document.createElement(i % 2 ? 'div' : 'span'); p.$n = i;"
       "    p.appendChild(cur); cur = p; }"
       "  return cur; }"
       "function count(top) { var n = 0, ok = 0;"
       "  for (var node = top; node; node = node.childNodes[0]) { if (node.$n === top.$n - n) ++ok; ++n; }"
       "  return n + '/' + ok; }");
    std::vector<uint64_t> steps;
    for (const int n : {500, 1000, 2000, 4000}) {
        const uint64_t before = document->tieSteps();
        js("var kept = chain(" + std::to_string(n) + ");");
        steps.push_back(document->tieSteps() - before);
        EXPECT_EQ(js("count(kept)"), std::to_string(n) + "/" + std::to_string(n)) << n;
    }
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i], 2 * steps[i - 1] + 16) << "levels " << (500 << i) << ": " << steps[i] << " after " << steps[i - 1];
    EXPECT_LE(steps.back(), 4u * 4000u);
    // Held by its deepest node alone, the chain and its members outlast collections.
    js("var deepest = kept; while (deepest.childNodes[0]) deepest = deepest.childNodes[0]; kept = null;");
    ScriptObject::releaseRecentWrappers();
    for (int collection = 0; collection < 2; ++collection) {
        testing::wipeStackBelow();
        JSSynchronousGarbageCollectForDebugging(engine().context());
    }
    EXPECT_EQ(js("var top = deepest; while (top.parentNode) top = top.parentNode; count(top)"), "4000/4000");
}

// A chain kept out of the page and cut from its top level by level, as a page takes a tree apart,
// moves the wrappers of the smaller part at each cut: the wrappers met grow with the levels as the
// levels do, not with their square, and the levels the page dropped are collected.
TEST_F(WebPageImagesTest, AChainCutFromItsTopOutOfThePageMeetsEachLevelOnce) {
    startPage("<html><body></body></html>", 1, 1);
    js("function chain(n) { var cur = document.createElement('div'); cur.$n = 0;"
       "  for (var i = 1; i < n; ++i) { var p = document.createElement('div'); p.$n = i; p.appendChild(cur); cur = p; }"
       "  return cur; }"
       "function cut(top) { while (top.childNodes.length) { var next = top.childNodes[0]; top.removeChild(next); top = next; }"
       "  return top; }");
    const auto boundAfterCollections = [this] {
        ScriptObject::releaseRecentWrappers();
        for (int collection = 0; collection < 2; ++collection) {
            testing::wipeStackBelow();
            JSSynchronousGarbageCollectForDebugging(engine().context());
        }
        return ScriptObject::boundObjectCount();
    };
    const size_t bound = boundAfterCollections();
    std::vector<uint64_t> steps;
    for (const int n : {500, 1000, 2000, 4000}) {
        js("var kept = chain(" + std::to_string(n) + ");");
        const uint64_t before = document->tieSteps();
        js("var last = cut(kept);");
        steps.push_back(document->tieSteps() - before);
        EXPECT_EQ(js("[kept.$n, kept.childNodes.length, last.$n, last.parentNode].join()"), std::to_string(n - 1) + ",0,0,") << n;
    }
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i], 2 * steps[i - 1] + 16) << "levels " << (500 << i) << ": " << steps[i] << " after " << steps[i - 1];
    EXPECT_LE(steps.back(), 8u * 4000u);
    EXPECT_LT(boundAfterCollections(), bound + 30);
}

// A chain kept out of the page cut in two near its top, its middle or its bottom: each part keeps
// what the page set on its nodes through collections while the page holds one node of it, whichever
// part kept the list the two shared.
TEST_F(WebPageImagesTest, BothPartsOfACutChainOutlastCollectionsHeldByOneNodeEach) {
    startPage("<html><body></body></html>", 1, 1);
    js("function chain(n) { var cur = document.createElement('div'); cur.$n = 0;"
       "  for (var i = 1; i < n; ++i) { var p = document.createElement('div'); p.$n = i; p.appendChild(cur); cur = p; }"
       "  return cur; }"
       "function below(node, levels) { while (levels-- > 0) node = node.childNodes[0]; return node; }"
       "function part(node) { while (node.parentNode) node = node.parentNode; var from = node.$n, ok = 0, n = 0;"
       "  for (; node; node = node.childNodes[0], ++n) if (node.$n === from - n) ++ok;"
       "  return from + ':' + n + ':' + ok; }");
    for (const int at : {1, 100, 198}) {
        js("var whole = chain(200), upper = below(whole, " + std::to_string(at - 1) + "), lower = below(whole, " + std::to_string(at) +
           "); upper.removeChild(lower); upper = below(whole, " + std::to_string(at / 2) + "); lower = below(lower, " +
           std::to_string((200 - at) / 2) + "); whole = null;");
        ScriptObject::releaseRecentWrappers();
        for (int collection = 0; collection < 2; ++collection) {
            testing::wipeStackBelow();
            JSSynchronousGarbageCollectForDebugging(engine().context());
        }
        const std::string upper = "199:" + std::to_string(at) + ":" + std::to_string(at);
        const std::string lower = std::to_string(199 - at) + ":" + std::to_string(200 - at) + ":" + std::to_string(200 - at);
        EXPECT_EQ(js("part(upper) + ' ' + part(lower)"), upper + " " + lower) << "cut at " << at;
    }
}

// A node taken out of a kept detached tree, put for a moment under a new detached parent and put
// back: the parents the page dropped go with collections, as a browser's do, where each stayed tied
// to the kept tree for good and a page doing this every frame ran out of memory.
TEST_F(WebPageImagesTest, ParentsANodeVisitedOutOfAKeptTreeAreCollected) {
    startPage("<html><body></body></html>", 1, 1);
    js("var keeper = document.createElement('div'), a = document.createElement('span'); a.$n = 7;"
       "keeper.appendChild(a); for (var i = 0; i < 5; ++i) { var b = document.createElement('b'); b.$n = i; a.appendChild(b); }"
       "function visit(rounds) { for (var r = 0; r < rounds; ++r) { var t = document.createElement('div');"
       "  t.appendChild(document.createElement('i')); keeper.removeChild(a); t.appendChild(a); keeper.appendChild(a); } }"
       "function kept() { var ok = a.$n === 7 && a.parentNode === keeper ? 1 : 0;"
       "  for (var i = 0; i < 5; ++i) if (a.childNodes[i].$n === i) ++ok; return ok; }");
    const auto collectedCount = [this] {
        ScriptObject::releaseRecentWrappers();
        for (int collection = 0; collection < 2; ++collection) {
            testing::wipeStackBelow();
            JSSynchronousGarbageCollectForDebugging(engine().context());
        }
        return ScriptObject::boundObjectCount();
    };
    js("visit(10)");
    const size_t before = collectedCount();
    js("visit(300)");
    const size_t after = collectedCount();
    EXPECT_LT(after, before + 30) << "bound objects " << before << " -> " << after;
    EXPECT_EQ(js("kept()"), "6");
}

// A srcset candidate's picture is as wide as its pixels over the density it is for: a 2x one half
// its pixels, a width one as wide as sizes says, while width and height of an image not laid out
// read the picture's own pixels unless given; currentSrc names the chosen source on the page, and
// the src attribute is there while a source is given, and a removed width or height reads the
// picture's again, as a browser's.
TEST_F(WebPageImagesTest, ASrcsetCandidatesSizeIsItsPixelsOverItsDensity) {
    startPage("<html><body></body></html>", 30, 4);
    const std::string url = http.url("/game/pic.png");
    js("function watchSizes(name, image) {"
       "  image.onload = function () { record(name + ' ' + image.naturalWidth + 'x' + image.naturalHeight + ' ' +"
       "                                      image.width + 'x' + image.height + ' ' + image.currentSrc); };"
       "  image.onerror = function () { record(name + ' error ' + image.currentSrc); };"
       "  return image; }"
       "var fresh = new Image(); record('fresh [' + fresh.currentSrc + '] ' + fresh.hasAttribute('src'));"
       "var dense = watchSizes('2x', new Image()); dense.srcset = '" + url + " 2x';"
       "var wide = watchSizes('w', new Image()); wide.sizes = '(max-width: 1px) 5px, 100px';"
       "wide.srcset = '" + url + " 30w';"
       "var plain = watchSizes('src', new Image()); plain.src = '" + url + "';"
       "var sized = watchSizes('sized', new Image()); sized.width = 40; sized.srcset = '" + url + " 2x';"
       // A size over a density is cut to whole pixels, not rounded.
       "var third = watchSizes('1.5x', new Image()); third.srcset = '" + url + " 1.5x';"
       // A reference is named as it reads on the page, whether or not its picture comes.
       "var near = watchSizes('near', new Image()); near.srcset = 'gone.png 1x';");
    const std::string gone = http.url("/game/gone.png");
    EXPECT_EQ(sortedLines(recordsUntil(7)),
              (Lines{"1.5x 20x2 30x4 " + url, "2x 15x2 30x4 " + url, "fresh [] false", "near error " + gone,
                     "sized 15x2 40x4 " + url, "src 30x4 30x4 " + url, "w 100x13 30x4 " + url}));
    EXPECT_EQ(js("[plain.getAttribute('src') === '" + url + "', plain.hasAttribute('srcset'),"
                 " near.getAttribute('srcset')].join('|')"),
              "true|false|gone.png 1x");
    js("wide.removeAttribute('sizes');");
    EXPECT_EQ(js("[wide.getAttribute('sizes'), JSON.stringify(wide.sizes)].join('|')"), "|\"\"");
    js("plain.removeAttribute('src');");
    EXPECT_EQ(js("[plain.hasAttribute('src'), plain.getAttribute('src'), JSON.stringify(plain.src)].join('|')"),
              "false||\"\"");
    // Removing a given width or height gives back the picture's, the picture staying as it is.
    EXPECT_EQ(js("sized.removeAttribute('WIDTH'); sized.height = 7; sized.removeAttribute('height');"
                 "sized.removeAttribute('height');"
                 "[sized.width, sized.height, sized.getAttribute('width'), sized.hasAttribute('height'),"
                 " sized.naturalWidth, sized.complete].join('|')"),
              "30|4||false|15|true");
}

// Changing or removing the sizes attribute picks the source again: another source loads (its
// picture at once when the page has it already), and the
// same one takes its new density and hears load once more without being fetched again, as a
// browser's. Only a real change does: removing one never given or setting the value it has changes
// nothing, so an onload that does either loads once.
TEST_F(WebPageImagesTest, ChangingSizesPicksTheSourceAgainAndLoadsOncePerChange) {
    startPage("<html><body></body></html>", 30, 4);
    const std::string url = http.url("/game/pic.png");
    const std::string pair = url + "?a 16w, " + url + "?b 30w";
    js("function watched(name, image, then) {"
       "  image.onload = function () { record(name + ' ' + image.currentSrc.split('/').pop() + ' ' +"
       "                                      image.naturalWidth); if (then) then(image); };"
       "  return image; }"
       "var none = watched('none', new Image(), function (image) { image.removeAttribute('sizes'); });"
       "none.srcset = '" + pair + "';"
       "var changed = watched('changed', new Image()); changed.sizes = '1px'; changed.srcset = '" + pair + "';"
       "var same = watched('same', new Image()); same.sizes = '100px'; same.srcset = '" + url + " 30w';"
       "var again = watched('again', new Image(), function (image) { image.sizes = '100px'; });"
       "again.sizes = '100px'; again.srcset = '" + url + "?c 30w';");
    const std::string width = js("String(innerWidth)");
    EXPECT_EQ(sortedLines(recordsUntil(4)),
              (Lines{"again pic.png?c 100", "changed pic.png?a 1", "none pic.png?b " + width, "same pic.png 100"}));
    EXPECT_EQ(js("changed.removeAttribute('sizes'); same.removeAttribute('sizes');"
                 "[none.complete, none.currentSrc.split('/').pop(), same.complete, same.naturalWidth, changed.complete,"
                 " changed.currentSrc.split('/').pop()].join()"),
              "true,pic.png?b,true," + width + ",true,pic.png?b");
    // One load for each change: the other source's, and the same source's with its new density.
    EXPECT_EQ(sortedLines(recordsUntil(2)), (Lines{"changed pic.png?b " + width, "same pic.png " + width}));
    EXPECT_EQ(js("[none.complete, same.complete, changed.complete].join()"), "true,true,true");
    // Changes in one go share one load; an onload that sets sizes back is one more change, and then
    // none: the value is already there.
    js("again.sizes = '50px'; again.sizes = '60px'; again.sizes = '50px';");
    EXPECT_EQ(recordsUntil(2), (Lines{"again pic.png?c 50", "again pic.png?c 100"}));
    js("watched('marker', new Image()).src = '" + url + "?m';");
    const Lines next = recordsUntil(1);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].starts_with("marker ")) << next[0];
}

// The page's own <img> elements load their pictures: one that loads hears "load" through its onload
// attribute and its listeners; one whose picture is missing, not a picture, or not named hears
// "error" through its onerror attribute and its listeners, after the window's capture listeners;
// one without a src hears nothing; and the page's load waits for them all, as a browser's.
TEST_F(WebPageImagesTest, ThePagesOwnImagesHearLoadOrErrorBeforeThePageLoads) {
    http.server().Get("/game/bad.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("not a picture", "image/png");
    });
    startPage("<html><head><script>"
              "window.addEventListener('error', function (e) {"
              "  if (e.target !== window) record('capture ' + e.target.tagName + ' ' + e.target.id); }, true);"
              "window.addEventListener('load', function () { record('page load'); });"
              "</script></head><body>"
              "<img id='ok' src='{game}pic.png' onload=\"record('ok onload ' + this.id + ' ' + event.type)\">"
              "<img id='gone' src='gone.png' onerror=\"record('gone onerror ' + event.type)\">"
              "<img id='bad' src='{game}bad.png'>"
              "<img id='blank' src=''>"
              "<img id='none' onerror=\"record('none onerror')\" onload=\"record('none onload')\">"
              "<script>"
              "document.getElementById('bad').addEventListener('error', function () { record('bad listener'); });"
              "document.getElementById('ok').addEventListener('load', function () { record('ok listener'); });"
              "</script></body></html>",
              2, 2);
    std::vector<std::string> seen = recordsUntil(8);
    std::string heard;
    for (const std::string& line : seen) heard += line + "|";
    ASSERT_EQ(seen.size(), 8u) << heard;
    EXPECT_EQ(seen.back(), "page load");
    EXPECT_EQ(sortedLines(seen),
              (Lines{"bad listener", "capture IMG bad", "capture IMG blank", "capture IMG gone", "gone onerror error",
                     "ok listener", "ok onload ok load", "page load"}));
    // Each image's capture listener came before its own.
    auto at = [&](const std::string& line) { return std::find(seen.begin(), seen.end(), line) - seen.begin(); };
    EXPECT_LT(at("capture IMG gone"), at("gone onerror error"));
    EXPECT_LT(at("capture IMG bad"), at("bad listener"));
    EXPECT_LT(at("ok onload ok load"), at("ok listener"));
}

// An <img> of the page's markup, of innerHTML or of document.write is the image element a script's
// new Image() is: it reads its source, size and state, draws onto a canvas in the window's load or
// its own onload (whose this is the image), a srcset alone loads it, one taken out while its
// picture is on the way still hears load, and the document's images list holds them, as a browser's.
TEST_F(WebPageImagesTest, AMarkupImageIsAnImageElementThatDraws) {
    startPage("<html><body><canvas id='c' width='4' height='4'></canvas><div id='box'></div>"
              "<img id='hero' src='{game}pic.png' onload=\"record('own ' + (this instanceof HTMLImageElement) + ' ' +"
              " this.naturalWidth + ' ' + greens(this))\">"
              "<img id='gone' src='gone.png'>"
              "<img id='dense' srcset='{game}pic.png 2x' onload=\"record('dense ' + this.naturalWidth)\">"
              "<img id='taken' src='{game}pic.png?t' onload=\"record('taken load ' + (this.parentNode === null))\">"
              "<script>"
              "function greens(img) { var ctx = document.getElementById('c').getContext('2d');"
              "  ctx.clearRect(0, 0, 4, 4); ctx.drawImage(img, 0, 0); var d = ctx.getImageData(0, 0, 4, 4).data, n = 0;"
              "  for (var i = 0; i < d.length; i += 4) if (d[i + 1] === 90 && d[i + 3] === 255) ++n; return n; }"
              "var taken = document.getElementById('taken'); taken.parentNode.removeChild(taken);"
              "document.write(\"<img id='written' src='{game}pic.png'>\");"
              "document.getElementById('box').innerHTML = \"<img id='inner' src='{game}pic.png'>\";"
              "window.onload = function () {"
              "  var hero = document.getElementById('hero'), gone = document.getElementById('gone');"
              "  record(['page', hero instanceof HTMLImageElement, hero.complete, hero.naturalWidth + 'x' + hero.naturalHeight,"
              "    hero.width + 'x' + hero.height, hero.src === '{game}pic.png', hero.currentSrc === hero.src, greens(hero),"
              "    document.images.length, document.images[1] === hero, hero.id, hero.tagName].join());"
              "  record(['gone', gone.complete, gone.naturalWidth, gone.src === '{game}gone.png'].join());"
              "  ['written', 'inner'].forEach(function (id) { var img = document.getElementById(id);"
              "    record([id, img instanceof Image, img.complete, greens(img)].join()); });"
              "};"
              "</script></body></html>",
              3, 2);
    EXPECT_EQ(sortedLines(recordsUntil(7)),
              (Lines{"dense 1", "gone,true,0,true", "inner,true,true,6", "own true 3 6",
                     "page,true,true,3x2,3x2,true,true,6,5,true,hero,IMG", "taken load true", "written,true,true,6"}));
}

// setAttribute of an image's source or size does what the member does, on an image of the page's
// markup, of innerHTML, of createElement and of new Image alike: a src or srcset loads what it names
// (a missing one fails, the old picture never loading in its place), width and height give the size,
// and getAttribute reads back what was set, as a browser's.
TEST_F(WebPageImagesTest, SettingASourceOrSizeAttributeActsAsTheMember) {
    struct Op {
        const char* name;
        bool oldSource;      // the element has a source before the attribute is set
        const char* script;  // on `img`
        const char* heard;   // type, src attribute, currentSrc, natural width, size, width attribute
    };
    const Op ops[] = {
        {"src", true, "img.setAttribute('src', '{game}pic.png?new')", "load pic.png?new pic.png?new 3 3x2 null"},
        {"404", true, "img.setAttribute('src', 'gone.png')", "error gone.png gone.png 0 0x0 null"},
        {"srcset", true, "img.setAttribute('srcset', '{game}pic.png?set 2x')", "load pic.png?old pic.png?set 1 3x2 null"},
        {"width", true, "img.setAttribute('width', '7'); img.setAttribute('height', '5')",
         "load pic.png?old pic.png?old 3 7x5 7"},
        {"fresh", false, "img.setAttribute('src', '{game}pic.png?new')", "load pic.png?new pic.png?new 3 3x2 null"},
    };
    const char* const kinds[] = {"markup", "inner", "create", "image"};
    std::string markup, inner, script;
    Lines expected;
    for (const Op& op : ops) {
        const std::string source = op.oldSource ? " src='{game}pic.png?old'" : "";
        markup += "<img id='markup-" + std::string(op.name) + "'" + source + ">";
        inner += "<img id=\\\"inner-" + std::string(op.name) + "\\\"" + source + ">";
        for (const char* kind : kinds) {
            const std::string name = std::string(kind) + "-" + op.name;
            const std::string given = op.oldSource ? "true" : "false";
            script += "(function () { var img = made('" + name + "', " + given + "); " + op.script + "; })();";
            expected.push_back(std::string(kind) + " " + op.name + " " + op.heard);
        }
    }
    startPage("<html><body>" + markup + "<div id='box'></div><script>"
              "function tail(u) { return u === null ? 'null' : String(u).split('/').pop(); }"
              "function made(name, given) { var kind = name.split('-')[0], img;"
              "  if (kind === 'markup' || kind === 'inner') img = document.getElementById(name);"
              "  else if (kind === 'create') { img = document.createElement('img');"
              "    if (given) img.setAttribute('src', '{game}pic.png?old'); }"
              "  else { img = new Image(); if (given) img.src = '{game}pic.png?old'; }"
              "  function heard(e) { record(name.replace('-', ' ') + ' ' + e.type + ' ' + tail(img.getAttribute('src')) + ' ' +"
              "    tail(img.currentSrc) + ' ' + img.naturalWidth + ' ' + img.width + 'x' + img.height + ' ' +"
              "    img.getAttribute('width')); }"
              "  img.onload = heard; img.onerror = heard; return img; }"
              "document.getElementById('box').innerHTML = \"" + inner + "\";" + script +
              "</script></body></html>",
              3, 2);
    EXPECT_EQ(sortedLines(recordsUntil(expected.size())), sortedLines(expected));
}

// The page's load waits for every image whose picture was asked for before it: one of a script's
// new Image(), one made and not placed, a markup <img> whose src a script of the page sets; an
// image whose source was taken away again, which hears nothing, holds it no longer, as a browser's.
TEST_F(WebPageImagesTest, ThePagesLoadWaitsForEveryImageAskedForBeforeIt) {
    startPage("<html><head><script>"
              "window.addEventListener('load', function () { record('page load'); });"
              "var made = new Image(); made.onload = function () { record('new image load'); };"
              "made.src = '{game}pic.png?new';"
              "</script></head><body><img id='m'><script>"
              "var m = document.getElementById('m'); m.onload = function () { record('markup load'); };"
              "m.src = '{game}pic.png?markup';"
              "var c = document.createElement('img'); c.onload = function () { record('created load'); };"
              "c.src = '{game}pic.png?created';"
              "var gone = new Image(); gone.onload = gone.onerror = function (e) { record('taken ' + e.type); };"
              "gone.src = '{game}pic.png?taken'; gone.removeAttribute('src');"
              "</script></body></html>",
              3, 2);
    const Lines seen = recordsUntil(4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back(), "page load");
    EXPECT_EQ(sortedLines(seen), (Lines{"created load", "markup load", "new image load", "page load"}));
    js("new Image().src = '" + http.url("/game/pic.png?marker") + "'; record('marker');");
    EXPECT_EQ(recordsUntil(1), Lines{"marker"});
}

// Many pictures asked for at once from a server that takes few connections at a time all load, and
// the page's load comes after them, as a browser's: the downloads take their turns rather than
// flood it, which loses connections that then wait for minutes.
TEST_F(WebPageImagesTest, EveryPictureOfAServerThatTakesFewConnectionsLoadsBeforeThePage) {
    ASSERT_TRUE(makePicture(2, 2));
    CappedLoopbackServer small("image/png", picture, 5, 5, std::chrono::milliseconds(20));
    startPage(replaced("<html><head><script>"
                       "var loaded = 0, failed = 0;"
                       "for (var i = 0; i < 150; ++i) { var img = new Image();"
                       "  img.onload = function () { ++loaded; }; img.onerror = function () { ++failed; };"
                       "  img.src = '{small}' + i + '.png'; }"
                       "window.addEventListener('load', function () { record('page load ' + loaded + ' ' + failed); });"
                       "</script></head><body></body></html>",
                       "{small}", small.url("/pic")),
              2, 2);
    EXPECT_EQ(recordsUntil(1), Lines{"page load 150 0"});
}

// An image whose server takes its request and never answers hears error once its download times
// out, and the page's load comes after it, as a browser's.
TEST_F(WebPageImagesTest, AnImageWhoseServerNeverAnswersFailsAtItsTimeOut) {
    RawLoopbackServer silent([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::waitForClose(fd);
    });
    // The host's limit for a request that names none: nothing else is asked of a server here.
    Options::set("defaultTimeout", "300");
    startPage(replaced("<html><head><script>"
                       "window.addEventListener('load', function () { record('page load'); });"
                       "var img = new Image(); img.onload = img.onerror = function (e) {"
                       "  record(e.type + ' ' + img.complete + ' ' + img.naturalWidth); };"
                       "img.src = '{silent}';"
                       "</script></head><body></body></html>",
                       "{silent}", silent.url("/never.png")),
              2, 2);
    Options::clear();
    EXPECT_EQ(recordsUntil(2), (Lines{"error true 0", "page load"}));
}

// A source of spaces alone names nothing, as a browser reads it: the image hears error and has no
// current source; spaces around an address are not part of it.
TEST_F(WebPageImagesTest, ASourceOfSpacesAloneFailsWithNoCurrentSource) {
    startPage("<html><body></body></html>", 2, 2);
    js("function watch(name, src) { var img = new Image(); img.onload = img.onerror = function (e) {"
       "  record([name, e.type, '[' + img.currentSrc.split('/').pop() + ']'].join(' ')); }; img.src = src; }"
       "watch('space', ' '); watch('blanks', ' \\t\\n\\f\\r'); watch('padded', '  " + http.url("/game/pic.png?p") + " ');");
    EXPECT_EQ(sortedLines(recordsUntil(3)),
              (Lines{"blanks error []", "padded load [pic.png?p]", "space error []"}));
}

// An image's src reads as the address its attribute names on the page, as a browser's: an empty one
// names the page itself, null and undefined are the texts they read as, and none reads empty.
TEST_F(WebPageImagesTest, AnImagesSourceReadsAsTheAddressItsAttributeNames) {
    startPage("<html><body></body></html>", 1, 1);
    const std::string page = http.url("/game/index.html"), game = http.url("/game/");
    struct Case {
        std::string script;  // on a fresh image `i`
        std::string read;    // src, then the attribute
    };
    const Case cases[] = {
        {"i.src = ''", page + "|\"\""},
        {"i.src = ' '", page + "|\" \""},
        {"i.setAttribute('src', '')", page + "|\"\""},
        {"i.src = null", game + "null|\"null\""},
        {"i.src = undefined", game + "undefined|\"undefined\""},
        {"i.src = 'a.png'", game + "a.png|\"a.png\""},
        {"i.src = ''; i.removeAttribute('src')", "|null"},
        {"", "|null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(js("var i = new Image(); " + c.script + "; i.src + '|' + JSON.stringify(i.getAttribute('src'))"), c.read)
            << c.script;
    }
}

// Attributes given to an image before it is placed, by member or setAttribute, are kept and
// reflected as a browser's: read back, found by queries and shown in the markup once it is placed.
// An image of the markup reflects its alt too.
TEST_F(WebPageImagesTest, AttributesGivenToAnImageBeforeItIsPlacedAreKept) {
    startPage("<html><body><div id='d'></div><div id='m'><img id='mk' alt='ma'></div></body></html>", 1, 1);
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"var a = new Image(); a.id = 'x'; a.alt = 'y'; a.className = 'c';"
         "[a.id, a.alt, a.className, a.getAttribute('id'), a.getAttribute('alt'), a.getAttribute('class')].join()",
         "x,y,c,x,y,c"},
        {"var d = document.getElementById('d'); d.appendChild(a);"
         "[document.getElementById('x') === a, document.querySelector('img[alt=y]') === a, d.innerHTML].join('|')",
         "true|true|<img id=\"x\" alt=\"y\" class=\"c\">"},
        {"var b = document.createElement('img'); b.setAttribute('alt', 'z'); b.setAttribute('id', 'w');"
         "[b.alt, b.id, b.hasAttribute('alt')].join()",
         "z,w,true"},
        {"b.removeAttribute('id'); b.alt = ''; JSON.stringify([b.id, b.getAttribute('id'), b.getAttribute('alt')])",
         "[\"\",null,\"\"]"},
        {"JSON.stringify([new Image().alt, new Image().getAttribute('alt')])", "[\"\",null]"},
        {"var mk = document.getElementById('mk'), before = mk.alt; mk.alt = 'mb';"
         "[before, mk.getAttribute('alt'), document.getElementById('m').innerHTML].join('|')",
         "ma|mb|<img id=\"mk\" alt=\"mb\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(c.script), c.expected) << c.script;
}

// A new source leaves the sizes of the picture shown as they were until the running script is over,
// as a browser's, which starts the fetch after it: from then they read 0 until the new picture
// comes, and then its own. A source that fails reads 0 once it failed; one that names nothing at once.
TEST_F(WebPageImagesTest, ANewSourceKeepsThePicturesSizesUntilTheScriptIsOver) {
    std::atomic<bool> released{false};
    http.server().Get("/game/late.png", [this, &released](const httplib::Request&, httplib::Response& response) {
        for (int waited = 0; !released && waited < 60000; waited += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        response.set_content(picture, "image/png");
    });
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } release{released};
    startPage("<html><body></body></html>", 3, 2);
    js("var game = '" + http.url("/game/") + "';"
       "function sizes(name) { record([name, img.naturalWidth + 'x' + img.naturalHeight, img.width + 'x' + img.height,"
       "  img.complete].join(' ')); }"
       "var img = new Image(); img.onload = img.onerror = function (e) { sizes(e.type); }; img.src = game + 'pic.png';");
    EXPECT_EQ(recordsUntil(1), Lines{"load 3x2 3x2 true"});
    ASSERT_TRUE(makePicture(5, 4));
    js("img.src = game + 'late.png'; sizes('now'); setTimeout(function () { sizes('later'); }, 0);");
    EXPECT_EQ(recordsUntil(2), (Lines{"now 3x2 3x2 false", "later 0x0 0x0 false"}));
    released = true;
    EXPECT_EQ(recordsUntil(1), Lines{"load 5x4 5x4 true"});
    js("img.src = game + 'gone.png'; sizes('failing');");
    EXPECT_EQ(recordsUntil(2), (Lines{"failing 5x4 5x4 false", "error 0x0 0x0 true"}));
    js("img.onerror = null; img.src = game + 'late.png?again';");
    EXPECT_EQ(recordsUntil(1), Lines{"load 5x4 5x4 true"});
    js("img.onload = null; img.src = ''; sizes('emptied');");
    EXPECT_EQ(recordsUntil(1), Lines{"emptied 0x0 0x0 true"});
}

// The markup a parent reads back holds an image's attributes as a script left
// them: a source or size changed, given or removed by member or setAttribute, on an image of the
// markup and on a script's image put into the page, as a browser's.
TEST_F(WebPageImagesTest, AParentsMarkupShowsTheAttributesAScriptGaveItsImages) {
    startPage("<html><body><div id='d'><img id='m' src='pic.png' width='5' sizes='10px'></div>"
              "<div id='e'></div></body></html>",
              3, 2);
    struct Case {
        const char* script;
        const char* markup;
    };
    const Case cases[] = {
        {"var m = document.getElementById('m'); m.src = 'pic.png?x'; m.width = 7; m.height = 9; m.sizes = '20px';"
         "m.srcset = 'pic.png 2x'; document.getElementById('d').innerHTML",
         "<img id=\"m\" src=\"pic.png?x\" width=\"7\" sizes=\"20px\" height=\"9\" srcset=\"pic.png 2x\">"},
        {"m.removeAttribute('width'); m.removeAttribute('srcset'); document.getElementById('d').innerHTML",
         "<img id=\"m\" src=\"pic.png?x\" sizes=\"20px\" height=\"9\">"},
        {"var e = document.getElementById('e'), i = new Image(); i.src = 'pic.png?n'; i.width = 3; e.appendChild(i);"
         "e.innerHTML",
         "<img src=\"pic.png?n\" width=\"3\">"},
        {"i.setAttribute('height', '4'); i.setAttribute('alt', 'hi'); i.src = 'pic.png?q'; e.innerHTML",
         "<img src=\"pic.png?q\" width=\"3\" height=\"4\" alt=\"hi\">"},
        {"var k = document.createElement('img'); k.sizes = ''; e.appendChild(k); e.innerHTML",
         "<img src=\"pic.png?q\" width=\"3\" height=\"4\" alt=\"hi\"><img sizes=\"\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(c.script), c.markup) << c.script;
}

// An image given the address of a picture the page has already loaded has it at once, as a
// browser's: its size, its state and its pixels read right after the source is written, and its load
// still comes; one not loaded yet has none.
TEST_F(WebPageImagesTest, APictureAlreadyLoadedIsAnImagesAtOnce) {
    startPage("<html><body><canvas id='c' width='4' height='4'></canvas></body></html>", 3, 2);
    const std::string url = http.url("/game/pic.png");
    js("function greens(img) { var ctx = document.getElementById('c').getContext('2d');"
       "  ctx.clearRect(0, 0, 4, 4); ctx.drawImage(img, 0, 0); var d = ctx.getImageData(0, 0, 4, 4).data, n = 0;"
       "  for (var i = 0; i < d.length; i += 4) if (d[i + 1] === 90 && d[i + 3] === 255) ++n; return n; }"
       "function facts(img) { return [img.naturalWidth, img.width, img.height, img.complete, greens(img)].join(' '); }"
       "var first = new Image(); first.onload = function () { record('first ' + facts(first)); };"
       "first.src = '" + url + "';");
    EXPECT_EQ(recordsUntil(1), Lines{"first 3 3 2 true 6"});
    js("var again = new Image(); again.onload = function () { record('again load ' + facts(again)); };"
       "again.src = 'pic.png'; record('again ' + facts(again));"
       "var back = new Image(); back.src = '" + url + "?other'; back.src = '" + url + "'; record('back ' + facts(back));"
       "var fresh = new Image(); fresh.src = '" + url + "?fresh'; record('fresh ' + facts(fresh));");
    EXPECT_EQ(recordsUntil(4), (Lines{"again 3 3 2 true 6", "back 3 3 2 true 6", "fresh 0 0 0 false 0",
                                      "again load 3 3 2 true 6"}));
}

// A size attribute's text reads as a browser reads it for an image not laid out: a non-negative
// integer up to 4294967295, a "+" or a "-" before zeros allowed, else the picture's size; a size
// member written outside 0 to 2147483647 gives 0; a sizes given empty reads back empty.
TEST_F(WebPageImagesTest, ASizeAttributesTextReadsAsABrowsersNumber) {
    startPage("<html><body></body></html>", 1, 1);
    struct Case {
        const char* script;  // on a fresh image `i`
        const char* read;
    };
    const Case cases[] = {
        {"i.setAttribute('width', '2147483648'); i.width", "2147483648"},
        {"i.setAttribute('width', '4294967295'); i.width", "4294967295"},
        {"i.setAttribute('width', '4294967296'); i.width", "0"},
        {"i.setAttribute('width', '-0'); i.width", "0"},
        {"i.setAttribute('width', '-00'); i.width", "0"},
        {"i.setAttribute('width', '-1'); i.width", "0"},
        {"i.setAttribute('width', '+5'); i.width", "5"},
        {"i.setAttribute('width', '\\t7'); i.width", "7"},
        {"i.setAttribute('width', ' 12px'); i.width", "12"},
        {"i.setAttribute('width', '3.9'); i.width", "3"},
        {"i.setAttribute('height', '-0'); i.height + ' ' + i.getAttribute('height')", "0 -0"},
        {"i.width = -5; i.width + ' ' + i.getAttribute('width')", "0 0"},
        {"i.width = 2147483648; i.width + ' ' + i.getAttribute('width')", "0 0"},
        {"i.width = 2147483647; i.width + ' ' + i.getAttribute('width')", "2147483647 2147483647"},
        {"i.height = -0; i.height + ' ' + i.getAttribute('height')", "0 0"},
        {"i.height = 1.7; i.height + ' ' + i.getAttribute('height')", "1 1"},
        {"i.sizes = ''; JSON.stringify([i.sizes, i.getAttribute('sizes'), i.hasAttribute('sizes')])", "[\"\",\"\",true]"},
        {"JSON.stringify([i.sizes, i.getAttribute('sizes')])", "[\"\",null]"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(std::string("var i = new Image(); ") + c.script), c.read) << c.script;
}

// An image's, an audio's and a storage request's handler properties keep an object and read
// anything else as null, as a browser's; an object that cannot be called is never called.
TEST_F(WebPageImagesTest, AHandlerPropertyGivenANonFunctionReadsNull) {
    startPage("<html><body></body></html>", 1, 1);
    struct Case {
        const char* target;
        const char* type;
        const char* value;
        const char* heard;  // what the property reads back, then who heard the event
    };
    const Case cases[] = {
        {"new Image()", "error", "'oops'", "null|L"},
        {"new Image()", "load", "{ handleEvent: function () { record('obj'); } }", "object|L"},
        {"document.createElement('img')", "load", "3", "null|L"},
        {"new Audio()", "ended", "0", "null|L"},
        {"new Audio()", "canplaythrough", "'play()'", "null|L"},
        {"indexedDB.open('handlers')", "success", "'x'", "null|L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " on" + c.type + " = " + c.value);
        const std::string name = std::string("on") + c.type;
        js(std::string("var t = ") + c.target + "; function L() { record('L'); }"
           "t." + name + " = " + c.value + ";"
           "record(t." + name + " === null ? 'null' : typeof t." + name + ");"
           "t.addEventListener('" + c.type + "', L); t.dispatchEvent(new Event('" + c.type + "'));"
           "t.removeEventListener('" + c.type + "', L); t." + name + " = null; record(t." + name + ");");
        const std::vector<std::string> seen = records();
        std::string heard;
        for (const std::string& line : seen) heard += (heard.empty() ? "" : "|") + line;
        EXPECT_EQ(heard, std::string(c.heard) + "|null");
    }
}

}  // namespace
}  // namespace larch::playertest
