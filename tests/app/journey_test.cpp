// The journey of samples/app/journey.steps as the run command plays it (scripts/run-app.sh, headless,
// against the fake servers started as programs), held portrait and held landscape: the requests in their order with every sign
// check passing, what the game was answered, the screen check and a few view-tree facts at each
// milestone, the unasked returns changing nothing, and no secret in any file the run leaves.
// A step file that is not one is refused with its line number.
#include "tests/support/file_bytes.h"
#include "tests/support/png_reader.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct JourneyCommand {
    int status = -1;
    std::string output;
};

JourneyCommand runJourneyCommand(const std::string& command) {
    JourneyCommand run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    run.status = ::pclose(pipe);
    return run;
}

std::string journeyQuoted(const std::string& text) { return "'" + text + "'"; }

TEST(AppJourneySteps, AStepFileThatIsNotOneIsRefusedWithItsLineNumber) {
    larch::testing::TempFolder root("journey-steps");
    ASSERT_TRUE(root.valid());
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait app.window\nbogus step\n", "line 2: unknown step \"bogus\""},
        {"# a comment\n\ntap\n", "line 3: expected \"wait|tap ID [LIMIT]\""},
        {"advance soon\n", "line 1: \"soon\" is not a time in seconds (0 to 600)"},
        {"wait app.window 100000\n", "line 1: \"100000\" is not a time in seconds (0 to 600)"},
        {"shot ../../escape\n", "line 1: a shot's name is letters, digits, - and _ (up to 64)"},
        {"wait a\ndrag hv.home.scroll sideways\n", "line 2: a drag goes up, down, left or right, not \"sideways\""},
        {"url not-an-address\n", "line 1: \"not-an-address\" is not an address"},
        {"wait a\n@sideways wait b\n", "line 2: \"@sideways\" is not an orientation (@portrait or @landscape)"},
        {"@landscape\n", "line 1: \"@landscape\" marks no step"},
        {"@portrait shot ../x\n", "line 1: a shot's name is letters, digits, - and _ (up to 64)"},
        {"# only a comment\n", "no steps"},
    };
    for (const auto& c : cases) {
        const std::string file = root.file("bad.steps");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const JourneyCommand run = runJourneyCommand("env LARCH_WINDOW=none LARCH_HOME=" + journeyQuoted(root.file("home")) + " " +
                                   journeyQuoted(LARCH_APP_PROGRAM) + " --steps " + journeyQuoted(file) + " --out " + journeyQuoted(root.path()));
        EXPECT_EQ(WEXITSTATUS(run.status), 2) << c.text << run.output;
        EXPECT_NE(run.output.find(file + ": " + c.error), std::string::npos) << c.text << run.output;
    }
}

// One request of the transcript.
struct JourneyRequest {
    std::string server, path;
    nlohmann::json line;
};

std::vector<JourneyRequest> readTranscript(const fs::path& file) {
    std::vector<JourneyRequest> requests;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_object()) {
            ADD_FAILURE() << "not a transcript line: " << line;
            continue;
        }
        requests.push_back({entry.value("server", ""), entry.value("path", ""), std::move(entry)});
    }
    return requests;
}

// Every text of a view tree, and every id, each as one string for searching.
void collectTree(const nlohmann::json& node, std::set<std::string>& ids, std::string& texts) {
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) {
            if (key == "id" && value.is_string()) ids.insert(value.get<std::string>());
            if ((key == "text" || key == "title") && value.is_string()) texts += value.get<std::string>() + "\n";
            collectTree(value, ids, texts);
        }
    } else if (node.is_array()) {
        for (const auto& child : node) collectTree(child, ids, texts);
    }
}

struct JourneyMilestone {
    std::set<std::string> ids;
    std::string texts;
    std::vector<std::string> findings;
    // The picture's size in pixels.
    uint32_t width = 0, height = 0;
};

