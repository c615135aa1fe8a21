// The host alert queue on the platform's alert presenter, and the Cancel title that the shipped UI
// bundle gives for the user's language.
#include "engine/core/ios/alert_queue.h"
#include "engine/core/ios/localize_uikit.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

// The fixture uses a manual loop, so the handler of a dismissed alert runs only when a test calls
// runUntilIdle(). That lets a test act between a dismissal and its handler.
class AlertQueueTest : public ::testing::Test {
protected:
    std::vector<std::string> messages() const {
        std::vector<std::string> shown;
        for (const auto& alert : presenter.shown()) shown.push_back(alert.message);
        return shown;
    }
    // at(0) throws when no alert is shown, so a wrong state fails the test instead of reading past
    // the end.
    platform::AlertPresenter::AlertId first() const { return presenter.shown().at(0).id; }

    // Declaration order matters: the presenter is built on the loop and the queue on the
    // presenter, and destruction runs the other way.
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::AlertPresenter presenter{loop};
    HostAlertQueue queue{presenter, [](std::string_view key) { return "<" + std::string(key) + ">"; }};
};

TEST_F(AlertQueueTest, AlertsAreShownOneAtATimeInOrder) {
    queue.showAlert("one");
    queue.showAlert("two");
    queue.showAlert("three");
    ASSERT_EQ(messages(), (std::vector<std::string>{"one"}));
    const auto shown = presenter.shown().at(0);
    EXPECT_EQ(shown.title, "");
    EXPECT_EQ(shown.buttonTitles, (std::vector<std::string>{"<Cancel>"}));
    EXPECT_EQ(shown.buttonStyles, (std::vector<platform::AlertButtonStyle>{platform::AlertButtonStyle::Default}));

    // Dismissing alone does not bring up the next alert; the loop has to run the handler first.
    ASSERT_TRUE(presenter.dismiss(first(), 0));
    loop.runUntilIdle();
    EXPECT_EQ(messages(), (std::vector<std::string>{"two"}));
    ASSERT_TRUE(presenter.dismiss(first(), 0));
    loop.runUntilIdle();
    EXPECT_EQ(messages(), (std::vector<std::string>{"three"}));
    ASSERT_TRUE(presenter.dismiss(first(), 0));
    loop.runUntilIdle();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(queue.pendingCount(), 0u);

    // A drained queue must show a new alert at once, without the loop running.
    queue.showAlert("again");
    EXPECT_EQ(messages(), (std::vector<std::string>{"again"}));
}

TEST_F(AlertQueueTest, CloseAlertsRemovesTheShownOneAndDropsTheRest) {
    queue.showAlert("one");
    queue.showAlert("two");
    queue.closeAlerts();
    EXPECT_EQ(presenter.count(), 0u);
    EXPECT_EQ(queue.pendingCount(), 0u);
    // Running the loop after the close catches any late callback that would still present "two".
    loop.runUntilIdle();
    EXPECT_EQ(presenter.count(), 0u);
}

TEST_F(AlertQueueTest, ADismissalThatRacesACloseShowsNothing) {
    queue.showAlert("one");
    queue.showAlert("two");
    ASSERT_TRUE(presenter.dismiss(first(), 0));  // its handler waits on the loop
    // The handler for "one" is still queued here. When it runs, it must neither bring back "two"
    // nor disturb "three", which was shown after the close.
    queue.closeAlerts();
    queue.showAlert("three");
    loop.runUntilIdle();
    EXPECT_EQ(messages(), (std::vector<std::string>{"three"}));
}

TEST_F(AlertQueueTest, WaitingMessagesAreCapped) {
    // Ten messages more than the cap are offered, so the surplus must be discarded while one alert
    // stays on screen.
    for (size_t i = 0; i < HostAlertQueue::kMaxPending + 10; ++i) queue.showAlert("m" + std::to_string(i));
    EXPECT_EQ(queue.pendingCount(), HostAlertQueue::kMaxPending);
    EXPECT_EQ(presenter.count(), 1u);
}

TEST(UIKitLocalizationTest, FolderForEachLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hans-CN", "zh_CN"}, {"en-GB", "English"}, {"en", "English"},    {"fr-CA", "French"},
        {"zh-Hant-TW", "zh_TW"}, {"ja-JP", "Japanese"}, {"es-MX", "Spanish"}, {"it", "Italian"},
        {"de-CH", "German"},     {"ko", "ko"},          {"ko-KR", "ko-KR"},   {"", ""},
    };
    // Regions are dropped for the languages with a named folder, so "es-MX" gives "Spanish", and
    // Chinese is told apart by script. Other tags pass through whole: "ko-KR" stays "ko-KR" and
    // does not become "ko".
    for (const auto& [language, folder] : cases) EXPECT_EQ(UIKitLocalization::folderForLanguage(language), folder) << language;
}

TEST(UIKitLocalizationTest, CancelInTheUsersLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"en-GB", "Cancel"},       {"zh-Hans-CN", "取消"}, {"zh-Hant-TW", "取消"}, {"fr-FR", "Annuler"},
        {"ja-JP", "キャンセル"},   {"es-ES", "Cancelar"},  {"it-IT", "Annulla"},   {"de-DE", "Abbrechen"},
        {"ko", "취소"},            {"ko-KR", "Cancel"},    {"../ko", "Cancel"},
    };
    for (const auto& [language, title] : cases) {
        // "ko" finds the Korean title, but "ko-KR" looks for a folder of that exact name and ends
        // with "Cancel". "../ko" must also give "Cancel", so a path inside a language tag does not
        // lead to the Korean table.
        const UIKitLocalization localization(LARCH_UI_BUNDLE_DIR, {language, "en"});
        EXPECT_EQ(localization.localizeWithUIKit("Cancel"), title) << language;
    }
    const UIKitLocalization french(LARCH_UI_BUNDLE_DIR, {"fr"});
    EXPECT_EQ(french.localizeWithUIKit("No such key"), "No such key");
}

TEST(UIKitLocalizationTest, WithoutABundleOrALanguageTheKeyAnswers) {
    // With the real bundle French gives "Annuler", so "Cancel" here shows the key itself coming
    // back for an empty path, a missing folder and an empty language list.
    EXPECT_EQ(UIKitLocalization("", {"fr"}).localizeWithUIKit("Cancel"), "Cancel");
    EXPECT_EQ(UIKitLocalization("/nonexistent/ui", {"fr"}).localizeWithUIKit("Cancel"), "Cancel");
    EXPECT_EQ(UIKitLocalization(LARCH_UI_BUNDLE_DIR, {}).localizeWithUIKit("Cancel"), "Cancel");
}

TEST(UIKitLocalizationTest, ATableThatIsNotAPropertyListAnswersTheKey) {
    testing::TempFolder temp("ui-bundle");
    ASSERT_TRUE(temp.valid());
    std::filesystem::create_directories(temp.path() / "French.lproj");
    // The folder carries the name French maps to, so the lookup meets an unreadable table, not a
    // missing one. The temporary stream closes at the end of this statement, which puts the text
    // on disk before the lookup.
    std::ofstream(temp.path() / "French.lproj" / "Localizable.strings") << "this is not a property list";
    EXPECT_EQ(UIKitLocalization(temp.path().string(), {"fr"}).localizeWithUIKit("Cancel"), "Cancel");
}

}  // namespace
}  // namespace larch::playertest
