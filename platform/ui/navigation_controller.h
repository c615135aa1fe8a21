// A navigation stack: pushed controllers slide in over the one below, under a bar with the top
// controller's title (or title view), a back button (or its left view) and its right view.
// Main thread only.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class NavigationController;
class Label;
class Button;

// The bar: its title label or title view, back button and side views are subviews.
class NavigationBar : public View {
public:
    std::string_view kind() const override { return "NavigationBar"; }
    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;
    // What the bar shows; for the tree dump.
    std::string title;
    bool backButtonShown = false;

    // The title label's font, colour and the rest (a title view keeps its own look).
    const TextStyle& titleTextAttributes() const { return titleStyle_; }
    void setTitleTextAttributes(const TextStyle& style);
    // The bar's background.
    void setBarTintColor(const Color& c) { setBackgroundColor(c); }
    // The colour of the back button's title.
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& c);
    // Drawn under the bar's bottom edge across its width, as high as the picture; null: none.
    const std::shared_ptr<const Image>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::shared_ptr<const Image> image) { shadowImage_ = std::move(image), changed(); }

private:
    friend class NavigationController;
    TextStyle titleStyle_{.fontSize = 17, .bold = true, .alignment = TextAlignment::Center};
    Color tint_ = Color::hex(0x007AFF);
    std::shared_ptr<const Image> shadowImage_;
    // The subviews the controller made from the attributes above.
    std::weak_ptr<Label> titleLabel_;
    std::weak_ptr<Button> backButton_;
};

class NavigationController : public ViewController {
public:
    // The status-bar strip and the 44-point bar; under a notch the strip is the window's top safe
    // inset instead (barHeight).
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
    // The bar's height in the window the stack is shown in: 44 below the status bar's 20 points,
    // or below the top safe inset of a screen with a notch.
    double barHeight() const;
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
