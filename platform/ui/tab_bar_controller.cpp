// Tab switching, the bar's items and its hiding under pushed controllers.
#include "platform/ui/tab_bar_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform::ui {

// Shows one child controller's view at a time beneath a bar that has a button for each child.
// Changes to the children, the tint or a loaded controller's selection end in updateTabBar, which
// builds the buttons anew, decides whether the bar is hidden and then calls layoutChildren. A tap
// on a button leads back into setSelectedIndex and so to another rebuild. Until the view is loaded
// there is no bar, and changes are only recorded for loadView to pick up.
void TabBar::describe(nlohmann::json& out) const {
    out["items"] = titles;
    out["selectedIndex"] = selectedIndex;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    // Walks a copy, because removing a child from its parent changes the list being walked.
    for (const auto& old : std::vector<std::shared_ptr<ViewController>>(children())) {
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        old->removeFromParent();
    }
    selected_ = 0;
    for (auto& controller : controllers) attachChild(std::move(controller));
    if (isViewLoaded() && !children().empty()) {
        ViewController& shown = *children().front();
        // Index 0 puts the page behind the bar, which was added earlier.
        viewIfLoaded()->insertSubview(shown.view(), 0);
        // Layout falls between the two appearance calls, as it does for a tab switch.
        if (isOnScreen()) shown.beginAppearance(true, false), shown.layoutView(), shown.endAppearance(false);
    }
    updateTabBar();
}

void TabBarController::addChild(std::shared_ptr<ViewController> child) {
    // Must be read before the child is attached. Only the first child is shown at once; later ones
    // just gain a button.
    const bool first = children().empty();
    attachChild(std::move(child));
    if (first && isViewLoaded() && !children().empty()) {
        ViewController& shown = *children().front();
        viewIfLoaded()->insertSubview(shown.view(), 0);
        if (isOnScreen()) shown.beginAppearance(true, false), shown.layoutView(), shown.endAppearance(false);
    }
    updateTabBar();
}

// Null when there are no children, so callers check before using it.
ViewController* TabBarController::selectedViewController() const {
    return selected_ < children().size() ? children()[selected_].get() : nullptr;
}

void TabBarController::setSelectedIndex(size_t index) {
    if (index >= children().size() || index == selected_) return;
    if (!isViewLoaded()) {
        // Enough for now: loadView adds the view of whichever tab is selected by then.
        selected_ = index;
        return;
    }
    // Looked up before selected_ changes, as afterwards it would give the incoming controller.
    ViewController* outgoing = selectedViewController();
    ViewController& incoming = *children()[index];
    // Read once, so that every beginAppearance below gets its endAppearance even if a callback
    // alters what isOnScreen would say.
    const bool onScreen = isOnScreen();
    if (onScreen) {
        outgoing->beginAppearance(false, false);
        incoming.beginAppearance(true, false);
    }
    if (outgoing->isViewLoaded()) outgoing->view()->removeFromSuperview();
    viewIfLoaded()->insertSubview(incoming.view(), 0);
    // Set before updateTabBar, which reads it to mark the button, decide on hiding the bar and
    // give the incoming view its frame.
    selected_ = index;
    updateTabBar();
    if (onScreen) {
        incoming.layoutView();
        outgoing->endAppearance(false);
        incoming.endAppearance(false);
    }
}

TabBar& TabBarController::tabBar() {
    // Asking for the view makes sure loadView has run, which is what creates bar_.
    view();
    return *bar_;
}

void TabBarController::setTintColor(const Color& color) {
    tint_ = color;
    updateTabBar();
}

void TabBarController::loadView() {
    ViewController::loadView();
    bar_ = makeView<TabBar>({});
    bar_->setBackgroundColor(Color::hex(0xF8F8F8));
    // Added before the bar so that the bar lies on top of the page.
    if (ViewController* shown = selectedViewController()) viewIfLoaded()->addSubview(shown->view());
    viewIfLoaded()->addSubview(bar_);
    updateTabBar();
}

// Only the selected tab takes part in appearance changes, and only once its view is loaded; the
// other tabs aren't on screen.
std::vector<ViewController*> TabBarController::appearanceChildren() const {
    ViewController* shown = selectedViewController();
    if (!shown || !shown->isViewLoaded()) return {};
    return {shown};
}