std::map<std::string, JourneyMilestone> readMilestones(const fs::path& out) {
    std::map<std::string, JourneyMilestone> milestones;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".json") || name.size() < 4 || name[2] != '-') continue;
        const std::string key = name.substr(3, name.size() - 3 - 5);
        JourneyMilestone& milestone = milestones[key];
        collectTree(nlohmann::json::parse(larch::testing::readFileBytes(entry.path()), nullptr, false), milestone.ids,
                milestone.texts);
        std::ifstream check(out / (name.substr(0, name.size() - 5) + ".check.txt"));
        for (std::string line; std::getline(check, line);) milestone.findings.push_back(line);
        larch::testing::RgbaImage picture;
        std::string error;
        EXPECT_TRUE(larch::testing::readPngFile(out / (name.substr(0, name.size() - 5) + ".png"), picture, &error))
            << name << ": " << error;
        milestone.width = picture.width;
        milestone.height = picture.height;
    }
    return milestones;
}

// What the screen check finds that is known and left to the work on the screens and the wiring:
// the floating button docks half off the screen; the login card's controls stay under the pages
// laid over it; the prop tiles' white counts stand on light art; the portrait gifts and discount
// windows' close buttons reach past the screen's left edge; the gifts page's daily-gift button
// sits above what its scroll view shows; held landscape, the floating button docked at the right
// edge covers the right part of the discount window's close button.
bool knownJourneyFinding(const std::string& finding) {
    static const char* const kKnown[] = {"unreachable: CXRHelperBtn 'hv.floatButton'", "by HVSubView 'hv.subAccounts'",
                                         "inside 'hv.subAccounts.row'", "by TableView 'hv.subAccounts.list'",
                                         "not-visible: Button 'hv.login.passwordLogin'", "not-visible: Label 'gx.tile.num'",
                                         "not-visible: Label 'gx.privilege.tile.count'",
                                         "unreachable: Button 'gx.pordiscount.close' at (-5,",
                                         "unreachable: Button 'gx.porgifts.close' at (-5,",
                                         "unreachable: Button 'gx.porpage.daygift'",
                                         "unreachable: Button 'gx.discount.close' at (587, 38, 60, 60): covered at (637, 48) by "
                                         "CXRHelperBtn 'hv.floatButton'"};
    return std::any_of(std::begin(kKnown), std::end(kKnown),
                       [&](const char* known) { return finding.find(known) != std::string::npos; });
}

// The journey in each orientation the sample game draws in; the props mall opens its windows of
// that orientation.
struct JourneyOrientation {
    const char* name;
    unsigned width, height;
    // The windows' ids, and a view of the gifts window's page.
    const char *gifts, *store, *discount, *giftsPage;
};

class AppJourney : public ::testing::TestWithParam<JourneyOrientation> {};

