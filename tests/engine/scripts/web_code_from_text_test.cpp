// Every way a game or page has of turning text into code, tried in each runtime mode as the
// player starts it: a web page (mode 0) compiles them all as a browser does; a mini-game (mode 1)
// and a package's page (mode 2) compile none, while the package's own scripts still run.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/options.h"
#include "engine/services/fs/file_system.h"

#include <algorithm>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

// One way of compiling text. TEXT in `code` stands for a script text that records "ran " + name.
struct TextPath {
    const char* name;
    const char* code;
    bool pageOnly;  // needs the document (modes 0 and 2)
};

const TextPath kTextPaths[] = {
    {"eval", "eval(TEXT);", false},
    {"indirect eval", "(0, eval)(TEXT);", false},
    {"Function", "Function(TEXT)();", false},
    {"new Function", "new Function('a', TEXT)(1);", false},
    {"constructor of a function", "(function () {}).constructor(TEXT)();", false},
    {"generator function", "Object.getPrototypeOf(function* () {}).constructor(TEXT)().next();", false},
    {"async function", "Object.getPrototypeOf(async function () {}).constructor(TEXT)();", false},
    {"async generator function", "Object.getPrototypeOf(async function* () {}).constructor(TEXT)().next();", false},
    {"setTimeout", "setTimeout(TEXT, 0);", false},
    {"setInterval", "intervals.push(setInterval(TEXT, 0));", false},
    {"script text", "var s = script('s-text'); s.text = TEXT; document.body.appendChild(s);", true},
    {"script textContent", "var s = script('s-content'); s.textContent = TEXT; document.body.appendChild(s);", true},
    {"script innerHTML", "var s = script('s-inner'); s.innerHTML = TEXT; document.body.appendChild(s);", true},
    {"script innerHTML once added", "var s = script('s-later'); document.body.appendChild(s); s.innerHTML = TEXT;",
     true},
    {"script text attribute", "var s = script('s-attr'); s.setAttribute('text', TEXT); document.body.appendChild(s);",
     true},
    {"document.write", "document.write('<script id=\"s-written\">' + TEXT + '<\\/script>');", true},
    {"handler attribute",
     "var d = document.createElement('div'); d.setAttribute('onclick', TEXT); d.dispatchEvent(new Event('click'));",
     true},
};

// The script text that records "ran " + name, as a script literal.
std::string recordingText(const std::string& name) { return "\"record('ran " + name + "')\""; }

// The tries of every path that runs in the mode, each on its own so that one that throws stops no
// other, and "done" once the timers have had their turn.
std::string tries(bool page) {
    std::string out = "var intervals = [];\n"
                      "function script(id) { var s = document.createElement('script'); s.setAttribute('id', id); "
                      "return s; }\n";
    for (const TextPath& path : kTextPaths) {
        if (path.pageOnly && !page) continue;
        std::string code = path.code;
        code.replace(code.find("TEXT"), 4, recordingText(path.name));
        out += "try { " + code + " } catch (e) {}\n";
    }
    out += "setTimeout(function () { intervals.forEach(clearInterval); record('done'); }, 100);\n";
    return out;
}

// The package's own scripts: its page's inline script, a file it names and one it adds.
constexpr const char* kOwnFile = "record('own file');";
constexpr const char* kAddedFile = "record('added file');";
constexpr const char* kAddsFile =
    "var added = document.createElement('script'); added.src = 'js/added.js'; document.body.appendChild(added);\n";

std::string page() {
    return "<html><body><script src=\"js/own.js\"></script><script>\nrecord('own inline');\n" + std::string(kAddsFile) +
           tries(true) + "</script></body></html>";
}

class CodeFromTextTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        loadEntryPages();
    }

    // Runs the game of the mode until it records "done": mode 0 the page over HTTP, mode 1 the
    // package's game.js, mode 2 the package's page. Answers every line recorded.
    Lines run(int mode) {
        LoopbackHttpServer http;
        const std::string index = page();
        const auto serve = [&http](const std::string& path, const std::string& body, const char* type) {
            http.server().Get(path, [body, type](const httplib::Request&, httplib::Response& response) {
                response.set_content(body, type);
            });
        };
        serve("/index.html", index, "text/html");
        serve("/js/own.js", kOwnFile, "application/javascript");
        serve("/js/added.js", kAddedFile, "application/javascript");
        http.start();
        const std::string game = root + "/game.zip";
        // The fixture's own start would drop what the game records while it starts.
        if (mode == 0) {
            PlayerFixture::startGame(0, http.url("/index.html"));
        } else {
            writeTestZip(game, {{"index.html", index},
                                {"game.js", "record('own inline'); require('js/own');\n" + tries(false)},
                                {"js/own.js", kOwnFile},
                                {"js/added.js", kAddedFile}});
            harnessSeesHostObject = false;
            PlayerFixture::startGame(mode, game);
        }
        Lines seen;
        // The added script loads over the network, on no timer of the page's: its line is waited for too.
        const auto recorded = [&seen](const char* line) { return std::find(seen.begin(), seen.end(), line) != seen.end(); };
        recordsInto(seen, [&] { return recorded("done") && (mode == 1 || recorded("added file")); });
        return seen;
    }
};

bool has(const Lines& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

TEST_F(CodeFromTextTest, APageCompilesTextAsABrowserDoes) {
    const Lines seen = run(0);
    ASSERT_TRUE(has(seen, "done")) << ::testing::PrintToString(seen);
    for (const char* own : {"own inline", "own file", "added file"}) EXPECT_TRUE(has(seen, own)) << own;
    for (const TextPath& path : kTextPaths)
        EXPECT_TRUE(has(seen, std::string("ran ") + path.name)) << path.name << ": " << ::testing::PrintToString(seen);
}

TEST_F(CodeFromTextTest, AMiniGameAndAPackagesPageCompileNoText) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const Lines seen = run(mode);
        ASSERT_TRUE(has(seen, "done")) << ::testing::PrintToString(seen);
        EXPECT_TRUE(has(seen, "own inline"));
        EXPECT_TRUE(has(seen, "own file"));
        if (mode == 2) EXPECT_TRUE(has(seen, "added file"));
        for (const std::string& line : seen) EXPECT_NE(line.rfind("ran ", 0), 0u) << line;
        facade->destroy();
        facade.reset();
        Options::clear();
        FileSystem::unloadArchives();
        FileSystem::reset();
    }
    // Each script given text is named once, the written one by the document.
    for (const char* id : {"s-text", "s-content", "s-inner", "s-later", "s-attr"})
        EXPECT_EQ(countLogged(std::string("JS:WARNING:the script text given to #") + id +
                              " is not run: code is not compiled from text here"),
                  1u)
            << id;
    EXPECT_EQ(countLogged("WARNING:DomParser: the script text written to #s-written is not run: code is not compiled "
                          "from text here"),
              1u);
}

}  // namespace
}  // namespace larch::playertest
