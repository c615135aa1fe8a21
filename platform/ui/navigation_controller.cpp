// The navigation stack's transitions and its bar.
#include "platform/ui/navigation_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/draw_context.h"
#include "platform/ui/label.h"
#include "platform/ui/tab_bar_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace platform::ui {

// Runs a stack of child controllers whose top view fills the root view under a bar rebuilt from
// the top's navigation item. With the view loaded, a push onto a filled stack or a pop changes the
// child list first, then hands both controllers to transition(), which places the incoming view,
// rebuilds the bar and starts the slide. The completion kept in pending_ removes the outgoing view
// and ends the appearance calls; settle() runs it early, so two transitions never overlap. Before
// the view is loaded only the stack changes, and loadView later adds the top view.
void NavigationBar::setTitleTextAttributes(const TextStyle& style) {
    titleStyle_ = style;
    if (auto label = titleLabel_.lock()) label->setStyle(style);
    changed();
}

void NavigationBar::setTintColor(const Color& c) {
    tint_ = c;
    // The colour is kept for later rebuilds and given to the button now in the bar, if there is
    // one.
    if (auto back = backButton_.lock()) back->setTitleColor(c);
    changed();
}

void NavigationBar::drawContent(DrawContext& context) const {
    if (!shadowImage_) return;
    const Rect& b = bounds();
    // Drawn from the bar's bottom edge downwards, so it falls outside the bounds, over the content
    // below.
    drawImage(context.cairo(), shadowImage_.get(), b.minX(), b.maxY(), b.size.width, shadowImage_->size().height);
}

void NavigationBar::describe(nlohmann::json& out) const {
    out["title"] = title;
    out["backButton"] = backButtonShown;
    describeStyle(out["titleTextAttributes"], titleStyle_);
    out["tintColor"] = tint_.text();
    if (shadowImage_)
        out["shadowImage"] = shadowImage_->sizeText();
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) attachChild(std::move(root));
}

void NavigationController::loadView() {
    ViewController::loadView();
    const std::shared_ptr<View>& root = viewIfLoaded();
    bar_ = makeView<NavigationBar>({0, 0, root->bounds().size.width, kBarHeight});
    bar_->setBackgroundColor(Color::hex(0xF8F8F8));
    bar_->setHidden(barHidden_);
    // The top view goes in before the bar, so the bar lies above it.
    if (ViewController* top = topViewController()) root->addSubview(top->view());
    root->addSubview(bar_);
    layoutChildren();
    updateNavigationBar();
}

NavigationBar& NavigationController::navigationBar() {
    view();
    return *bar_;
}

double NavigationController::barHeight() const {
    // The strip above the content grows to the window's top inset when that is larger. Without an
    // application, a loaded view or a window the result is plain kBarHeight.
    double strip = kBarHeight - kBarContentHeight;
    if (Application* app = Application::shared(); app && isViewLoaded())
        if (Window* window = viewIfLoaded()->window()) strip = std::max(strip, app->windows().safeInsets(*window).top);
    return strip + kBarContentHeight;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    // Remembered so that a choice made before the view is loaded is applied by loadView.
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
}

std::vector<ViewController*> NavigationController::appearanceChildren() const {
    ViewController* top = topViewController();
    // A top controller without a loaded view is left out, so asking for the children does not load
    // it.
    if (!top || !top->isViewLoaded()) return {};
    return {top};
}