INSTANTIATE_TEST_SUITE_P(Orientations, AppJourney,
                         ::testing::Values(JourneyOrientation{"portrait", 750, 1334, "gx.porgifts", "gx.porstore", "gx.pordiscount", "gx.porpage"},
                                           JourneyOrientation{"landscape", 1334, 750, "gx.gifts", "gx.store", "gx.discount",
                                                              "gx.page.title"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(AppJourney, ThePlayerTapsFromTheLaunchScreenThroughLoginTheGameAndTheMallsWindows) {
    const JourneyOrientation& orientation = GetParam();
    larch::testing::TempFolder root("journey");
    ASSERT_TRUE(root.valid());
    const fs::path out = root.file("out");
    // Made up for this run, so the search below knows what to look for.
    const std::string aggregationKey = "5f1c0a9e7d3b4c2a8e6f1d0b9a7c5e3f";
    const std::string gameKey = "a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5";
    const std::string keyTable = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm9876543210_-";
    const std::string appKey = "k3yF0rApp";
    const fs::path build = fs::path(LARCH_APP_PROGRAM).parent_path().parent_path();
    const JourneyCommand run = runJourneyCommand(
        "env LARCH_WINDOW=none DISPLAY= LARCH_SKIP_BUILD=1 TMPDIR=" + journeyQuoted(root.path()) +
        " LARCH_BUILD_DIR=" + journeyQuoted(build.string()) + " LARCH_JOURNEY_OUT=" + journeyQuoted(out.string()) +
        " LARCH_GX_AGGREGATION_KEY=" + aggregationKey + " LARCH_GX_GAME_KEY=" + gameKey +
        " LARCH_ACCOUNT_KEY_TABLE=" + keyTable + " LARCH_ACCOUNT_APP_KEY=" + appKey + " " +
        journeyQuoted((larch::testing::sourceRoot() / "scripts/run-app.sh").string()) + " --orientation " + orientation.name);
    const std::string log = larch::testing::readFileBytes(out / "app.log");
    ASSERT_EQ(run.status, 0) << run.output << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_NE(log.find("journey: done"), std::string::npos);

    // The requests in their order, each sign the server checks passing.
    const std::vector<JourneyRequest> requests = readTranscript(out / "transcript.jsonl");
    const std::vector<std::pair<std::string, std::string>> road{
        {"mall", "/v1/orchidway/appConfig"}, {"account", "login/dologin"}, {"account", "Sdkmsg/getmsg"},
        {"account", "login/xiaohao"},        {"account", "Index/adddllog"}, {"mall", "/login/index"},
        {"mall", "/login/enter"},            {"mall", "/role/index"},       {"account", "User/setRole"},
        {"mall", "/boot/index"},             {"mall", "/boot/luck"},        {"mall", "/newmenu/index"}};
    // Each server's requests keep their order; the two servers answer side by side.
    std::map<std::string, size_t> next;
    for (const JourneyRequest& request : requests) {
        EXPECT_NE(request.line["sign"], false) << request.line.dump();
        size_t& at = next[request.server];
        while (at < road.size() && road[at].first != request.server) ++at;
        if (at < road.size() && road[at].second == request.path) ++at;
    }
    for (const auto& [server, path] : road) {
        size_t at = 0;
        while (at < road.size() && road[at] != std::pair(server, path)) ++at;
        EXPECT_GT(next[server], at) << server << " " << path << " missing or out of order";
    }
    // The unasked quick-login return logged nobody in: a mall login for each of the two password
    // logins (before the logout and after it), no more.
    const auto count = [&](const std::string& path) {
        return std::count_if(requests.begin(), requests.end(), [&](const JourneyRequest& r) { return r.path == path; });
    };
    EXPECT_EQ(count("login/dologin"), 2);
    EXPECT_EQ(count("/login/index"), 2);
    EXPECT_EQ(log.find("intruder"), std::string::npos);

    // What the game was answered.
    for (const char* answer : {"callLarchEvent event:__login,msg:{\"code\":0", "callLarchEvent event:__selectServer,msg:{\"code\":1}"})
        EXPECT_NE(log.find(answer), std::string::npos) << answer;

    // Each milestone: its picture, tree and screen check, and what it shows.
    const std::map<std::string, JourneyMilestone> milestones = readMilestones(out);
    const std::map<std::string, std::vector<std::string>> shownIds{
        {"launch-notice", {"gx.notice", "app.splash"}},
        {"loading", {"app.splash.bar"}},
        {"login-password", {"hv.loginWindow", "hv.login.passwordPage"}},
        {"login-notice", {"hv.notice.card"}},
        {"sub-accounts", {"hv.subAccounts.row"}},
        {"game-logged-in", {"hv.floatButton"}},
        {"lucky-gift", {"gx.luck", "gx.limitbuy"}},
        {"gifts", {orientation.gifts, orientation.gifts + std::string(".menu"), orientation.giftsPage}},
        {"store", {orientation.store}},
        {"discount", {orientation.discount}},
        {"user-centre", {"hv.home"}},
        {"logged-in-again", {"hv.floatButton"}},
        {"cashier", {"hv.cashier.pay"}}};
    for (const auto& [name, ids] : shownIds) {
        const auto found = milestones.find(name);
        ASSERT_NE(found, milestones.end()) << name;
        for (const std::string& id : ids) EXPECT_TRUE(found->second.ids.contains(id)) << name << " shows no " << id;
    }
    EXPECT_NE(milestones.at("launch-notice").texts.find("winter event"), std::string::npos);
    for (const auto& [name, milestone] : milestones) {
        EXPECT_EQ(milestone.width, orientation.width) << name;
        EXPECT_EQ(milestone.height, orientation.height) << name;
    }
    for (const auto& [name, milestone] : milestones)
        for (const std::string& finding : milestone.findings)
            EXPECT_TRUE(knownJourneyFinding(finding)) << name << ": " << finding;

    // No secret in any file the run left: the password, the signing keys, the scramble table, the
    // application key, the mall's login token and the account's session id.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = larch::testing::readFileBytes(entry.path());
        for (const std::string& secret : {std::string("secret1"), aggregationKey, gameKey, keyTable, appKey,
                                          std::string("tok-123456"), std::string("sid-player01")})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
    }
}

}  // namespace
