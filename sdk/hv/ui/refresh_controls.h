// The pull-to-refresh header and the load-more footer of the SDK's paged lists. They sit in a
// table's content (the header above it, the footer below its end) and hear the table's scrolling
// from the list that owns them. Main thread only.
#pragma once

#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

#include <functional>
#include <memory>
#include <string>

namespace hv {

class RefreshHeader : public platform::ui::View {
public:
    static constexpr double kHeight = 54;
    RefreshHeader();
    std::string_view kind() const override { return "RefreshHeader"; }

    // Sent once each time refreshing begins.
    std::function<void()> refreshingAction;
    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();
    void setStateTextHidden(bool hidden);
    bool stateTextHidden() const;

    // Places the header above the table's content.
    void attach(platform::ui::ScrollView& table);
    // A drag released past the header's height begins refreshing.
    void dragEnded(const platform::ui::ScrollView& table);

    void describe(nlohmann::json& out) const override;

private:
    void showState();
    std::shared_ptr<platform::ui::Label> label_;
    bool refreshing_ = false;
};

class RefreshFooter : public platform::ui::View {
public:
    static constexpr double kHeight = 44;
    enum class State { Idle, Refreshing, NoMoreData };
    RefreshFooter();
    std::string_view kind() const override { return "RefreshFooter"; }

    std::function<void()> refreshingAction;
    State state() const { return state_; }
    bool isRefreshing() const { return state_ == State::Refreshing; }
    // The text of a state; the footer shows its current state's.
    void setTitle(State state, std::string title);
    const std::string& shownText() const;

    void beginRefreshing();
    // Back to idle after a load.
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    // Leaves the no-more-data state for idle.
    void resetNoMoreData();

    // Places the footer below the table's content and adds its height to the table's bottom
    // inset; detach takes both back.
    void attach(platform::ui::ScrollView& table);
    void detach(platform::ui::ScrollView& table);
    void place(const platform::ui::ScrollView& table);
    // An idle footer begins refreshing once the table is scrolled to its end, or, when its rows do
    // not fill it, pulled up. After a load has ended it waits for a new scroll to the end: the end
    // leaving view, or a new drag.
    void scrolled(const platform::ui::ScrollView& table);
    void dragBegan();

    void describe(nlohmann::json& out) const override;

private:
    void showState();
    std::shared_ptr<platform::ui::Label> label_;
    State state_ = State::Idle;
    // False from the end of a load until the player scrolls anew, so that a failed page is not
    // asked for again on every scroll of a list resting at its end.
    bool armed_ = true;
    std::string titles_[3] = {"上拉加载更多", "正在加载…", "没有更多数据了"};
};

}  // namespace hv
