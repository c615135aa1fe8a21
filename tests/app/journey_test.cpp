// The journey of samples/app/journey.steps as the run command plays it (scripts/run-app.sh, headless,
// against the fake servers started as programs), held portrait and held landscape: the requests in their order with every sign
// check passing, what the game was answered, the screen check and a few view-tree facts at each
// milestone, the unasked returns changing nothing, and no secret in any file the run leaves.
// A step file that is not one is refused with its line number, one that is no file with why; the
// run command starts with a scramble table that begins with "-".
#include "platform/foundation/md5.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png_reader.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/gallery-check/screen_exceptions.h"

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
        {"payapp cancel\n", "line 1: \"cancel\" is not a payment status"},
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
    // A step file that is no file is named with why.
    const JourneyCommand folder = runJourneyCommand("env LARCH_WINDOW=none LARCH_HOME=" + journeyQuoted(root.file("home")) + " " +
                                                    journeyQuoted(LARCH_APP_PROGRAM) + " --steps " + journeyQuoted(root.path()));
    EXPECT_EQ(WEXITSTATUS(folder.status), 2) << folder.output;
    EXPECT_NE(folder.output.find(root.path().string() + ": is a folder"), std::string::npos) << folder.output;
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

// The run command (its build there already) with the environment entries, headless.
JourneyCommand runTheRunCommand(const larch::testing::TempFolder& root, const std::string& environment,
                                const std::string& arguments = "") {
    const fs::path build = fs::path(LARCH_APP_PROGRAM).parent_path().parent_path();
    return runJourneyCommand("env LARCH_WINDOW=none DISPLAY= LARCH_SKIP_BUILD=1 TMPDIR=" + journeyQuoted(root.path()) +
                             " LARCH_BUILD_DIR=" + journeyQuoted(build.string()) + " " + environment + " " +
                             journeyQuoted((larch::testing::sourceRoot() / "scripts/run-app.sh").string()) + arguments);
}

// One shuffle of the scramble table in 64 puts its "-" first: the run command still starts both
// servers and the app, whose first request reaches the account server scrambled with that table.
TEST(AppRunCommand, StartsWithAScrambleTableThatBeginsWithADash) {
    larch::testing::TempFolder root("run-command");
    ASSERT_TRUE(root.valid());
    const fs::path out = root.file("out");
    const std::string steps = root.file("start.steps");
    std::ofstream(steps, std::ios::binary) << "wait hv.login.getCode 30\nexpect account login/oneRegister\n";
    const JourneyCommand run = runTheRunCommand(
        root, "LARCH_JOURNEY_OUT=" + journeyQuoted(out.string()) + " LARCH_JOURNEY_STEPS=" + journeyQuoted(steps) +
                  " LARCH_ACCOUNT_KEY_TABLE=-QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm9876543210_");
    const std::string log = larch::testing::readFileBytes(out / "app.log");
    ASSERT_EQ(run.status, 0) << run.output << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_NE(log.find("journey: done"), std::string::npos);
    const std::vector<JourneyRequest> requests = readTranscript(out / "transcript.jsonl");
    const auto registration = std::find_if(requests.begin(), requests.end(), [](const JourneyRequest& request) {
        return request.server == "account" && request.path == "login/oneRegister";
    });
    ASSERT_NE(registration, requests.end());
    // The server read the scrambled body's fields.
    EXPECT_FALSE(registration->line.value("fields", nlohmann::json::object()).empty()) << registration->line.dump();
}

// Occurrences of the text in the log.
size_t countIn(const std::string& log, const std::string& text) {
    size_t found = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
    return found;
}

