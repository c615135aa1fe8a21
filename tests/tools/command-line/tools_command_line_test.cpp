// The developer tools run as their user runs them: asked for help each prints its usage and
// succeeds; a refused argument is named on standard error with a status of 2; the galleries list
// their pages and write nothing unless they draw, and only their pictures when they do; the player
// refuses a game that is not there; files are found by relative paths and, after "--", by names
// starting with "-"; a file that cannot be used is named; and the README names every setting the
// run scripts read.
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"
#include "tools/ui-gallery/gallery_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

struct Tool {
    const char* name;
    const char* program;
    // The first words of its usage.
    const char* usage;
};

const Tool kTools[] = {
    {"larch-player", LARCH_PLAYER_PROGRAM, "usage: larch-player "},
    {"larch-js", LARCH_JS_PROGRAM, "usage: larch-js "},
    {"ui-gallery", LARCH_UI_GALLERY_PROGRAM, "usage: ui-gallery OUT_FOLDER [PAGE...]"},
    {"sdk-gallery", LARCH_SDK_GALLERY_PROGRAM, "usage: sdk-gallery OUT_FOLDER [PAGE...]"},
    {"fake-mall-server", LARCH_FAKE_MALL_PROGRAM, "usage: fake-mall-server "},
    {"fake-account-server", LARCH_FAKE_ACCOUNT_PROGRAM, "usage: fake-account-server "},
    {"larch-pack-scripts", LARCH_PACK_SCRIPTS_PROGRAM, "usage: larch-pack-scripts "},
};

// Whether the folder holds nothing at all.
bool emptyFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_empty(folder, error) && !error;
}

class ToolsCommandLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.valid()); }

    // The tool run from an empty working folder of its own, with a home below the test's folder.
    ProgramRun run(const Tool& tool, const std::vector<std::string>& arguments) {
        std::filesystem::create_directories(work);
        std::vector<std::string> argv{tool.program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runProgram(argv, {"LARCH_WINDOW=none", "LARCH_HOME=" + temp.file("home")}, work);
    }

    TempFolder temp{"tools-cli"};
    std::filesystem::path work = temp.path() / "work";
};

TEST_F(ToolsCommandLine, HelpPrintsTheUsageOnStandardOutputAndSucceeds) {
    for (const Tool& tool : kTools) {
        for (const char* help : {"--help", "-h"}) {
            const ProgramRun help_run = run(tool, {help});
            EXPECT_EQ(help_run.status, 0) << tool.name << " " << help << "\n" << help_run.err;
            EXPECT_EQ(help_run.out.rfind(tool.usage, 0), 0u) << tool.name << " " << help << "\n" << help_run.out;
            EXPECT_EQ(help_run.err, "") << tool.name << " " << help;
        }
        EXPECT_TRUE(emptyFolder(work)) << tool.name << " wrote into its working folder when asked for help";
    }
}