void NavigationController::layoutChildren() {
    const std::shared_ptr<View>& root = viewIfLoaded();
    if (!root || !bar_) return;
    const Rect bounds = root->bounds();
    bar_->setFrame({0, 0, bounds.size.width, barHeight()});
    if (ViewController* top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(bounds);
    // The items are placed from the bar's width and height, so they are rebuilt after its frame is
    // set.
    updateNavigationBar();
}

void NavigationController::updateNavigationBar() {
    if (!bar_) return;
    // Removing a view changes the bar's subview list, so the loop walks a copy.
    for (const auto& old : std::vector<std::shared_ptr<View>>(bar_->subviews())) old->removeFromSuperview();
    ViewController* top = topViewController();
    bar_->title.clear();
    bar_->backButtonShown = false;
    if (!top) return;
    const NavigationItem& item = top->navigationItem();
    const double width = bar_->bounds().size.width;
    // The content sits at the bottom of the bar, so any extra height for the safe area stays empty
    // above it.
    const double contentTop = bar_->bounds().size.height - kBarContentHeight;
    const double middle = contentTop + kBarContentHeight / 2;
    // Beside a screen's cutout the items stand inside the safe area; the bar still spans the screen.
    const Insets sides = unsafeSides(*bar_);
    // At a width of 400 the items run from 8 to 392; with 44 unsafe on each side, from 52 to 348.
    const double left = 8 + sides.left, right = width - 8 - sides.right;
    bar_->title = item.title.empty() ? top->title() : item.title;
    if (item.titleView) {
        item.titleView->setCenter({width / 2, middle});
        bar_->addSubview(item.titleView);
    } else {
        // The label takes the middle half of the bar: from 100 to 300 at a width of 400.
        auto label = makeView<Label>({width / 4, contentTop, width / 2, kBarContentHeight});
        label->setText(bar_->title);
        label->setStyle(bar_->titleStyle_);
        bar_->titleLabel_ = label;
        bar_->addSubview(label);
    }
    if (item.leftView) {
        const Rect f = item.leftView->frame();
        item.leftView->setFrame({left, middle - f.size.height / 2, f.size.width, f.size.height});
        bar_->addSubview(item.leftView);
    } else if (viewControllers().size() > 1 && !item.hidesBackButton) {
        auto back = makeView<Button>({left, middle - 15, 80, 30});
        back->setTitle("‹ " + kBackTitle);
        back->setTitleColor(bar_->tint_);
        bar_->backButton_ = back;
        back->setTitleStyle({.fontSize = 17, .alignment = TextAlignment::Left});
        back->setAccessibilityId("navigation.back");
        // A strong pointer would form a ring from controller to bar to button to handler and back,
        // and keep them all alive.
        std::weak_ptr<ViewController> weak = weak_from_this();
        back->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewController(true);
        });
        bar_->addSubview(back);
        bar_->backButtonShown = true;
    }
    if (item.rightView) {
        const Rect f = item.rightView->frame();
        // The view keeps its size and its right edge lands on the limit: 60 wide with a limit of
        // 392, it starts at 332.
        item.rightView->setFrame({right - f.size.width, middle - f.size.height / 2, f.size.width, f.size.height});
        bar_->addSubview(item.rightView);
    }
}

void NavigationController::settle() {
    // pending_ is emptied before the call, so a settle() reached from inside the completion finds
    // nothing to run.
    if (auto pending = std::exchange(pending_, {})) pending();
}

