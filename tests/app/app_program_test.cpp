// The larch-app program run headless: its command line, and the bundle and servers it will not
// start without; against a loopback configuration server it asks for the
// configuration once and writes the launch screen and the loading bar as PNG; against the mall's
// fake, which serves the sample game, the game plays, pays, logs out and logs in again on the
// rebuilt engine; with the account SDK's real backend its login window opens and a password login
// played from a step file goes through it.
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/png_reader.h"
#include "tests/support/program_run.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"
#include "tools/fake-mall-server/fake_mall_server.h"
#include "tools/fake-mall-server/request_transcript.h"
#include "fake-account-server/fake_account_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct AppRun {
    int status = -1;
    // Standard output, then standard error.
    std::string output;
};

// Runs larch-app with the environment entries ("NAME=value") and arguments, headless.
AppRun runApp(std::vector<std::string> environment, const std::vector<std::string>& arguments) {
    environment.insert(environment.begin(), "LARCH_WINDOW=none");
    std::vector<std::string> argv{LARCH_APP_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const larch::testing::ProgramRun run = larch::testing::runProgram(argv, environment);
    return {run.status, run.out + run.err};
}

// Has the server add each request to the transcript that a step file's "expect" steps read, as the
// fake servers' programs do; `prefix` is taken off the path (the account server's paths have none).
void transcribe(LoopbackHttpServer& server, fakeservers::RequestTranscript& transcript, std::string prefix) {
    server.server().set_logger([&transcript, prefix](const httplib::Request& request, const httplib::Response& response) {
        const std::string_view path(request.path);
        transcript.write(request.method, path.starts_with(prefix) ? path.substr(prefix.size()) : path,
                         nlohmann::json::object(), nullptr, response.status, nullptr);
    });
}

// Asked for, the usage is an answer, not a fault, wrapped to a terminal's width; a refused argument
// is named before the usage.
TEST(AppProgram, HelpPrintsTheUsageAndARefusedArgumentIsNamed) {
    const AppRun help = runApp({}, {"--help"});
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(help.output.rfind("usage: larch-app [--seconds S]", 0), 0u) << help.output;
    // Wrapped as a terminal shows it.
    for (size_t start = 0, end; start < help.output.size(); start = end + 1) {
        end = std::min(help.output.find('\n', start), help.output.size());
        EXPECT_LE(end - start, 95u) << help.output.substr(start, end - start);
    }
    const struct {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{"--seconds"}, "\"--seconds\" needs a value (more than 0, less than 3600)"},
        {{"--seconds", "soon"}, "\"--seconds\" does not take \"soon\" (more than 0, less than 3600)"},
        {{"--seconds", "0"}, "\"--seconds\" does not take \"0\" (more than 0, less than 3600)"},
        {{"--shot", "3"}, "\"--shot\" does not take \"3\" (T:out.png)"},
        {{"--shot", "later:x.png"}, "\"--shot\" does not take \"later:x.png\" (T:out.png)"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"stray"}, "unexpected argument \"stray\""},
    };
    for (const auto& c : cases) {
        const AppRun wrong = runApp({}, c.arguments);
        EXPECT_EQ(wrong.status, 2) << c.named << "\n" << wrong.output;
        EXPECT_EQ(wrong.output.rfind("larch-app: " + c.named + "\nusage: larch-app [--seconds S]", 0), 0u) << wrong.output;
    }
}