// Every tool names what it refused, then shows its usage, on standard error alone.
TEST_F(ToolsCommandLine, ARefusedArgumentIsNamed) {
    struct Case {
        const Tool& tool;
        std::vector<std::string> arguments;
        std::string named;
    };
    const Tool& player = kTools[0];
    const Tool& js = kTools[1];
    const Tool& ui = kTools[2];
    const Tool& sdk = kTools[3];
    const Tool& mall = kTools[4];
    const Tool& account = kTools[5];
    const Tool& pack = kTools[6];
    const std::string keys = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    const std::vector<Case> cases = {
        {player, {"--bogus", "game"}, "unknown option \"--bogus\""},
        {player, {"--frames", "many", "game"}, "\"--frames\" does not take \"many\" (0 to 10000000)"},
        {player, {"--size", "3", "game"}, "\"--size\" does not take \"3\" (WxH)"},
        {player, {"game", "other"}, "unexpected argument \"other\""},
        {player, {"--frames"}, "\"--frames\" needs a value (0 to 10000000)"},
        {js, {"--bogus", "a.js"}, "unknown option \"--bogus\""},
        {js, {"--frames", "-3", "a.js"}, "\"--frames\" does not take \"-3\" (0 to 1000000)"},
        {ui, {"--bogus"}, "unknown option \"--bogus\""},
        {sdk, {"out", "--bogus"}, "unknown option \"--bogus\""},
        {mall, {"--bogus"}, "unknown option \"--bogus\""},
        {mall, {"--fixtures"}, "\"--fixtures\" needs a value (FILE)"},
        {account, {"--bogus"}, "unknown option \"--bogus\""},
        {account, {keys, "--sub-account", "lonely"}, "\"--sub-account\" does not take \"lonely\" (USER=NICKNAME)"},
        {pack, {"--bogus", "out.cpp", "a.js"}, "unknown option \"--bogus\""},
    };
    for (const Case& c : cases) {
        std::string shown = c.tool.name;
        for (const std::string& argument : c.arguments) shown += " " + argument;
        const ProgramRun refused = run(c.tool, c.arguments);
        EXPECT_EQ(refused.status, 2) << shown << "\n" << refused.err;
        EXPECT_EQ(refused.err.rfind(std::string(c.tool.name) + ": " + c.named + "\n", 0), 0u) << shown << "\n" << refused.err;
        EXPECT_NE(refused.err.find(c.tool.usage), std::string::npos) << shown << "\n" << refused.err;
        EXPECT_EQ(refused.out, "") << shown;
        EXPECT_TRUE(emptyFolder(work)) << shown << " wrote into its working folder";
    }
}

struct Gallery {
    const Tool& tool;
    std::vector<gallery::GalleryPage> pages;
};

std::vector<Gallery> galleries() { return {{kTools[2], gallery::galleryPages()}, {kTools[3], gallery::sdkGalleryPages()}}; }

// Each page's name on a line of its own, indented.
void expectEveryPage(const std::string& text, const Gallery& g) {
    for (const gallery::GalleryPage& page : g.pages)
        EXPECT_NE(text.find("\n  " + page.name + "\n"), std::string::npos) << g.tool.name << ": " << page.name << "\n" << text;
}

// Asked for help, a gallery lists its pages; without a folder it says so with the same list; both
// draw nothing, where a folder named "--help" used to get every page.
TEST_F(ToolsCommandLine, TheGalleriesListTheirPagesAndDrawNothingWhenAskedForHelp) {
    for (const Gallery& g : galleries()) {
        ASSERT_FALSE(g.pages.empty());
        const ProgramRun help = run(g.tool, {"--help"});
        EXPECT_EQ(help.status, 0) << help.err;
        expectEveryPage(help.out, g);
        const ProgramRun bare = run(g.tool, {});
        EXPECT_EQ(bare.status, 2) << bare.out;
        EXPECT_EQ(bare.err.rfind(std::string(g.tool.name) + ": no OUT_FOLDER given\n", 0), 0u) << bare.err;
        expectEveryPage(bare.err, g);
        EXPECT_TRUE(emptyFolder(work)) << g.tool.name;
    }
}

// A page name that is not one is refused before anything is drawn, with the list to choose from.
TEST_F(ToolsCommandLine, AnUnknownGalleryPageIsNamedWithTheList) {
    for (const Gallery& g : galleries()) {
        const ProgramRun unknown = run(g.tool, {"out", g.pages.front().name, "no-such-page"});
        EXPECT_EQ(unknown.status, 2) << unknown.out;
        EXPECT_EQ(unknown.err.rfind(std::string(g.tool.name) + ": no page named \"no-such-page\"\n", 0), 0u) << unknown.err;
        expectEveryPage(unknown.err, g);
        EXPECT_TRUE(emptyFolder(work)) << g.tool.name << " drew before refusing the page";
    }
}

