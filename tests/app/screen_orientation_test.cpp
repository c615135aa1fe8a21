// The orientation the app starts in: the way the device is held, as far as the bundle's Info.plist
// declares it; larch-app's screen and its windows turn with it.
#include "app/screen_orientation.h"

#include "platform/ui/application.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

namespace ui = platform::ui;

std::string infoPlist(const std::string& orientations) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleName</key><string>Larch</string>" +
           (orientations.empty() ? std::string()
                                 : "<key>UISupportedInterfaceOrientations</key><array>" + orientations + "</array>") +
           "</dict></plist>\n";
}

const std::string kPortrait = "<string>UIInterfaceOrientationPortrait</string>";
const std::string kLeft = "<string>UIInterfaceOrientationLandscapeLeft</string>";
const std::string kRight = "<string>UIInterfaceOrientationLandscapeRight</string>";

struct OrientationCase {
    const char* name;
    // The Info.plist's list; none written when null.
    const char* declared;
    app::HeldOrientation held;
    ui::Orientation expected;
};

TEST(AppScreenOrientation, TheAppTurnsToTheHeldOrientationWhenItsBundleDeclaresIt) {
    const std::string both = kPortrait + kLeft + kRight;
    const std::string left = kLeft;
    const OrientationCase cases[] = {
        {"declared both, held landscape", both.c_str(), app::HeldOrientation::Landscape, ui::Orientation::LandscapeRight},
        {"declared both, held portrait", both.c_str(), app::HeldOrientation::Portrait, ui::Orientation::Portrait},
        {"portrait only, held landscape", kPortrait.c_str(), app::HeldOrientation::Landscape, ui::Orientation::Portrait},
        {"landscape left only, held portrait", left.c_str(), app::HeldOrientation::Portrait, ui::Orientation::LandscapeLeft},
        {"no list, held landscape", nullptr, app::HeldOrientation::Landscape, ui::Orientation::LandscapeRight},
        {"only unknown names, held landscape", "<string>Sideways</string>", app::HeldOrientation::Landscape,
         ui::Orientation::LandscapeRight},
    };
    for (const OrientationCase& c : cases) {
        larch::testing::TempFolder bundle("orientation");
        ASSERT_TRUE(bundle.valid());
        if (c.declared) std::ofstream(bundle.file("Info.plist"), std::ios::binary) << infoPlist(c.declared);
        const ui::Screen screen = app::launchScreen(c.held, app::declaredOrientationsOfBundle(bundle.path()));
        EXPECT_EQ(screen.orientation, c.expected) << c.name;
        const bool landscape = c.expected == ui::Orientation::LandscapeLeft || c.expected == ui::Orientation::LandscapeRight;
        EXPECT_EQ(screen.bounds.size.width, landscape ? 667 : 375) << c.name;
        EXPECT_EQ(screen.bounds.size.height, landscape ? 375 : 667) << c.name;
        EXPECT_EQ(screen.scale, 2) << c.name;
    }
}

TEST(AppScreenOrientation, TheDeclaredListIsReadAsAMask) {
    larch::testing::TempFolder bundle("orientation-mask");
    ASSERT_TRUE(bundle.valid());
    std::ofstream(bundle.file("Info.plist"), std::ios::binary) << infoPlist(kPortrait + kRight);
    EXPECT_EQ(app::declaredOrientationsOfBundle(bundle.path()),
              ui::kOrientationMaskPortrait | ui::kOrientationMaskLandscapeRight);
    // A file that is not a property list declares nothing.
    std::ofstream(bundle.file("Info.plist"), std::ios::binary | std::ios::trunc) << "<plist><dict><key>";
    EXPECT_EQ(app::declaredOrientationsOfBundle(bundle.path()), ui::kOrientationMaskAllButUpsideDown);
}