// The game's "__pay" as the player meets it in the cashier: a refusal there (3 star coins for an
// order of 6) leaves the cashier open and tells the game nothing; the order paid another way is
// told paid once, and one closed unpaid after its refusal is told failed once, where the game
// heard "402" at the refusal and never heard of the payment that followed.
TEST(AppPayRoad, ARefusalInsideTheCashierIsNotThePaysOutcome) {
    larch::testing::TempFolder root("pay-road");
    ASSERT_TRUE(root.valid());
    const fs::path out = root.file("out");
    const std::string steps = (larch::testing::sourceRoot() / "tests/app/fixtures/steps/pay_refused.steps").string();
    const JourneyCommand run = runTheRunCommand(
        root, "LARCH_JOURNEY_OUT=" + journeyQuoted(out.string()) + " LARCH_JOURNEY_STEPS=" + journeyQuoted(steps));
    const std::string log = larch::testing::readFileBytes(out / "app.log");
    ASSERT_EQ(run.status, 0) << run.output << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_NE(log.find("journey: done"), std::string::npos);
    EXPECT_EQ(countIn(log, "callLarchEvent event:__pay,msg:{\"code\":0,"), 1u);
    EXPECT_EQ(countIn(log, "callLarchEvent event:__pay,msg:{\"code\":402,"), 1u);
    EXPECT_EQ(countIn(log, "app-sample: < paid 6 元 (bill-0001)"), 1u);
    EXPECT_EQ(countIn(log, "app-sample: < not paid, code 402"), 1u);
    EXPECT_EQ(log.find("not a pending"), std::string::npos);
    // The refusal's toast showed on the open cashier.
    const std::string refused = larch::testing::readFileBytes(out / "01-refused.json");
    EXPECT_NE(refused.find("余额不足"), std::string::npos);
    EXPECT_NE(refused.find("hv.cashier.pay"), std::string::npos);
}

struct JourneyMilestone {
    std::set<std::string> ids;
    std::string texts;
    // The text of each view with an id, the first of an id in tree order.
    std::map<std::string, std::string> textOf;
    // Shown picture views without their picture (none named, or the named art not found), each as
    // the id of the nearest view with one and its frame.
    std::vector<std::string> emptyPictures;
    std::vector<std::string> findings;
    // "375x667": the screen the shot was taken on, in points.
    std::string screen;
    // The picture's size in pixels.
    uint32_t width = 0, height = 0;
};

// Every text of a view tree, and every id, each as one string for searching; the picture views
// shown without a picture.
void collectTree(const nlohmann::json& node, JourneyMilestone& milestone, bool shown = true, const std::string& owner = "") {
    if (node.is_array()) {
        for (const auto& child : node) collectTree(child, milestone, shown, owner);
        return;
    }
    if (!node.is_object()) return;
    const std::string id = node.value("id", "");
    const std::string text = node.contains("text") && node["text"].is_string() ? node["text"].get<std::string>()
                             : node.contains("title") && node["title"].is_string() ? node["title"].get<std::string>()
                                                                                 : std::string();
    if (!id.empty()) {
        milestone.ids.insert(id);
        milestone.textOf.emplace(id, text);
    }
    if (!text.empty()) milestone.texts += text + "\n";
    shown = shown && !node.value("hidden", false) && node.value("alpha", 1.0) > 0;
    const std::string named = id.empty() ? owner : id;
    if (shown && node.value("kind", "") == "ImageView" &&
        (node.value("image", "").empty() || node.value("imageMissing", false)))
        milestone.emptyPictures.push_back(named + " " + node.value("frame", nlohmann::json()).dump());
    for (const auto& [key, value] : node.items())
        if (key != "id" && key != "text" && key != "title") collectTree(value, milestone, shown, named);
}

std::map<std::string, JourneyMilestone> readMilestones(const fs::path& out) {
    std::map<std::string, JourneyMilestone> milestones;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".json") || name.size() < 4 || name[2] != '-') continue;
        const std::string key = name.substr(3, name.size() - 3 - 5);
        JourneyMilestone& milestone = milestones[key];
        const nlohmann::json tree = nlohmann::json::parse(larch::testing::readFileBytes(entry.path()), nullptr, false);
        if (tree.is_object() && tree.contains("windows")) collectTree(tree["windows"], milestone);
        const nlohmann::json bounds =
            tree.is_object() ? tree.value(nlohmann::json::json_pointer("/screen/bounds"), nlohmann::json()) : nlohmann::json();
        if (bounds.is_array() && bounds.size() == 4 && bounds[2].is_number() && bounds[3].is_number())
            milestone.screen = std::to_string(bounds[2].get<int>()) + "x" + std::to_string(bounds[3].get<int>());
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
// sits above what its scroll view shows; a toast lies over what is under it for the two seconds it
// shows.
bool knownJourneyFinding(const std::string& finding) {
    static const char* const kKnown[] = {"unreachable: CXRHelperBtn 'hv.floatButton'", "by HVSubView 'hv.subAccounts'",
                                         "inside 'hv.subAccounts.row'", "by TableView 'hv.subAccounts.list'",
                                         "not-visible: Button 'hv.login.passwordLogin'", "not-visible: Label 'gx.tile.num'",
                                         "not-visible: Label 'gx.privilege.tile.count'",
                                         "unreachable: Button 'gx.pordiscount.close' at (-5,",
                                         "unreachable: Button 'gx.porgifts.close' at (-5,",
                                         "unreachable: Button 'gx.porpage.daygift'",
                                         "runs under CXRMessage 'hv.toast'"};
    return std::any_of(std::begin(kKnown), std::end(kKnown),
                       [&](const char* known) { return finding.find(known) != std::string::npos; });
}

