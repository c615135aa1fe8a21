// A navigation stack: pushed controllers slide in over the one below, under a bar with the top
// controller's title (or title view), a back button (or its left view) and its right view.
// Main thread only.
#pragma once

#include "platform/ui/view_controller.h"

namespace platform::ui {

class NavigationController;

// The bar: its title label or title view, back button and side views are subviews.
class NavigationBar : public View {
public:
    std::string_view kind() const override { return "NavigationBar"; }
    void describe(nlohmann::json& out) const override;
    // What the bar shows; for the tree dump.
    std::string title;
    bool backButtonShown = false;
};

class NavigationController : public ViewController {
public:
    // The status-bar strip and the 44-point bar.
    static constexpr double kBarHeight = 64;
    static constexpr double kBarContentHeight = 44;
    static inline const std::string kBackTitle = "返回";

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    std::string_view kind() const override { return "NavigationController"; }

    // Ignored for a controller already in a stack or with a presenter. An unfinished push or pop
    // is finished first.
    virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The controller popped; none when only the root is left.
    virtual std::shared_ptr<ViewController> popViewController(bool animated);
    // The controllers popped, top first.
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children(); }
    ViewController* topViewController() const { return children().empty() ? nullptr : children().back().get(); }

    NavigationBar& navigationBar();
    bool navigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Shows the top controller's item again.
    void updateNavigationBar();

protected:
    void loadView() override;
    std::vector<ViewController*> appearanceChildren() const override;
    void layoutChildren() override;

private:
    void settle();
    // Moves in `incoming` over (or under) `outgoing`; `finish` runs when the views are in place.
    void transition(const std::shared_ptr<ViewController>& outgoing, const std::shared_ptr<ViewController>& incoming,
                    bool push, bool animated, std::function<void()> finish);
    void tellTabBar();

    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    // The unfinished transition's end, run early when another one starts.
    std::function<void()> pending_;
    std::uint64_t pendingId_ = 0;
};

}  // namespace platform::ui