void NavigationController::tellTabBar() {
    if (TabBarController* tabs = tabBarController()) tabs->updateTabBar();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    // A controller that already has a parent or is being presented cannot join the stack. This
    // check comes before settle(), so a refused push leaves a running transition alone.
    if (!controller || controller.get() == this || controller->parent() || controller->presentingViewController()) return;
    settle();
    // Read before attachChild, after which the last child is the new controller.
    std::shared_ptr<ViewController> outgoing = children().empty() ? nullptr : children().back();
    attachChild(controller);
    if (!isViewLoaded()) return;
    if (!outgoing) {
        // The first controller simply fills the stack.
        const std::shared_ptr<View>& shown = controller->view();
        shown->setFrame(viewIfLoaded()->bounds());
        // Index 0 puts the view under the bar.
        viewIfLoaded()->insertSubview(shown, 0);
        updateNavigationBar();
        tellTabBar();
        if (isOnScreen()) {
            controller->beginAppearance(true, animated);
            controller->layoutView();
            controller->endAppearance(animated);
        }
        return;
    }
    transition(outgoing, controller, true, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // The root is never popped; the caller gets null.
    if (children().size() < 2) return nullptr;
    settle();
    std::shared_ptr<ViewController> outgoing = children_.back();
    std::shared_ptr<ViewController> incoming = children_[children_.size() - 2];
    // Out of the stack at once; it keeps its navigation controller until it has disappeared.
    children_.pop_back();
    if (!isViewLoaded()) {
        // No transition will run to clear the parent later, so it is cleared now.
        outgoing->parent_ = nullptr;
        return outgoing;
    }
    const ViewController* self = this;
    transition(outgoing, incoming, false, animated, [outgoing, self] {
        // The parent is cleared only if it is still this controller. The captured pointer is
        // compared and never followed.
        if (outgoing->parent_ == self) outgoing->parent_ = nullptr;
    });
    return outgoing;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    std::vector<std::shared_ptr<ViewController>> popped;
    if (children().size() < 2) return popped;
    settle();
    // The controllers between the top and the root were off screen: they just leave.
    while (children_.size() > 2) {
        // From A, B, C, D this takes out C and then B, leaving A and D for the ordinary pop.
        auto middle = children_[children_.size() - 2];
        children_.erase(children_.end() - 2);
        middle->parent_ = nullptr;
        popped.push_back(std::move(middle));
    }
    // The top goes in front, so the result runs from the top down: D, C, B.
    if (auto top = popViewController(animated)) popped.insert(popped.begin(), std::move(top));
    return popped;
}

void NavigationController::transition(const std::shared_ptr<ViewController>& outgoing,
                                      const std::shared_ptr<ViewController>& incoming, bool push, bool animated,
                                      std::function<void()> finish) {
    const std::shared_ptr<View>& root = viewIfLoaded();
    const std::shared_ptr<View>& inView = incoming->view();
    const std::shared_ptr<View>& outView = outgoing->view();
    inView->setFrame(root->bounds());
    const auto& list = root->subviews();
    const auto below = [&](const View& v) {
        return static_cast<size_t>(std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.get() == &v; }) - list.begin());
    };
    // Inserting at a view's index puts the new view just beneath it. A pushed view goes under the
    // bar and over the old one; a popped-to view goes under the outgoing one, which slides away
    // and uncovers it.
    root->insertSubview(inView, push ? below(*bar_) : below(*outView));
    updateNavigationBar();
    tellTabBar();
    // Read once, so the ending appearance calls match the beginning ones even if the stack leaves
    // the screen during the slide.
    const bool onScreen = isOnScreen();
    if (onScreen) {
        outgoing->beginAppearance(false, animated);
        incoming->beginAppearance(true, animated);
        incoming->layoutView();
    }
    const double width = root->bounds().size.width;
    const Point inRest = inView->center(), outRest = outView->center();
    // A pushed view starts one full width to the right: at a width of 400 its centre goes from 600
    // to 200.
    if (animated && push) inView->setCenter({inRest.x + width, inRest.y});
    // The copies of the completion share this flag, so whichever runs second, from settle() or
    // from the end of the animation, does nothing.
    auto done = std::make_shared<bool>(false);
    auto complete = [done, outgoing, incoming, outView, outRest, onScreen, animated, finish = std::move(finish)] {
        if (*done) return;
        *done = true;
        outView->removeFromSuperview();
        // A pop leaves the view one width to the right; its centre is put back for a later use.
        outView->setCenter(outRest);
        if (onScreen) {
            outgoing->endAppearance(animated);
            incoming->endAppearance(animated);
        }
        if (finish) finish();
    };
    pending_ = complete;
    // If settle() ended this transition early and another has begun, the late callback sees a
    // newer id and leaves that one's pending_ in place.
    const std::uint64_t id = ++pendingId_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    runTransition(
        animated, kTransitionDuration,
        [&] {
            if (push) inView->setCenter(inRest);
            else outView->setCenter({outRest.x + width, outRest.y});
        },
        [complete, weak, id] {
            complete();
            // The controller may be gone by now; the completion above holds the controllers and
            // the outgoing view it needs itself.
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            if (self && self->pendingId_ == id) self->pending_ = nullptr;
        });
}

}  // namespace platform::ui