// Shots of a screen that a gallery page also shows: what the screen check may find on that page
// (its design, with the reasons, and its faults known and not yet mended) holds for the shot too.
bool galleryJourneyFinding(const std::string& shot, const std::string& screen, const std::string& finding) {
    static const std::map<std::string, std::string, std::less<>> kGalleryPage{
        {"login-real-name", "hv-real-name"}, {"vouchers-exchange", "gx-voucher-exchange"},
        {"sub-accounts", "hv-sub-accounts"}, {"coupons", "hv-coupon-chooser"},
        {"user-centre-welfare", "welfare"}, {"user-centre-servers", "welfare-servers"}};
    const auto page = kGalleryPage.find(shot);
    const size_t colon = finding.find(": ");
    const size_t at = finding.find(" at (", colon);
    if (page == kGalleryPage.end() || colon == std::string::npos || at == std::string::npos) return false;
    const std::string rule = finding.substr(0, colon);
    const std::string view = finding.substr(colon + 2, at - colon - 2);
    const size_t frameEnd = finding.find("): ", at);
    const std::string detail = frameEnd == std::string::npos ? std::string() : finding.substr(frameEnd + 3);
    const auto excuses = [&](const gallery::testing::ScreenException& entry) {
        return entry.page == page->second && (entry.screen.empty() || entry.screen == screen) &&
               platform::ui::testing::screenRuleName(entry.rule) == rule && view.find(entry.view) != std::string::npos &&
               detail.find(entry.detail) != std::string::npos;
    };
    return std::ranges::any_of(gallery::testing::designExceptions(), excuses) ||
           std::ranges::any_of(gallery::testing::knownFaults(), excuses);
}

// The journey in each orientation the sample game draws in; the props mall opens its windows of
// that orientation.
struct JourneyOrientation {
    const char* name;
    unsigned width, height;
    // The windows' ids, and the title of the gifts window's page.
    const char *gifts, *store, *discount, *giftsPageTitle;
};

class AppJourney : public ::testing::TestWithParam<JourneyOrientation> {};