// Started without its bundle, without what the shell and the SDKs read from it, or without its
// servers, the app names each thing missing and stops, where an empty or wrong bundle folder and a
// malformed settings file let it start, make its folders, show only network errors and exit 0; it
// writes nothing. Settings that are no file (a pipe, which it waited on for good) are named too.
TEST(AppProgram, WithoutItsBundleOrServersItSaysWhatIsMissingAndStops) {
    larch::testing::TempFolder root("app-missing");
    ASSERT_TRUE(root.valid());
    LoopbackHttpServer server;
    server.start();
    const std::string address = server.url("");
    const std::filesystem::path sources = larch::testing::sourceRoot();
    const std::string bundle = (sources / "samples/app").string();
    const std::string mallBundle = "LARCH_GX_BUNDLE_DIR=" + (sources / "sdk/gx/GXFUNSDK.bundle").string();
    // The tests' bundle (no account SDK resources), and a copy with a broken settings file, a launch
    // picture that is not one and only some of the shell's texts.
    const std::string small = (sources / "tests/app/fixtures/bundle").string();
    const std::string broken = root.file("broken");
    std::filesystem::copy(small, broken, std::filesystem::copy_options::recursive);
    ASSERT_TRUE(larch::testing::writeFileBytes(broken + "/AppSettings.json", R"({"configServer": )"));
    ASSERT_TRUE(larch::testing::writeFileBytes(broken + "/Launcher.png", "not a picture"));
    ASSERT_TRUE(larch::testing::writeFileBytes(broken + "/en.lproj/Localizable.strings", R"("confirm" = "OK"; "Loading" = "Loading";)"));
    // Settings that are no file: a pipe nobody writes (read, it would wait for good) and a folder.
    const std::string piped = root.file("piped");
    std::filesystem::copy(small, piped, std::filesystem::copy_options::recursive);
    ASSERT_EQ(::mkfifo((piped + "/AppSettings.json").c_str(), 0600), 0);
    const std::string foldered = root.file("foldered");
    std::filesystem::copy(small, foldered, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(foldered + "/AppSettings.json");
    const std::string empty = root.file("empty");
    std::filesystem::create_directories(empty);
    const std::string wrong = (sources / "samples/app/code").string();
    const std::vector<std::string> servers = {"LARCH_APP_CONFIG_SERVER=" + address, "LARCH_GX_AGGREGATION_URL=" + address,
                                              "LARCH_GX_GAME_URL=" + address, "LARCH_GX_VOUCHER_URL=" + address};
    // The first entry of a name wins: `more` comes before `entries`.
    const auto with = [&](const std::vector<std::string>& entries, std::vector<std::string> more) {
        more.insert(more.begin(), "LARCH_HOME=" + root.file("home"));
        more.insert(more.end(), entries.begin(), entries.end());
        return more;
    };
    const auto notABundle = [](const std::string& folder) {
        return std::vector<std::string>{
            "no launch picture in the app bundle at " + folder + " (Launcher.png, @2x or @3x)",
            "no shell texts networkError, confirm, FailInit, pleaseLaunch, pleaseLogin, loginFail, LoadingAndWait, Loading "
            "in the app bundle at " + folder + " (<language>.lproj/Localizable.strings)",
            "no props-mall resource bundle at " + folder + "/GXFUNSDK.bundle (its MenuInfo.plist; LARCH_GX_BUNDLE_DIR "
            "names another)"};
    };
    const struct {
        const char* name;
        std::vector<std::string> environment;
        std::vector<std::string> lines;
    } cases[] = {
        {"no bundle", with(servers, {"LARCH_BUNDLE_DIR=" + root.file("nowhere")}),
         {"no app bundle at " + root.file("nowhere") + " (LARCH_BUNDLE_DIR names it)"}},
        {"an empty bundle", with(servers, {"LARCH_BUNDLE_DIR=" + empty}), notABundle(empty)},
        {"a folder that is not a bundle", with(servers, {"LARCH_BUNDLE_DIR=" + wrong}), notABundle(wrong)},
        {"a broken bundle", with(servers, {"LARCH_BUNDLE_DIR=" + broken, mallBundle}),
         {broken + "/AppSettings.json is not a JSON object of settings",
          "no launch picture in the app bundle at " + broken + " (Launcher.png, @2x or @3x)",
          "no shell texts networkError, FailInit, pleaseLaunch, pleaseLogin, loginFail, LoadingAndWait in the app bundle at " +
              broken + " (<language>.lproj/Localizable.strings)"}},
        {"settings that are a pipe", with(servers, {"LARCH_BUNDLE_DIR=" + piped, mallBundle}),
         {piped + "/AppSettings.json: is not a regular file"}},
        {"settings that are a folder", with(servers, {"LARCH_BUNDLE_DIR=" + foldered, mallBundle}),
         {foldered + "/AppSettings.json: is a folder"}},
        // The stand-in account SDK reads nothing from the bundle; its real backend does.
        {"the account SDK's resources", with(servers, {"LARCH_BUNDLE_DIR=" + small, mallBundle,
                                                       "LARCH_HOLVET_BACKEND=account-server", "LARCH_HOLVET_SETTINGS={}"}),
         {"no account SDK ids in the app bundle at " + small + " (HV.plist)",
          "no account SDK pictures in the app bundle at " + small + " (DOZUV.bundle)",
          "LARCH_HOLVET_SETTINGS: the key table must hold 64 distinct printable characters"}},
        {"unreadable account server settings",
         with(servers, {"LARCH_BUNDLE_DIR=" + bundle, "LARCH_HOLVET_BACKEND=account-server", "LARCH_HOLVET_SETTINGS=[1]"}),
         {"LARCH_HOLVET_SETTINGS: not a JSON object"}},
        {"no servers", with({"LARCH_BUNDLE_DIR=" + bundle}, {}),
         {"no address for the configuration server (LARCH_APP_CONFIG_SERVER)",
          "no address for the props mall's aggregation server (LARCH_GX_AGGREGATION_URL)",
          "no address for the props mall's game server (LARCH_GX_GAME_URL)",
          "no address for the props mall's voucher server (LARCH_GX_VOUCHER_URL)"}},
        {"a stand-in address", with(servers, {"LARCH_BUNDLE_DIR=" + bundle, "LARCH_GX_GAME_URL=https://game.example.invalid"}),
         {"no address for the props mall's game server (LARCH_GX_GAME_URL)"}},
        {"no account server", with(servers, {"LARCH_BUNDLE_DIR=" + bundle, "LARCH_HOLVET_BACKEND=account-server"}),
         {"no settings for the account server (LARCH_HOLVET_SETTINGS)"}},
    };
    for (const auto& c : cases) {
        const std::string shot = root.file("shot.png");
        const AppRun run = runApp(c.environment, {"--seconds", "3", "--shot", "2.5:" + shot});
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output;
        std::string expected;
        for (const std::string& line : c.lines) expected += "larch-app: " + line + "\n";
        expected += "larch-app: ./scripts/run-app.sh runs the app with the demo's bundle over loopback servers\n";
        EXPECT_EQ(run.output, expected) << c.name;
        EXPECT_FALSE(std::filesystem::exists(shot)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(root.file("home"))) << c.name << ": a refused start made the app's folders";
    }
}

// A signing key given in another form is refused before anything starts, naming the variable and
// not the key, and writing nothing.
TEST(AppProgram, AMalformedSigningKeyIsRefusedAtStart) {
    larch::testing::TempFolder root("app-keys");
    ASSERT_TRUE(root.valid());
    const std::string good = "0123456789abcdef0123456789abcdef";
    const std::string home = "LARCH_HOME=" + root.file("home");
    struct Case {
        const char* variable;
        std::string key;
    };
    for (const Case& c : {Case{"LARCH_GX_AGGREGATION_KEY", "0123456789ABCDEF0123456789ABCDEF"},
                          Case{"LARCH_GX_GAME_KEY", good.substr(1)}, Case{"LARCH_GX_GAME_KEY", good + "0"},
                          Case{"LARCH_GX_AGGREGATION_KEY", "0123456789abcdef0123456789abcdeg"}}) {
        const AppRun run = runApp({home, std::string(c.variable) + "=" + c.key}, {"--seconds", "0.5"});
        EXPECT_EQ(run.status, 1) << c.variable << "=" << c.key << "\n" << run.output;
        EXPECT_NE(run.output.find(std::string("larch-app: ") + c.variable + " is not 32 lowercase hexadecimal digits"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find(c.key), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(root.file("home"))) << c.variable;
    }
}

// Headless nobody reads the app's alerts: a run whose game never started fails, naming what kept it
// from starting, where it ended with status 0 and only the engine's or the bridge's log lines.
TEST(AppProgram, AHeadlessRunWhoseGameDidNotStartFailsAndSaysWhy) {
    larch::testing::TempFolder root("app-no-game");
    ASSERT_TRUE(root.valid());
    const std::string aggregationKey = fakemall::makeKey();
    const std::string gameKey = fakemall::makeKey();
    fakemall::FakeMallServer fake({aggregationKey, gameKey});
    LoopbackHttpServer server;
    fake.install(server.server());
    server.start();
    const std::string address = server.url("");
    // A server with no pages at all: its game page is not found.
    LoopbackHttpServer empty;
    empty.start();
    const std::string missing = empty.url("/game/index.html");
    LoopbackHttpServer gone;
    gone.start();
    const std::string nobody = gone.url("");
    gone.stop();
    const std::string kRequest = "/v1/orchidway/appConfig?appid=100&zt=ios";
    const struct {
        const char* name;
        nlohmann::json configuration;  // null: the fake's own reply
        std::string configServer;
        std::string line;
    } cases[] = {
        {"no configuration server", nullptr, nobody, "the configuration request " + nobody + kRequest + " failed: "},
        {"no game address", nlohmann::json{{"code", 0}, {"data", nlohmann::json::object()}}, address,
         "the configuration request " + address + kRequest + " was answered without a game address (data.game_url)"},
        {"no game page", nlohmann::json{{"code", 0}, {"data", {{"game_url", missing}}}}, address,
         missing + " could not be loaded (code 404)"},
    };
    for (const auto& c : cases) {
        if (!c.configuration.is_null()) fake.setReply(fakemall::FakeMallServer::kAppConfigPath, c.configuration);
        const AppRun run = runApp({"LARCH_HOME=" + root.file(c.name), "LARCH_BUNDLE_DIR=" + (larch::testing::sourceRoot() / "samples/app").string(),
                                   "LARCH_APP_CONFIG_SERVER=" + c.configServer, "LARCH_GX_AGGREGATION_URL=" + address,
                                   "LARCH_GX_GAME_URL=" + address, "LARCH_GX_VOUCHER_URL=" + address,
                                   "LARCH_GX_AGGREGATION_KEY=" + aggregationKey, "LARCH_GX_GAME_KEY=" + gameKey,
                                   "LARCH_HOLVET_SCRIPT=login=ok, pay=ok, role=1"},
                                  {"--seconds", "15"});
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("larch-app: the game did not start: " + c.line), std::string::npos) << c.name << "\n" << run.output;
    }
}

TEST(AppProgram, RunsHeadlessAndWritesTheLaunchScreenAndTheLoadingBar) {
    larch::testing::TempFolder root("app-program");
    ASSERT_TRUE(root.valid());
    LoopbackHttpServer server;
    std::mutex lock;
    std::vector<std::string> queries;
    server.server().set_mount_point("/", (larch::testing::sourceRoot() / "tests/app/fixtures/bundle/code").string());
    server.server().Get("/v1/orchidway/appConfig", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard guard(lock);
            queries.push_back(request.get_param_value("appid"));
        }
        response.set_content(R"({"code":1,"data":{"game_url":"http://127.0.0.1/index.html"}})", "application/json");
    });
    server.start();

    const std::string launch = root.file("launch.png");
    const std::string loading = root.file("loading.png");
    // The mall's servers are the same loopback server, which answers their requests with 404.
    const AppRun run = runApp({"LARCH_HOME=" + root.file("home"),
                            "LARCH_BUNDLE_DIR=" + (larch::testing::sourceRoot() / "tests/app/fixtures/bundle").string(),
                            "LARCH_GX_BUNDLE_DIR=" + (larch::testing::sourceRoot() / "sdk/gx/GXFUNSDK.bundle").string(),
                            "LARCH_APP_CONFIG_SERVER=" + server.url(""), "LARCH_GX_AGGREGATION_URL=" + server.url(""),
                            "LARCH_GX_GAME_URL=" + server.url(""), "LARCH_GX_VOUCHER_URL=" + server.url("")},
                           {"--seconds", "7", "--shot", "2.5:" + launch, "--shot", "6.5:" + loading});
    ASSERT_EQ(run.status, 0) << run.output;
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(queries, std::vector<std::string>{"100"});
    }

    larch::testing::RgbaImage first, second;
    std::string error;
    ASSERT_TRUE(larch::testing::readPngFile(launch, first, &error)) << error;
    ASSERT_TRUE(larch::testing::readPngFile(loading, second, &error)) << error;
    ASSERT_EQ(second.width, 750u);
    ASSERT_EQ(second.height, 1334u);
    // The loading bar's fill (245, 192, 34) at its left end, two pixels per point.
    const uint8_t* fill = second.at(124, 1060);
    EXPECT_NEAR(fill[0], 245, 12);
    EXPECT_NEAR(fill[1], 192, 12);
    EXPECT_NEAR(fill[2], 34, 12);
    // The top of the screen: the cover's dark blue in the splash, darkened half-way through the
    // launch screen's fade (its picture is fitted, leaving black above).
    EXPECT_NEAR(second.at(375, 10)[2], 70, 8);
    EXPECT_LT(first.at(375, 10)[2], 60);
    EXPECT_GT(first.at(375, 10)[2], 10);
}