// A game that is not on disk is named, not started as an address that then fails to download.
TEST_F(ToolsCommandLine, ThePlayerRefusesAGameThatIsNotThere) {
    const Tool& player = kTools[0];
    for (const std::string& missing : {temp.file("no-such-folder"), temp.file("missing.js"), temp.file("missing.zip"),
                                      std::string("relative/nowhere")}) {
        const ProgramRun refused = run(player, {"--frames", "2", missing});
        EXPECT_EQ(refused.status, 2) << missing << "\n" << refused.out << refused.err;
        EXPECT_EQ(refused.err, "larch-player: " + missing + ": no such file or folder\n") << missing;
        EXPECT_EQ(refused.out.find("Downloading"), std::string::npos) << refused.out;
    }
}

// A script named by a path relative to the folder the tool runs in is found there, and after "--"
// a file whose name starts with "-" is a file like any other.
TEST_F(ToolsCommandLine, FilesAreFoundByRelativePathsAndByNamesStartingWithADash) {
    std::filesystem::create_directories(work / "sub");
    std::ofstream(work / "sub/hello.js") << "console.log('hello from ' + 'sub');\n";
    std::ofstream(work / "-dash.js") << "console.log('dash');\n";
    const Tool& js = kTools[1];
    for (const std::string& file : {"sub/hello.js", "./sub/../sub/hello.js"}) {
        const ProgramRun ran = run(js, {file});
        EXPECT_EQ(ran.status, 0) << file << "\n" << ran.err;
        EXPECT_EQ(ran.out, "hello from sub\n") << file << "\n" << ran.err;
    }
    const ProgramRun dash = run(js, {"--", "-dash.js"});
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, "dash\n") << dash.err;

    const ProgramRun packed = run(kTools[6], {"--", "-out.cpp", "-dash.js"});
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_NE(readFileBytes(work / "-out.cpp").find("\"-dash.js\""), std::string::npos);
}

// A file given on the command line that cannot be used stops the tool with a status other than 0,
// naming the file and why, where some aborted on an exception, overflowed the stack or carried on.
TEST_F(ToolsCommandLine, AFileThatCannotBeUsedIsNamedWithWhy) {
    std::filesystem::create_directories(work / "folder.js");
    std::filesystem::create_directories(work / "game");
    std::filesystem::create_symlink("loop", work / "loop");
    std::ofstream(work / "game/game.js") << "console.log('never');\n";
    std::filesystem::create_symlink("spin", work / "game/spin");
    // Nested far past any reader's limit.
    std::ofstream(work / "deep.json") << "{\"a\":" << std::string(200000, '[') << std::string(200000, ']') << "}";
    std::ofstream(work / "types.json") << R"({"realNameAsked": "yes"})";
    const std::string longName(300, 'n');
    const std::string keys = "-bcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789a_";
    const Tool& player = kTools[0];
    const Tool& js = kTools[1];
    const Tool& mall = kTools[4];
    const Tool& account = kTools[5];
    const Tool& pack = kTools[6];
    const struct {
        const Tool& tool;
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {player, {"--frames", "1", longName}, longName + ": File name too long"},
        {player, {"--frames", "1", "loop"}, "loop: Too many levels of symbolic links"},
        {player, {"--frames", "1", "game"}, (work / "game/spin").string() + ": Too many levels of symbolic links"},
        {js, {longName}, longName + ": File name too long"},
        {js, {"loop"}, "loop: Too many levels of symbolic links"},
        {js, {"folder.js"}, "folder.js: is a folder"},
        {pack, {"out.cpp", "folder.js"}, "folder.js: is a folder"},
        {pack, {"out.cpp", "loop"}, "loop: Too many levels of symbolic links"},
        {mall, {"--fixtures", "folder.js"}, "folder.js: is a folder"},
        {mall, {"--fixtures", "deep.json"}, "deep.json: nested deeper than 128 levels"},
        {account, {"--fixtures", "folder.js", "--", keys}, "folder.js: is a folder"},
        {account, {"--fixtures", "deep.json", "--", keys}, "deep.json: nested deeper than 128 levels"},
        {account, {"--fixtures", "missing.json", "--", keys}, "missing.json: No such file or directory"},
        {account, {"--fixtures", "types.json", "--", keys}, "types.json: [json.exception.type_error.302]"},
        {mall, {"--game", "missing"}, "missing is not a folder"},
        {pack, {"missing/out.cpp", "game/game.js"}, "missing/out.cpp: No such file or directory"},
        // An output that cannot be opened is no file of the tool's to remove.
        {pack, {"folder.js", "game/game.js"}, "folder.js: Is a directory"},
    };
    for (const auto& c : cases) {
        std::string shown = c.tool.name;
        for (const std::string& argument : c.arguments) shown += " " + argument.substr(0, 40);
        const ProgramRun refused = run(c.tool, c.arguments);
        EXPECT_GT(refused.status, 0) << shown << "\n" << refused.err;
        EXPECT_NE(refused.err.find(std::string(c.tool.name) + ": " + c.named), std::string::npos) << shown << "\n" << refused.err;
    }
    EXPECT_FALSE(std::filesystem::exists(work / "out.cpp"));
    EXPECT_TRUE(std::filesystem::is_directory(work / "folder.js"));
}