int runApp(const std::string& arguments, std::string& output) {
    FILE* pipe = ::popen(("env LARCH_WINDOW=none " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    return ::pclose(pipe);
}

// The program's screen turns, and its windows with it: 667 x 375 points held landscape. The
// orientations the window may take are the account SDK's mask of the declared list, which the
// props mall's entry hands to the app: no list or an empty one is landscape only, and an
// upside-down entry counts as portrait.
TEST(AppScreenOrientation, TheProgramRunsOnTheTurnedScreen) {
    const std::map<std::string, std::optional<std::string>> lists = {
        {"both", kPortrait + kLeft + kRight},
        {"portrait", kPortrait},
        {"none", std::nullopt},
        {"empty", ""},
        {"upside-down and right", "<string>UIInterfaceOrientationPortraitUpsideDown</string>" + kRight},
    };
    const struct {
        const char* declared;
        const char* held;
        double width, height;
        int orientation;
    } cases[] = {{"both", "landscape", 667, 375, 3},        {"portrait", "landscape", 375, 667, 1},
                 {"both", "portrait", 375, 667, 1},         {"none", "portrait", 667, 375, 3},
                 {"empty", "portrait", 667, 375, 3},        {"upside-down and right", "portrait", 375, 667, 1},
                 {"upside-down and right", "landscape", 667, 375, 3}};
    // Every server of the app is one loopback server that answers only the configuration (with a
    // game address it never gets to in these seconds); the props mall's resources come from the
    // sources.
    LoopbackHttpServer server;
    server.server().Get("/v1/orchidway/appConfig", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"code":0,"data":{"game_url":"http://127.0.0.1/index.html"}})", "application/json");
    });
    server.start();
    std::string environment;
    for (const char* variable :
         {"LARCH_APP_CONFIG_SERVER", "LARCH_GX_AGGREGATION_URL", "LARCH_GX_GAME_URL", "LARCH_GX_VOUCHER_URL"})
        environment += std::string(variable) + "='" + server.url("") + "' ";
    environment += "LARCH_GX_BUNDLE_DIR='" + (larch::testing::sourceRoot() / "sdk/gx/GXFUNSDK.bundle").string() + "' ";
    for (const auto& c : cases) {
        larch::testing::TempFolder root("orientation-app");
        ASSERT_TRUE(root.valid());
        // The tests' bundle, declaring the orientations of the case.
        std::filesystem::copy(larch::testing::sourceRoot() / "tests/app/fixtures/bundle", root.file("bundle"),
                              std::filesystem::copy_options::recursive);
        const std::optional<std::string>& list = lists.at(c.declared);
        std::string plist = infoPlist(list.value_or(""));
        // infoPlist leaves an empty list out; this case writes it.
        if (list && list->empty())
            plist.insert(plist.find("</dict>"), "<key>UISupportedInterfaceOrientations</key><array></array>");
        std::ofstream(root.file("bundle/Info.plist"), std::ios::binary) << plist;
        const std::string dump = root.file("tree.json");
        std::string output;
        // The launch holds the first two seconds.
        const int status = runApp(environment + "LARCH_HOME='" + root.file("home") + "' LARCH_BUNDLE_DIR='" + root.file("bundle") + "' '" +
                                      LARCH_APP_PROGRAM + "' --orientation " + c.held + " --seconds 3 --dump '2.5:" + dump + "'",
                                  output);
        ASSERT_EQ(status, 0) << c.declared << " " << c.held << "\n" << output;
        const nlohmann::json tree = nlohmann::json::parse(larch::testing::readFileBytes(dump), nullptr, false);
        ASSERT_TRUE(tree.is_object()) << output;
        EXPECT_EQ(tree["screen"]["bounds"], nlohmann::json::array({0.0, 0.0, c.width, c.height})) << c.declared << " " << c.held;
        EXPECT_EQ(tree["screen"]["orientation"], c.orientation) << c.declared << " " << c.held;
        // The game's window fills the turned screen.
        const auto& windows = tree["windows"];
        const auto game = std::find_if(windows.begin(), windows.end(), [](const auto& w) { return w.value("id", "") == "app.window"; });
        ASSERT_NE(game, windows.end()) << output;
        EXPECT_EQ((*game)["frame"], nlohmann::json::array({0.0, 0.0, c.width, c.height})) << c.declared << " " << c.held;
        // And the engine lays the game out on the same screen.
        const auto engine = std::find_if(windows.begin(), windows.end(), [](const auto& w) { return w.value("id", "") == "larch.rootView"; });
        ASSERT_NE(engine, windows.end()) << output;
        EXPECT_EQ((*engine)["frame"], nlohmann::json::array({0.0, 0.0, c.width, c.height})) << c.declared << " " << c.held;
    }
    std::string output;
    EXPECT_EQ(WEXITSTATUS(runApp(std::string("'") + LARCH_APP_PROGRAM + "' --orientation sideways", output)), 2) << output;
    EXPECT_NE(output.find("--orientation portrait|landscape"), std::string::npos) << output;
}

}  // namespace
