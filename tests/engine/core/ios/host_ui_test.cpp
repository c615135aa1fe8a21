// The player's host-facing pieces with the real engine: script alerts on the host's presenter,
// console lines and uncaught errors reaching the console view, the external-interface
// notification, the debuggable build from the bundle's profile, the root view behind the host's
// calls, and the FPS board fed by the engine.
#include "tests/engine/core/ios/larch_native_test_support.h"

#include "engine/core/ios/debuggable_build.h"
#include "engine/core/ios/fps_board.h"
#include "engine/core/ios/player_systems.h"
#include "engine/core/ios/root_view.h"
#include "engine/core/ios/localize_uikit.h"
#include "engine/services/textinput/input_box.h"
#include "engine/services/textinput/keyboard_bar.h"
#include "platform/foundation/app_notifications.h"
#include "platform/ui/alert_presenter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace larch::playertest {
namespace {

using Entries = std::vector<std::string>;

// Drives a player from both ends, with scripts through js() and with host calls on the facade or
// the player, and checks what arrives on the other side: alerts, notifications, view frames, log
// lines. Each test fills in the environment it needs (screen, languages, alert presenter, systems)
// before makeFacade() or startGame(). Much of the effect arrives through the loop, so checks often
// follow loop.runUntilIdle(). The profile and key-title tests need no player and use plain TEST.
class HostUiTest : public LarchNativeFixture {
protected:
    // The board is held statically and not by the fixture, so one enabled by a test is removed
    // here, after the player's own teardown.
    void TearDown() override {
        LarchNativeFixture::TearDown();
        FPSBoardIos::destroy();
    }

    // Holds only the alerts on show; those still waiting their turn are not in shown().
    std::vector<std::string> alertMessages() const {
        std::vector<std::string> messages;
        for (const auto& alert : presenter.shown()) messages.push_back(alert.message);
        return messages;
    }

    // Call it before startGame(), in a bundle without a profile: copy_file throws when the target
    // already exists.
    void copyProfile(const std::string& bundle) {
        std::filesystem::create_directories(bundle);
        std::filesystem::copy_file(std::string(LARCH_PLAYER_FIXTURES_DIR) + "/debuggable.mobileprovision",
                                   bundle + "/embedded.mobileprovision");
    }