// A view tree or a shot the app cannot write is reported with the reason: a pipe nobody reads is
// refused at once, not waited on, and a frame that was there is not called missing.
TEST(AppProgram, AViewTreeOrShotItCannotWriteIsReportedWithWhy) {
    larch::testing::TempFolder root("app-unwritten");
    ASSERT_TRUE(root.valid());
    LoopbackHttpServer server;
    server.server().set_mount_point("/", (larch::testing::sourceRoot() / "tests/app/fixtures/bundle/code").string());
    server.server().Get("/v1/orchidway/appConfig", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"code":1,"data":{"game_url":"http://127.0.0.1/index.html"}})", "application/json");
    });
    server.start();
    const std::string unreadTree = root.file("unread-tree");
    const std::string unreadShot = root.file("unread-shot");
    for (const std::string& pipe : {unreadTree, unreadShot}) ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << pipe;
    const std::string shot = root.file("shot.png");
    const AppRun run = runApp({"LARCH_HOME=" + root.file("home"),
                               "LARCH_BUNDLE_DIR=" + (larch::testing::sourceRoot() / "tests/app/fixtures/bundle").string(),
                               "LARCH_GX_BUNDLE_DIR=" + (larch::testing::sourceRoot() / "sdk/gx/GXFUNSDK.bundle").string(),
                               "LARCH_APP_CONFIG_SERVER=" + server.url(""), "LARCH_GX_AGGREGATION_URL=" + server.url(""),
                               "LARCH_GX_GAME_URL=" + server.url(""), "LARCH_GX_VOUCHER_URL=" + server.url("")},
                              {"--seconds", "3", "--dump", "0.5:" + unreadTree, "--shot", "2.5:" + unreadShot, "--shot",
                               "2.5:" + shot});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("larch-app: cannot write the view tree at 0.50 s: " + unreadTree + ": No such device or address\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("larch-app: cannot write the screen at 2.50 s: " + unreadShot + ": No such device or address\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("no frame"), std::string::npos) << run.output;
    // The same frame written to a file.
    larch::testing::RgbaImage written;
    std::string error;
    EXPECT_TRUE(larch::testing::readPngFile(shot, written, &error)) << error;
}