// The galleries write their pictures and view trees to the folder they are given, and nothing
// else: what a page keeps while it is drawn (a download cache, an account's state) goes elsewhere.
TEST_F(ToolsCommandLine, TheGalleriesWriteOnlyTheirPicturesToTheirFolder) {
    for (const auto& [tool, page] : {std::pair{kTools[2], "images"}, std::pair{kTools[3], "hv-agreement"}}) {
        const std::filesystem::path out = temp.path() / tool.name;
        const ProgramRun drawn = run(tool, {out.string(), page});
        ASSERT_EQ(drawn.status, 0) << tool.name << "\n" << drawn.err;
        std::set<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(out)) written.insert(entry.path().filename().string());
        std::set<std::string> expected;
        for (const gallery::GalleryScreen& screen : gallery::galleryScreens())
            for (const char* kind : {".png", ".json"}) expected.insert(std::string(page) + "-" + screen.name + kind);
        EXPECT_EQ(written, expected) << tool.name;
    }
}

// The usage says what the README says a folder may hold.
TEST_F(ToolsCommandLine, ThePlayersHelpTellsFoldersWithAPageFromFoldersWithAScript) {
    const ProgramRun help = run(kTools[0], {"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("a folder holding index.html: a web game (mode 0)"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("a folder holding game.js"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--mode 2"), std::string::npos) << help.out;
}

// Every variable the run scripts read is one the README names, as are the galleries' page lists;
// both scripts run a build that is there already when asked to.
TEST(ReadmeText, NamesTheRunCommandsSettingsAndHowToListGalleryPages) {
    const std::string readme = readFileBytes(sourceRoot() / "README.md");
    ASSERT_FALSE(readme.empty());
    // Named in code, alone or with a value: `NAME` or `NAME=...`.
    const auto named = [&readme](const std::string& variable) {
        return readme.find("`" + variable + "`") != std::string::npos || readme.find("`" + variable + "=") != std::string::npos;
    };
    for (const char* name : {"scripts/run-app.sh", "scripts/run.sh"}) {
        const std::string script = readFileBytes(sourceRoot() / name);
        ASSERT_FALSE(script.empty()) << name;
        const std::regex read(R"(\$\{(LARCH_[A-Z_]+):-)");
        std::set<std::string> variables;
        for (auto it = std::sregex_iterator(script.begin(), script.end(), read); it != std::sregex_iterator(); ++it)
            variables.insert((*it)[1]);
        EXPECT_TRUE(variables.contains("LARCH_SKIP_BUILD")) << name;
        EXPECT_TRUE(variables.contains("LARCH_BUILD_DIR")) << name;
        for (const std::string& variable : variables) EXPECT_TRUE(named(variable)) << variable << " of " << name << " is not in the README";
    }
    EXPECT_NE(readme.find("ui-gallery --help"), std::string::npos);
    EXPECT_NE(readme.find("sdk-gallery --help"), std::string::npos);
}

}  // namespace
}  // namespace larch::testing