    // Handed over by address in environment.alerts. As a member of the derived class it is
    // destroyed before the base fixture's members, so the pointer must not be used after
    // TearDown().
    platform::AlertPresenter presenter{loop};
};

TEST_F(HostUiTest, ScriptAlertsWaitForEachOtherAndGoAtStop) {
    environment.alerts = &presenter;
    // "de-DE" comes first in the list, so the alert's only button takes its German title from the
    // bundle's tables.
    environment.preferredLanguages = {"de-DE", "en"};
    environment.uiBundle = LARCH_UI_BUNDLE_DIR;
    startGame(1);
    js("larch_native.alert('first'); larch_native.alert('second'); larch_native.alert('third')");
    // All three calls came from one script, yet one alert is up; the others wait and do not stack.
    ASSERT_EQ(alertMessages(), (Entries{"first"}));
    EXPECT_EQ(presenter.shown()[0].buttonTitles, (Entries{"Abbrechen"}));

    ASSERT_TRUE(presenter.dismiss(presenter.shown()[0].id, 0));
    // The next alert comes up through the loop, not inside dismiss().
    loop.runUntilIdle();
    EXPECT_EQ(alertMessages(), (Entries{"second"}));

    // The context's stop takes the alert away and drops the third.
    player().reload();
    loop.runUntilIdle();
    EXPECT_EQ(presenter.count(), 0u);
}

TEST_F(HostUiTest, WithoutAPresenterAlertsAreLogged) {
    startGame(1);
    // environment.alerts is left unset here, so the message ends up in the error log instead.
    js("larch_native.alert('nobody sees this')");
    EXPECT_FALSE(loggedStartingWith("ERROR:LarchNative::alert: host alerts are not available: nobody sees this").empty());
}

TEST_F(HostUiTest, ConsoleLinesAndUncaughtErrorsReachTheConsoleView) {
    std::vector<nlohmann::json> events;
    // The view is only passed along and compared by address, so any shared object can serve as
    // one.
    auto consoleView = std::make_shared<int>(0);
    notifications.addObserver("LarchJSConsoleEvent", [&events, &consoleView](const platform::Notification& note) {
        EXPECT_EQ(note.object, consoleView.get());
        events.push_back(note.userInfo);
    });
    makeFacade();
    facade->setOption("jsConsole", "YES");
    player().setJSConsoleView(consoleView);
    startGame(1);
    // The adapter's start has its own line (this game has no game.js); the test's lines come next.
    events.clear();

    // Makes the arguments arrive as a plain array, so that they can be compared as JSON with 42
    // still a number.
    js("larch_native.encodeArgs = function () { return Array.prototype.slice.call(arguments); }");
    js("console.log('hello', 42)");
    js("throw new Error('boom')");
    loop.runUntilIdle();
    // The adapter may add its own console lines (an unhandled error event); the game's two are there.
    ASSERT_GE(events.size(), 2u);
    for (const nlohmann::json& event : events) EXPECT_EQ(event.value("op", ""), "addLog");
    // The notification's "value" is itself JSON text and has to be parsed a second time.
    const nlohmann::json line = nlohmann::json::parse(events[0].value("value", "null"));
    EXPECT_EQ(line.value("type", ""), "log");
    EXPECT_EQ(line["args"], nlohmann::json::array({"hello", 42}));
    // Searched for and not taken by index, since its position depends on what the adapter adds.
    // The thrown error arrives as a line of type "error" whose one argument is the whole message.
    const auto uncaught = std::find_if(events.begin(), events.end(), [](const nlohmann::json& event) {
        const nlohmann::json value = nlohmann::json::parse(event.value("value", "null"));
        return value.value("type", "") == "error" && value["args"] == nlohmann::json::array({"Uncaught Error: boom"});
    });
    ASSERT_NE(uncaught, events.end());
    EXPECT_TRUE(nlohmann::json::parse(uncaught->value("value", "null")).contains("stack"));
}

TEST_F(HostUiTest, EveryExternalInterfaceOperationIsAnnounced) {
    std::vector<std::string> announced;
    notifications.addObserver(ExternalInterface::kNotificationName, [&announced](const platform::Notification& note) {
        EXPECT_EQ(note.object, nullptr);
        // A missing field becomes an empty string but its space stays, which is why "add __hs "
        // ends in one space and "reset  " in two.
        announced.push_back(note.userInfo.value("op", "") + " " + note.userInfo.value("name", "") + " " +
                            note.userInfo.value("value", ""));
    });
    LarchNativeIOS& larch = makeFacade();
    larch.setExternalInterface("__hs", [](const std::string&) {});
    startGame(1);
    // A script calling the host is announced as "callnative"; the host's call on the next line
    // goes the other way and is "calljs".
    js("larch_native.sendInfoToPlugin(JSON.stringify({functionName: '__hs', value: 'hi'}))");
    larch.callExternalInterface("__login", "{}");
    loop.runUntilIdle();
    EXPECT_NE(std::find(announced.begin(), announced.end(), "add __hs "), announced.end());
    EXPECT_NE(std::find(announced.begin(), announced.end(), "callnative __hs hi"), announced.end());
    EXPECT_NE(std::find(announced.begin(), announced.end(), "calljs __login {}"), announced.end());

    // Leaves only what the shutdown announces: a single reset, although the facade is both
    // destroyed and released. The larch reference is not usable after this.
    announced.clear();
    facade->destroy();
    facade.reset();
    loop.runUntilIdle();
    EXPECT_EQ(announced, (Entries{"reset  "}));
}

TEST(DebuggableBuildTest, OnlyAProfileThatAllowsDebuggingCounts) {
    struct Case {
        const char* name;
        std::optional<std::string> profile;
        bool debuggable;
    };
    // Stops right after the get-task-allow key, so that each case supplies the value and the
    // closing tags.
    const std::string list = "<plist version=\"1.0\"><dict><key>Entitlements</key><dict><key>get-task-allow</key>";
    // The list is found between other bytes, and its value has to be true or a nonzero number; the
    // string "true" does not count. A missing end tag or broken XML gives false and no error.
    const Case cases[] = {
        {"no profile", std::nullopt, false},
        {"allowed", "\x30\x82junk" + list + "<true/></dict></dict></plist>trailer", true},
        {"allowed as a number", list + "<integer>1</integer></dict></dict></plist>", true},
        {"not allowed", list + "<false/></dict></dict></plist>", false},
        {"zero", list + "<integer>0</integer></dict></dict></plist>", false},
        {"a string", list + "<string>true</string></dict></dict></plist>", false},
        {"no entitlements", "<plist version=\"1.0\"><dict><key>Name</key><string>x</string></dict></plist>", false},
        {"no list end", list + "<true/></dict></dict>", false},
        {"no list", "get-task-allow true", false},
        {"broken list", "<plist version=\"1.0\"><dict><key>Entitlements</key></plist>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder bundle("bundle");
        ASSERT_TRUE(bundle.valid());
        // Without a profile no file is written, which covers the missing file. The temporary
        // stream closes at the end of this statement, so the bytes are on disk before they are
        // read.
        if (c.profile) std::ofstream(bundle.path() / "embedded.mobileprovision", std::ios::binary) << *c.profile;
        EXPECT_EQ(isDebuggableBuild(bundle.path().string()), c.debuggable);
    }
}

TEST_F(HostUiTest, ADebuggableBuildTellsScriptsAndOpensTheContextToInspection) {
    // Has to be in the bundle before the game starts, as the script flag and the context's
    // inspectability are checked right after the start.
    copyProfile(folders->bundle());
    startGame(1);
    EXPECT_TRUE(player().debuggable());
    EXPECT_EQ(js("larch_native.jsinspector"), "true");
    EXPECT_TRUE(JSGlobalContextIsInspectable(engine().context()));
}

TEST_F(HostUiTest, AReleaseBuildKeepsTheContextClosed) {
    // No profile was copied, and its absence alone makes this a release build.
    startGame(1);
    EXPECT_FALSE(player().debuggable());
    EXPECT_EQ(js("larch_native.jsinspector"), "false");
    EXPECT_FALSE(JSGlobalContextIsInspectable(engine().context()));
}

TEST_F(HostUiTest, TheHostsCallsReachTheRootView) {
    environment.screen = {375, 812, 2, 44, 0, 34, 0};
    LarchNativeIOS& larch = makeFacade();
    LarchRTRootView* root = player().rootView();
    ASSERT_NE(root, nullptr);
    // Only the top inset is taken off: 812 - 44 = 768. The bottom inset of 34 stays part of the
    // game area.
    EXPECT_EQ(root->containerView().frame, (ui::Rect{0, 44, 375, 768}));
    larch.config().setUseCutout(true);
    player().createNativeView(true);
    EXPECT_EQ(root->containerView().frame, (ui::Rect{0, 0, 375, 812}));
    EXPECT_TRUE(player().screenRecord().hasCutout());
    EXPECT_EQ(player().screenRecord().cutoutHeight(), 44);

    auto child = std::make_shared<int>(1);
    player().addChildView(child);
    // The child takes the container's size at that moment, here the whole screen.
    ASSERT_EQ(root->containerView().childViews.size(), 1u);
    EXPECT_EQ(root->containerView().childViews[0].frame, (ui::Rect{0, 0, 375, 812}));

    // The screen turns: the host updates the screen facts and posts the status-bar change.
    player().screenRecord().setBounds(812, 375);
    // The record is brought up to date before the notification goes out, because the new layout is
    // worked out from it.
    player().screenRecord().setStatusBarOrientation(kOrientationLandscapeRight);
    player().screenRecord().setSafeAreaInsets(0, 44, 21, 44);
    notifications.post(platform::kDidChangeStatusBarFrameNotification);
    loop.runUntilIdle();
    EXPECT_EQ(root->frame(), (ui::Rect{0, 0, 812, 375}));
    // The side insets of 44 are not taken off either, so the area is the full 812 by 375.
    EXPECT_EQ(root->containerView().frame, (ui::Rect{0, 0, 812, 375}));  // the cutout is kept
    EXPECT_EQ(player().eaglView()->frame(), (ui::Rect{0, 0, 812, 375}));
}

TEST_F(HostUiTest, TheTextInputsBoxGoesIntoTheRootViewAndLeavesWhenTheAreaChanges) {
    environment.screen = {375, 812, 2, 44, 0, 34, 0};
    environment.systems = std::make_shared<PlayerSystems>();  // the engine's own text input
    startGame(1);
    LarchRTRootView& root = *player().rootView();
    TextInput* input = context().textInputSystem.get();
    ASSERT_NE(input, nullptr);
    input->show(1, 3, R"({"x":10,"y":700,"w":200,"h":40,"text":"name","font_size":16})");
    loop.runUntilIdle();
    ASSERT_EQ(root.inputViews().size(), 1u);
    ASSERT_NE(input->box()->editing(), nullptr);
    EXPECT_EQ(root.inputViews()[0].get(), static_cast<InputView*>(input->box()->editing()));
    // The keyboard came up over the box: the game area moved up by the overlap.
    const float moved = root.containerView().frame.origin.y - root.containerViewFrame().origin.y;
    EXPECT_LT(moved, 0) << "keyboard covers the box bottom";

    player().createNativeView(true);  // the game area changes: editing ends
    loop.runUntilIdle();
    EXPECT_TRUE(root.inputViews().empty());
    EXPECT_EQ(input->box()->editing(), nullptr);
    // The shift is gone too, and the area now starts at 0 instead of below the top inset.
    EXPECT_EQ(root.containerView().frame, (ui::Rect{0, 0, 375, 812}));
}

// The keyboard bar's keys through the shipped tables, in the order confirm types 1-4 then Done.
TEST(KeyboardBarTitlesTest, TheConfirmKeysInTheUsersLanguage) {
    const struct {
        const char* language;
        Entries titles;
    } cases[] = {
        {"en-GB", {"Next", "Search", "Go", "Send", "Done"}},
        {"fr-FR", {"Suivant", "Rechercher", "Aller", "Envoyer", "OK"}},
        {"de-DE", {"Weiter", "Suchen", "Los", "Senden", "Fertig"}},
        {"it-IT", {"Avanti", "Cerca", "Vai", "Invia", "Fine"}},
        {"es-ES", {"Siguiente", "Buscar", "Ir", "Enviar", "OK"}},
        {"ja-JP", {"次へ", "検索", "開く", "送信", "完了"}},
        {"ko", {"다음", "검색", "이동", "보내기", "완료"}},
        {"zh-Hans-CN", {"下一步", "搜索", "前往", "发送", "完成"}},
        {"zh-Hant-TW", {"下一步", "搜尋", "前往", "傳送", "完成"}},
        // No folder for the language: the keys.
        {"pt-BR", {"Next", "Search", "Go", "Send", "Done"}},
    };
    for (const auto& c : cases) {
        // Each case gets its own tables with one language, so a missing language has no second one
        // to fall back on.
        const UIKitLocalization localization(LARCH_UI_BUNDLE_DIR, {c.language});
        const TextLocalizer localize = [&localization](std::string_view key) {
            return localization.localizeWithUIKit(key);
        };
        Entries titles;
        // Type 0 is the Done key; it goes last to match the column order of the table.
        for (const int confirmType : {1, 2, 3, 4, 0}) titles.push_back(confirmButtonTitle(confirmType, localize));
        EXPECT_EQ(titles, c.titles) << c.language;
    }
}

TEST_F(HostUiTest, TheKeyboardBarsButtonIsInTheUsersLanguage) {
    environment.preferredLanguages = {"fr-FR", "en"};
    environment.uiBundle = LARCH_UI_BUNDLE_DIR;
    environment.systems = std::make_shared<PlayerSystems>();  // the engine's own text input
    startGame(1);
    TextInput* input = context().textInputSystem.get();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(input->bar(), nullptr);
    // The type given in the JSON picks the key, and the first language in the list its wording.
    input->show(3, -1, R"({"multiple":true,"confirmType":"search"})");
    EXPECT_EQ(input->bar()->sendButton().title, "Rechercher");
    input->hide();
    // Without a confirmType the key goes back to Done, "OK" in French, and keeps nothing from the
    // search before it.
    input->show(3, -1, R"({"multiple":true})");
    EXPECT_EQ(input->bar()->sendButton().title, "OK");
    input->hide();
}

TEST_F(HostUiTest, TheBoardShowsTheEnginesRatesAndLines) {
    environment.screen = {480, 320, 2};
    startGame(1);
    player().setFPSBoardEnable(true);
    FPSBoardIos* board = FPSBoardIos::current();
    ASSERT_NE(board, nullptr);
    js("larch_native.sendFpsLog('from script', 1)");
    EXPECT_EQ(board->log().label().runs, (std::vector<ColoredTextRun>{{"from script\n", kYellowColor}}));
    // The system font's exact width is not fixed here, so the test asks only that the text was
    // measured at all.
    EXPECT_GT(board->log().label().frame.size.width, 0);  // measured in the system font
    // The engine's own lines go to the same log as the script's and follow them in the order sent.
    context().sendFpsLog("Network Error: x", 2);
    EXPECT_EQ(board->log().label().text, "from script\nNetwork Error: x\n");
}

}  // namespace
}  // namespace larch::playertest