// The demo's road: configuration, login, server entry, role report, order, then the game's logout
// rebuilds the engine and the new game logs in again, without asking for the configuration again.
TEST(AppProgram, TheSampleGamePaysLogsOutAndLogsInAgainOnTheRebuiltEngine) {
    larch::testing::TempFolder root("app-program");
    ASSERT_TRUE(root.valid());
    const std::string aggregationKey = fakemall::makeKey();
    const std::string gameKey = fakemall::makeKey();
    fakemall::FakeMallServer fake({aggregationKey, gameKey});
    LoopbackHttpServer server;
    fake.serveFolder("/game/", larch::testing::sourceRoot() / "samples/app/code");
    fake.install(server.server());
    server.start();
    const std::string address = server.url("");

    const std::string afterLogout = root.file("after-logout.png");
    const AppRun run = runApp({"LARCH_HOME=" + root.file("home"),
                            "LARCH_BUNDLE_DIR=" + (larch::testing::sourceRoot() / "samples/app").string(),
                            "LARCH_APP_CONFIG_SERVER=" + address, "LARCH_GX_AGGREGATION_URL=" + address,
                            "LARCH_GX_GAME_URL=" + address, "LARCH_GX_VOUCHER_URL=" + address,
                            "LARCH_GX_AGGREGATION_KEY=" + aggregationKey, "LARCH_GX_GAME_KEY=" + gameKey,
                            "LARCH_HOLVET_SCRIPT=login=ok, pay=ok, role=1"},
                           {"--seconds", "26", "--shot", "26:" + afterLogout, "--verbose"});
    ASSERT_EQ(run.status, 0) << run.output;

    const std::vector<std::string> road{fakemall::FakeMallServer::kAppConfigPath, "/login/index", "/login/enter",
                                        "/role/index", "/order/index"};
    std::vector<std::string> seen;
    for (const nlohmann::json& request : fake.requests()) {
        const std::string path = request["path"];
        if (std::find(road.begin(), road.end(), path) == road.end()) continue;
        seen.push_back(path);
        EXPECT_NE(request["sign_ok"], false) << request.dump();
    }
    std::vector<std::string> expected = road;
    expected.push_back("/login/index");
    EXPECT_EQ(seen, expected) << run.output;

    // The game asked to log out once; the new engine's game was answered its own "__login" (the shot
    // at the end found that engine's frame, or the status would say so).
    const auto occurrences = [&](const std::string& text) {
        int n = 0;
        for (size_t at = run.output.find(text); at != std::string::npos; at = run.output.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("__doLogout event from game"), 1) << run.output;
    EXPECT_EQ(occurrences("callLarchEvent event:__login,"), 2) << run.output;
}

// The account SDK's real backend with an account, the mall's fake serving the sample game, and a
// folder for the journey's shots and its requests' transcript.
class AccountBackendRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.valid());
        std::filesystem::create_directories(out);
        accountRecord = fakeservers::RequestTranscript::open(out + "/transcript.jsonl", "account", {});
        mallRecord = fakeservers::RequestTranscript::open(out + "/transcript.jsonl", "mall", {});
        ASSERT_TRUE(accountRecord && mallRecord);
        ASSERT_TRUE(keyTable);
        accounts.addAccount("player01", "secret1");
        accounts.addSubAccount("player01", "Ranger");
        accounts.install(accountServer.server());
        transcribe(accountServer, *accountRecord, "/");
        accountServer.start();
        mall.serveFolder("/game/", game());
        mall.install(mallServer.server());
        transcribe(mallServer, *mallRecord, "");
        mallServer.start();
    }

    // The folder the mall serves as the game.
    virtual std::filesystem::path game() const { return larch::testing::sourceRoot() / "samples/app/code"; }

    // Plays the step file (under tests/app/fixtures/steps) with the aggregation server at `aggregation`,
    // with the further arguments.
    AppRun play(const std::string& steps, const std::string& aggregation, const std::vector<std::string>& more = {}) {
        const nlohmann::json settings{{"baseAddress", accountServer.url("/")},
                                      {"boxAppScheme", "boxapp"},
                                      {"refererOrigin", "http://pay.example.invalid"},
                                      {"boxWelcomePage", "http://box.example.invalid/welcome"},
                                      {"keyTable", keyText},
                                      {"appKey", "t3st#Key%"}};
        const std::string address = mallServer.url("");
        std::vector<std::string> arguments{"--steps", (larch::testing::sourceRoot() / "tests/app/fixtures/steps" / steps).string(),
                                           "--out", out, "--verbose"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runApp(
            {"LARCH_HOME=" + root.file("home"), "LARCH_BUNDLE_DIR=" + (larch::testing::sourceRoot() / "samples/app").string(),
             "LARCH_APP_CONFIG_SERVER=" + address, "LARCH_GX_AGGREGATION_URL=" + aggregation, "LARCH_GX_GAME_URL=" + address,
             "LARCH_GX_VOUCHER_URL=" + address, "LARCH_GX_AGGREGATION_KEY=" + aggregationKey, "LARCH_GX_GAME_KEY=" + gameKey,
             "LARCH_HOLVET_BACKEND=account-server", "LARCH_HOLVET_SETTINGS=" + settings.dump()},
            arguments);
    }

    // The view tree of a shot, as text.
    std::string shownTree(const std::string& shot) const {
        const std::string file = out + "/" + shot + ".json";
        const nlohmann::json tree = nlohmann::json::parse(larch::testing::readFileBytes(file), nullptr, false);
        EXPECT_TRUE(tree.is_object()) << larch::testing::readFileBytes(file);
        return tree.dump();
    }

    size_t sentToAccounts(std::string_view path) const {
        size_t n = 0;
        for (const auto& request : accounts.transcript()) n += request.path == path;
        return n;
    }

    larch::testing::TempFolder root{"app-program"};
    const std::string out = root.file("out");
    std::unique_ptr<fakeservers::RequestTranscript> accountRecord, mallRecord;
    const std::string keyText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    const std::optional<hv::KeyTable> keyTable = hv::keyTableFrom(keyText);
    hv::fake::FakeAccountServer accounts{*keyTable};
    LoopbackHttpServer accountServer;
    const std::string aggregationKey = fakemall::makeKey();
    const std::string gameKey = fakemall::makeKey();
    fakemall::FakeMallServer mall{{aggregationKey, gameKey}};
    LoopbackHttpServer mallServer;
};

