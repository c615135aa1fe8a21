// AlertPresenter: alerts recorded in order, dismissed by button with the handler on the loop.
#include "platform/ui/alert_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using platform::Alert;
using platform::AlertButtonStyle;
using platform::AlertPresenter;
using platform::RunLoop;

// The loop has a manual clock and runs only when the test drains it, so the test can look at the
// state between a dismissal and its handler.
TEST(AlertPresenter, RecordsAlertsAndDismissesByButtonIndex) {
    RunLoop loop(RunLoop::Clock::Manual);
    AlertPresenter presenter(loop);
    std::vector<std::string> tapped;
    const auto mainThread = std::this_thread::get_id();

    Alert networkLost{"", "Network lost", {}, {}, {}};
    // The handlers refer to locals of the test, so the loop has to be drained while those are
    // still alive.
    networkLost.buttons.push_back({"Cancel", AlertButtonStyle::Cancel, [&] { tapped.push_back("cancel"); }});
    networkLost.buttons.push_back({"Retry", AlertButtonStyle::Default, [&] {
                                       EXPECT_EQ(std::this_thread::get_id(), mainThread);
                                       tapped.push_back("retry");
                                   }});
    auto first = presenter.present(std::move(networkLost));
    auto second = presenter.present(Alert{"Title", "Second", {{"OK", AlertButtonStyle::Default, {}}}, {}, {}});
    EXPECT_NE(first, second);

    auto shown = presenter.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, first);
    EXPECT_EQ(shown[0].message, "Network lost");
    EXPECT_EQ(shown[0].buttonTitles, (std::vector<std::string>{"Cancel", "Retry"}));
    EXPECT_EQ(shown[0].buttonStyles[0], AlertButtonStyle::Cancel);
    EXPECT_EQ(shown[1].title, "Title");

    // The two buttons have the indexes 0 and 1, so 2 is the first one out of range. A refused
    // dismissal must leave the alert up, with its handlers still unused.
    EXPECT_FALSE(presenter.dismiss(first, 2)) << "no such button";
    EXPECT_EQ(presenter.count(), 2u);

    // Dismissing from another thread takes the alert off the list at once but only queues the
    // handler. The join comes before the checks, so the empty list of taps shows that the handler
    // did not run on the host thread.
    std::thread host([&] { EXPECT_TRUE(presenter.dismiss(first, 1)); });
    host.join();
    EXPECT_TRUE(tapped.empty()) << "the handler runs on the main loop";
    EXPECT_EQ(presenter.count(), 1u);
    loop.runUntilIdle();
    EXPECT_EQ(tapped, (std::vector<std::string>{"retry"}));
    // Index 0 was valid while the alert was up; the refusal now comes from the id, which is no
    // longer known.
    EXPECT_FALSE(presenter.dismiss(first, 0)) << "already gone";

    EXPECT_TRUE(presenter.dismiss(second, 0)) << "a button without handler";
    EXPECT_EQ(presenter.count(), 0u);
}

TEST(AlertPresenter, DismissWithoutActionRunsNoHandler) {
    RunLoop loop(RunLoop::Clock::Manual);
    AlertPresenter presenter(loop);
    int ran = 0;
    auto id = presenter.present(Alert{"", "m", {{"Cancel", AlertButtonStyle::Default, [&] { ++ran; }}}, {}, {}});
    EXPECT_TRUE(presenter.dismissWithoutAction(id));
    // The second call finds no alert and reports false. Draining the loop afterwards proves that
    // no handler was queued by either call.
    EXPECT_FALSE(presenter.dismissWithoutAction(id));
    loop.runUntilIdle();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(presenter.shown().empty());
}