// Adds the window's bottom safe inset, so the bar's background reaches the screen edge. Without an
// application, a loaded view or a window the inset counts as 0.
double TabBarController::barHeight() const {
    double inset = 0;
    if (Application* app = Application::shared(); app && isViewLoaded())
        if (Window* window = viewIfLoaded()->window()) inset = app->windows().safeInsets(*window).bottom;
    return kBarHeight + inset;
}

void TabBarController::layoutChildren() {
    if (!bar_) return;
    const Rect bounds = viewIfLoaded()->bounds();
    const double height = barHeight();
    bar_->setFrame({0, bounds.size.height - height, bounds.size.width, height});
    if (ViewController* shown = selectedViewController(); shown && shown->isViewLoaded()) {
        const Rect frame{0, 0, bounds.size.width, bar_->hidden() ? bounds.size.height : bounds.size.height - height};
        // Compared before setFrame, which would make the two sizes equal.
        const bool resized = shown->view()->frame().size != frame.size;
        shown->view()->setFrame(frame);
        // The bar came or went under a tab already shown (a page that hides it was pushed or
        // popped): its pages take the new height at once, not a band of the old one. A tab still
        // appearing is laid out by its switch.
        if (resized && shown->appearance_ == Appearance::Appeared) shown->layoutView();
    }
    const size_t count = bar_->subviews().size();
    // Items share the width evenly: four in a bar 400 wide get 100 each, with the picture at 100 /
    // 2 - 12.5 = 37.5. They are kBarHeight tall, so they stay above the safe inset.
    const double width = count ? bounds.size.width / static_cast<double>(count) : 0;
    for (size_t i = 0; i < count; i++) {
        View& item = *bar_->subviews()[i];
        item.setFrame({width * static_cast<double>(i), 0, width, kBarHeight});
        // Picture over title.
        if (item.subviews().size() == 2) {
            item.subviews()[0]->setFrame({width / 2 - 12.5, 4, 25, 25});
            item.subviews()[1]->setFrame({0, 31, width, 14});
        }
    }
}

void TabBarController::updateTabBar() {
    if (!bar_) return;
    // A copy again, since each removal changes the bar's own list.
    for (const auto& old : std::vector<std::shared_ptr<View>>(bar_->subviews())) old->removeFromSuperview();
    bar_->titles.clear();
    bar_->selectedIndex = selected_;
    // The controller holds the bar, the bar its buttons and the buttons these handlers, so a
    // strong pointer here would keep the controller alive for ever.
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (size_t i = 0; i < children().size(); i++) {
        const TabBarItem& item = children()[i]->tabBarItem();
        const bool selected = i == selected_;
        bar_->titles.push_back(item.title);
        // The frames given here are provisional; layoutChildren at the end sets them from the
        // bar's real width.
        auto button = makeView<Button>({0, 0, 60, kBarHeight});
        button->setAccessibilityId("tab." + std::to_string(i));
        button->setSelected(selected);
        auto picture = makeView<ImageView>({17.5, 4, 25, 25});
        picture->setContentMode(ContentMode::AspectFit);
        // A selected tab without a picture of its own for that state keeps the ordinary one.
        const std::string& name = selected && !item.selectedImageName.empty() ? item.selectedImageName : item.imageName;
        if (images_ && !name.empty()) picture->setImage(*images_, name);
        auto title = makeView<Label>({0, 31, 60, 14});
        title->setText(item.title);
        title->setStyle({.fontSize = 10, .color = selected ? tint_ : Color::hex(0x999999), .alignment = TextAlignment::Center});
        button->addSubview(picture);
        button->addSubview(title);
        // The index stays right because the buttons are rebuilt whenever the children change. If
        // the controller is gone, the tap does nothing.
        button->addTarget(ControlEvent::TouchUpInside, [weak, i](Control&) {
            if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->setSelectedIndex(i);
        });
        bar_->addSubview(button);
    }
    // A controller in the selected tab's stack that hides the bar hides it.
    bool hide = false;
    // Looks at the whole stack and not just its top, so a page pushed over one that hides the bar
    // keeps it hidden.
    if (auto* nav = dynamic_cast<NavigationController*>(selectedViewController()))
        hide = std::any_of(nav->viewControllers().begin(), nav->viewControllers().end(),
                           [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
    bar_->setHidden(hide);
    // Comes after setHidden, because the page gets the full height only when the bar is hidden.
    layoutChildren();
}

}  // namespace platform::ui