TEST_F(AccountBackendRun, TheRealAccountBackendShowsItsLoginWindowAndAScriptedLoginGoesThrough) {
    const AppRun run = play("account_login.steps", mallServer.url(""));
    // Every step found its view or its request, and the program ended cleanly.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("journey: done"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("HolvetSDK: using the account-server backend"), std::string::npos) << run.output;

    // Before the login the account SDK's window is on screen with its login pages.
    const std::string text = shownTree("01-login-window");
    EXPECT_NE(text.find("\"id\":\"hv.loginWindow\""), std::string::npos);
    EXPECT_NE(text.find("\"id\":\"hv.login.passwordPage\""), std::string::npos);

    // The password login reached the account server, the entry report followed the chooser, and
    // the mall core logged in with the result: the game started and entered its server.
    EXPECT_EQ(sentToAccounts("Index/adddllog"), 1u);
    std::vector<std::string> paths;
    for (const nlohmann::json& request : mall.requests()) paths.push_back(request["path"]);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/login/index"), 1) << ::testing::PrintToString(paths);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/login/enter"), 1) << ::testing::PrintToString(paths);
}

// With the aggregation server gone (its port shut), the props-mall core's login request gets no
// reply: the player reads the network's message, meets the login window again with the account's
// session undone, and can log in once more; the game is not started on half a login.
TEST_F(AccountBackendRun, ALoginTheAggregationServerNeverAnswersCanBeMadeAgain) {
    std::string shut;
    {
        LoopbackHttpServer gone;
        gone.start();
        shut = gone.url("");
        gone.stop();
    }
    const AppRun run = play("aggregation_down.steps", shut);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("journey: done"), std::string::npos) << run.output;

    const std::string failed = shownTree("01-login-failed");
    EXPECT_NE(failed.find("服务器连接失败！"), std::string::npos) << failed;
    const std::string again = shownTree("02-login-again");
    EXPECT_NE(again.find("\"id\":\"hv.login.passwordPage\""), std::string::npos) << again;
    // The account's half of the login is undone: its floating button gone, its heartbeat stopped.
    EXPECT_NE(again.find("\"heartbeat\":false,\"hidden\":true,\"id\":\"hv.floatButton\""), std::string::npos) << again;
    EXPECT_EQ(sentToAccounts("login/dologin"), 2u);
    EXPECT_EQ(run.output.find("callLarchEvent event:__login,"), std::string::npos) << run.output;
}