INSTANTIATE_TEST_SUITE_P(Orientations, AppJourney,
                         ::testing::Values(JourneyOrientation{"portrait", 750, 1334, "gx.porgifts", "gx.porstore", "gx.pordiscount",
                                                              "gx.porpage.title"},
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
    const JourneyCommand run = runTheRunCommand(
        root, "LARCH_JOURNEY_OUT=" + journeyQuoted(out.string()) + " LARCH_GX_AGGREGATION_KEY=" + aggregationKey +
                  " LARCH_GX_GAME_KEY=" + gameKey + " LARCH_ACCOUNT_KEY_TABLE=" + keyTable + " LARCH_ACCOUNT_APP_KEY=" + appKey,
        std::string(" --orientation ") + orientation.name);
    const std::string log = larch::testing::readFileBytes(out / "app.log");
    ASSERT_EQ(run.status, 0) << run.output << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_NE(log.find("journey: done"), std::string::npos);

    // The requests in their order, each sign the server checks passing.
    const std::vector<JourneyRequest> requests = readTranscript(out / "transcript.jsonl");
    // Held portrait the journey also draws the store's wheel, exchanges a voucher and buys the
    // discount window's limited-buy pack; held landscape it opens that orientation's windows only.
    const bool portrait = std::string_view(orientation.name) == "portrait";
    using Road = std::vector<std::pair<std::string, std::string>>;
    Road road{
        {"mall", "/v1/orchidway/appConfig"},
        {"account", "login/oneRegister"},    {"account", "Sdkhome/yzm"},   {"account", "login/dologin"},
        {"account", "login/idcheck"},        {"account", "Sdkmsg/getmsg"},
        {"account", "login/xiaohao"},        {"account", "Index/adddllog"}, {"mall", "/login/index"},
        {"mall", "/login/enter"},            {"mall", "/role/index"},       {"account", "User/setRole"},
        {"mall", "/boot/index"},             {"mall", "/boot/luck"},        {"mall", "/newmenu/index"}};
    const auto then = [&road](const Road& more) { road.insert(road.end(), more.begin(), more.end()); };
    // The store's welfare draw; the voucher exchange with its captcha.
    if (portrait)
        then({{"mall", "/getprop/welfare"}, {"mall", "/serv/imgVerifyCode/getVerifiCodeBase64"},
              {"mall", "/serv/superRole/getList"}, {"mall", "/serv/gameShiftVoucher/push"}});
    // The user centre; the game's own order paid in platform coins with a coupon.
    then({{"account", "Sdkdetail/getcoupon"}, {"account", "Sdkhome/getdjqlog"}, {"account", "Userexpand/getptblog"},
          {"account", "Server/lists2"}, {"account", "Agreement/rw"}, {"account", "Agreement/yz"},
          {"account", "Sdkcomments/commit"}, {"account", "sdkservicesdk/sdk_kefu_index"},
          {"mall", "/order/index"}, {"account", "pay/getPayWayios"}, {"account", "pay/getcoupons"},
          {"account", "Ttbpaynew/ttbnew"}});
    // The discount window's limited-buy pack paid with vouchers; the window reloads its page.
    if (portrait) then({{"mall", "/order/index"}, {"account", "Ttbpaynew/djqpay"}, {"mall", "/newmenu/index"}});
    // The web payment page and the order poll that confirms it; the payment app's order, cancelled there.
    then({{"mall", "/order/index"}, {"account", "H5pay/pay"}, {"account", "Pay/getUserSuccess"},
          {"mall", "/order/index"}, {"account", "Alipayapp/apppayios"}});
    // Each server's requests keep their order; the two servers answer side by side.
    std::map<std::string, size_t> next;
    for (const JourneyRequest& request : requests) {
        EXPECT_NE(request.line["sign"], false) << request.line.dump();
        size_t& at = next[request.server];
        while (at < road.size() && road[at].first != request.server) ++at;
        if (at < road.size() && road[at].second == request.path) ++at;
    }
    for (size_t at = 0; at < road.size(); ++at)
        EXPECT_GT(next[road[at].first], at) << road[at].first << " " << road[at].second << " missing or out of order";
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
    // The game's own purchases, each answered once as "__pay": two paid (in coins, on the web page)
    // and the payment app's cancelled one. The discount window's pack, bought held portrait, was
    // not the game's: it hears nothing of it.
    const auto answers = [&](const std::string& answer) {
        size_t found = 0;
        for (size_t at = log.find(answer); at != std::string::npos; at = log.find(answer, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(answers("callLarchEvent event:__pay,msg:{\"code\":0,"), 2u);
    EXPECT_EQ(answers("callLarchEvent event:__pay,msg:{\"code\":402,"), 1u);
    // The sample game tells the player how things went in short lines (its console's, in the log).
    for (const char* line : {"app-sample: < logged in as su-77", "app-sample: < not paid, code 402"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    for (const char* line : {"app-sample: < paid 6 元 (bill-0001)", "app-sample: < paid 6 元 (bill-0002)"})
        EXPECT_EQ(answers(line), 1u) << line;

    // Each milestone: its picture, tree and screen check, and what it shows.
    const std::map<std::string, JourneyMilestone> milestones = readMilestones(out);
    std::map<std::string, std::vector<std::string>> shownIds{
        {"launch-notice", {"gx.notice", "app.splash"}},
        {"loading", {"app.splash.bar"}},
        {"login-phone-code", {"hv.loginWindow", "hv.login.phonePage", "hv.login.getCode"}},
        {"login-register", {"hv.login.registerPage"}},
        {"login-password", {"hv.loginWindow", "hv.login.passwordPage"}},
        {"login-real-name", {"hv.realName", "hv.realName.verify"}},
        {"login-notice", {"hv.notice.card"}},
        {"sub-accounts", {"hv.subAccounts.row"}},
        {"game-logged-in", {"hv.floatButton"}},
        {"role-reported", {"gx.limitbuy"}},
        {"lucky-gift", {"gx.luck"}},
        {"daily-shop", {"gx.limittime"}},
        {"gifts", {orientation.gifts, orientation.gifts + std::string(".menu"), orientation.giftsPageTitle}},
        {"store", {orientation.store}},
        {"discount", {orientation.discount}},
        {"user-centre", {"hv.home"}},
        {"user-centre-sub-accounts", {"hv.subNames", "hv.subNames.row"}},
        {"user-centre-coupon", {"hv.coupons.row", "hv.toast.text"}},
        {"user-centre-bills", {"hv.bills.row"}},
        {"user-centre-ptb", {"hv.bills.row"}},
        {"user-centre-welfare", {"hv.welfare.strip"}},
        {"user-centre-servers", {"hv.server.row"}},
        {"user-centre-comment-rules", {"hv.web.page"}},
        {"user-centre-tasks", {"hv.web.page"}},
        {"user-centre-strategies", {"hv.strategies.row"}},
        {"user-centre-comment", {"hv.comments.row", "hv.input", "hv.toast.text"}},
        {"user-centre-service", {"hv.web.page"}},
        {"logged-in-again", {"hv.floatButton"}},
        {"cashier", {"hv.cashier.pay"}},
        {"coupons", {"hv.coupons.choose"}},
        {"cashier-coupon-coins", {"hv.cashier.pay", "hv.cashier.mark.3"}},
        {"web-payment", {"hv.webPay.page"}},
        {"web-paying", {"hv.payNotice"}},
        {"web-confirmed", {"hv.payNotice"}},
        {"app-payment-cancelled", {"hv.payNotice"}}};
    if (portrait)
        shownIds.insert({{"store-welfare-draw", {"gx.turnGift", "gx.turnGift.items"}},
                         {"store-sponsor", {"gx.porSponsor.rows"}},
                         {"vouchers", {"gx.porpage.daywelfare", "gx.voucherreco"}},
                         {"vouchers-exchange", {"gx.exchange.captcha", "gx.exchange.roles"}},
                         {"limit-buy", {"gx.pordiscount", "gx.porlimitbuy.pack.buy"}},
                         {"limit-buy-reloaded", {"gx.porlimitbuy.pack.buy"}}});
    // The boot pop-ups come one at a time, and none lands on a mall window.
    for (const auto& [name, milestone] : milestones) {
        const int popUps = static_cast<int>(milestone.ids.contains("gx.limitbuy")) + milestone.ids.contains("gx.luck") +
                           milestone.ids.contains("gx.limittime");
        EXPECT_LE(popUps, 1) << name << " shows boot pop-ups over each other";
        if (popUps == 0) continue;
        for (const char* window : {orientation.gifts, orientation.store, orientation.discount})
            EXPECT_FALSE(milestone.ids.contains(window)) << name << " shows a boot pop-up over " << window;
    }
    for (const auto& [name, ids] : shownIds) {
        const auto found = milestones.find(name);
        ASSERT_NE(found, milestones.end()) << name;
        for (const std::string& id : ids) EXPECT_TRUE(found->second.ids.contains(id)) << name << " shows no " << id;
    }
    EXPECT_NE(milestones.at("launch-notice").texts.find("冬季活动"), std::string::npos);
    // The gifts window opens on a page of its first menu, titled.
    const auto& giftsTexts = milestones.at("gifts").textOf;
    const auto giftsTitle = giftsTexts.find(orientation.giftsPageTitle);
    EXPECT_TRUE(giftsTitle != giftsTexts.end() && !giftsTitle->second.empty()) << "the gifts window opens on no page";
    // Every picture shown has its picture: the bundle's art and the servers' remote pictures.
    for (const auto& [name, milestone] : milestones)
        for (const std::string& picture : milestone.emptyPictures) ADD_FAILURE() << name << " shows no picture in " << picture;
    // The code button counts down; the registration page holds the name the server proposed.
    EXPECT_NE(milestones.at("login-phone-code").texts.find("剩余"), std::string::npos);
    EXPECT_NE(milestones.at("login-register").texts.find("pine73105"), std::string::npos);
    // The real name was verified once: the login after the logout asks for it no more.
    EXPECT_EQ(count("login/idcheck"), 1);
    // The user centre: a coupon taken, the bills listed, the comment posted with its emoji.
    EXPECT_NE(milestones.at("user-centre-sub-accounts").texts.find("斥候"), std::string::npos);
    EXPECT_NE(milestones.at("user-centre-coupon").texts.find("领取成功"), std::string::npos);
    // The voucher ledger opens under its first kind, with that kind's rows.
    EXPECT_NE(milestones.at("user-centre-bills").texts.find("后台代充"), std::string::npos);
    // The platform-coin ledger, the server openings and the comment rules show the demo's data.
    EXPECT_NE(milestones.at("user-centre-ptb").texts.find("活动奖励"), std::string::npos);
    EXPECT_NE(milestones.at("user-centre-servers").texts.find("3服 落松谷"), std::string::npos);
    EXPECT_NE(milestones.at("user-centre-comment-rules").texts.find("文明发言"), std::string::npos);
    EXPECT_NE(milestones.at("user-centre-comment").texts.find("评论成功"), std::string::npos);
    for (const JourneyRequest& request : requests) {
        if (request.path == "Agreement/rw" || request.path == "Agreement/yz" || request.path == "sdkservicesdk/sdk_kefu_index") {
            EXPECT_EQ(request.line["code"], 200) << request.line.dump();
        }
    }
    // The tasks page's address is signed with the demo's 12-character tasks key (its bundle's
    // settings), over the user name and the time stamp it carries.
    const auto tasks = std::find_if(requests.begin(), requests.end(),
                                    [](const JourneyRequest& r) { return r.path == "Agreement/rw"; });
    ASSERT_NE(tasks, requests.end());
    const nlohmann::json demoSettings = nlohmann::json::parse(
        larch::testing::readFileBytes(larch::testing::sourceRoot() / "samples/app/AppSettings.json"), nullptr, false);
    const std::string tasksKey = demoSettings.is_object() ? demoSettings.value("holvetTasksKey", "") : "";
    EXPECT_EQ(tasksKey.size(), 12u);
    const nlohmann::json& tasksFields = tasks->line["fields"];
    EXPECT_EQ(tasksFields.value("sign", ""),
              platform::md5Hex("username=" + tasksFields.value("username", "") + "&appkey=" + tasksKey +
                               "&logintime=" + tasksFields.value("logintime", "")))
        << tasks->line.dump();
    const auto comment = std::find_if(requests.begin(), requests.end(),
                                      [](const JourneyRequest& r) { return r.path == "Sdkcomments/commit"; });
    ASSERT_NE(comment, requests.end());
    EXPECT_EQ(comment->line["fields"].value("content", ""), "地图很棒\U0001F60D");
    // The game's item, the coupon and the coins on the cashier; the notice while the poll has not
    // confirmed, after it has, and for the cancelled app payment; the cashier gone once paid.
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"cashier", "60钻石"}, {"cashier-coupon-coins", "满5减1"}, {"cashier-coupon-coins", "45平台币"},
             {"web-paying", "支付中..."}, {"web-confirmed", "支付成功"}, {"app-payment-cancelled", "取消充值"}})
        EXPECT_NE(milestones.at(name).texts.find(text), std::string::npos) << name << " shows no " << text;
    // Each shot shows its screen come to rest (a shot taken with anything still moving names it in
    // its check): the pages left behind have slid away.
    for (const auto& [name, left] : std::vector<std::pair<std::string, std::string>>{
             {"user-centre-comment", "hv.web.page"}, {"web-paying", "hv.webPay.page"}})
        EXPECT_FALSE(milestones.at(name).ids.contains(left)) << name << " still shows " << left;
    for (const char* paid : {"paid-in-coins", "app-payment-told"})
        EXPECT_FALSE(milestones.at(paid).ids.contains("hv.cashier.pay")) << paid;
    // Each shot is the held screen's, but the user centre's: the screen turns upright for it.
    for (const auto& [name, milestone] : milestones) {
        const bool upright = name.starts_with("user-centre");
        EXPECT_EQ(milestone.width, upright ? 750u : orientation.width) << name;
        EXPECT_EQ(milestone.height, upright ? 1334u : orientation.height) << name;
    }
    for (const auto& [name, milestone] : milestones)
        for (const std::string& finding : milestone.findings)
            EXPECT_TRUE(knownJourneyFinding(finding) || galleryJourneyFinding(name, milestone.screen, finding))
                << name << ": " << finding;

    // No secret in any file the run left: the password, the signing keys, the scramble table, the
    // application key, the mall's login token, the account's session id, the ID number and the real name.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = larch::testing::readFileBytes(entry.path());
        for (const std::string& secret : {std::string("secret1"), aggregationKey, gameKey, keyTable, appKey,
                                          std::string("tok-123456"), std::string("sid-player01"),
                                          std::string("110101199003071234"), std::string("林梅")})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
    }
}

}  // namespace