// A game that draws its canvas once, under the login window, held either way: the shots' size.
struct DrawnOnceCase {
    std::vector<std::string> arguments;
    uint32_t width = 0;
    uint32_t height = 0;
};

class DrawnOnceRun : public AccountBackendRun, public ::testing::WithParamInterface<DrawnOnceCase> {
protected:
    std::filesystem::path game() const override { return larch::testing::sourceRoot() / "tests/app/fixtures/drawn_once"; }
};

// The game's one picture stays under the toolkit's windows as they change: the login window and
// the notice go and the floating button shows, the user centre opens and closes; the halves it drew
// (red, green) are on screen in the shot after each, where the windows were laid over an empty
// screen (black, or white where no frame came for the shot).
TEST_P(DrawnOnceRun, TheGamesOnePictureStaysUnderTheWindowsAsTheyChange) {
    const DrawnOnceCase& held = GetParam();
    const AppRun run = play("drawn_once.steps", mallServer.url(""), held.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("drawn once: "), std::string::npos) << run.output;
    for (const std::string shot : {"01-float-shown", "03-closed"}) {
        SCOPED_TRACE(shot);
        larch::testing::RgbaImage image;
        std::string error;
        ASSERT_TRUE(larch::testing::readPngFile(out + "/" + shot + ".png", image, &error)) << error;
        ASSERT_EQ(image.width, held.width);
        ASSERT_EQ(image.height, held.height);
        // Low on the screen, clear of the floating button.
        const uint32_t y = image.height * 3 / 4;
        const uint8_t* left = image.at(image.width / 4, y);
        const uint8_t* right = image.at(image.width * 3 / 4, y);
        EXPECT_TRUE(left[0] > 240 && left[1] < 16 && left[2] < 16)
            << int{left[0]} << "," << int{left[1]} << "," << int{left[2]};
        EXPECT_TRUE(right[0] < 16 && right[1] > 240 && right[2] < 16)
            << int{right[0]} << "," << int{right[1]} << "," << int{right[2]};
    }
    // The user centre covered the game.
    EXPECT_NE(shownTree("02-user-centre").find("\"id\":\"hv.home\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DrawnOnceRun,
                         ::testing::Values(DrawnOnceCase{{}, 750, 1334},
                                           DrawnOnceCase{{"--orientation", "landscape"}, 1334, 750}));

}  // namespace
