// Controllers' view loading, appearance order, presentation and children.
#include "platform/ui/view_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

// Takes a controller from loading its view through appearing, presenting another controller and
// being dismissed. Present and dismiss call beginAppearance before runTransition and endAppearance
// in its completion, and both calls pass on to the children whose views lie inside the parent's.
// Children and the presented controller are held strongly, while the links back to parent and
// presenter are raw and weak, so those links form no ownership cycle. Without animation or a
// shared application, runTransition runs the changes and the completion before it returns.
void runTransition(bool animated, double duration, const std::function<void()>& changes, std::function<void()> done) {
    Application* app = Application::shared();
    if (!animated || !app) {
        changes();
        if (done) done();
        return;
    }
    AnimationOptions options;
    options.duration = duration;
    app->animator().animate(options, changes, [done = std::move(done)](bool) {
        if (done) done();
    });
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // A child may outlive its parent through another shared pointer, and later walks up parent_
    // would then read a destroyed object.
    for (const auto& child : children_) child->parent_ = nullptr;
}

const std::shared_ptr<View>& ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) view_ = std::make_shared<View>();
        viewDidLoad();
    }
    return view_;
}

// The first view triggers viewDidLoad; a replacement is just stored. Called from inside loadView,
// this would run the hook twice, here and again in view().
void ViewController::setView(std::shared_ptr<View> view) {
    const bool first = !view_;
    view_ = std::move(view);
    if (first && view_) viewDidLoad();
}

void ViewController::loadView() {
    const Rect screen = Application::shared() ? Application::shared()->windows().screen().bounds : Screen{}.bounds;
    installView(makeView<View>(screen));
}

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    updateNavigationItem([&](NavigationItem& item) { item.title = title_; });
}

void ViewController::updateNavigationItem(const std::function<void(NavigationItem&)>& change) {
    if (change) change(navigationItem_);
    if (NavigationController* nav = navigationController()) nav->updateNavigationBar();
}

void ViewController::setTabBarItem(TabBarItem item) {
    tabBarItem_ = std::move(item);
    if (TabBarController* tabs = tabBarController()) tabs->updateTabBar();
}

unsigned ViewController::supportedOrientations() const { return kOrientationMaskAllButUpsideDown; }

// An unloaded view stays unloaded. The child list is read after the hooks, so children whose views
// the hooks add are laid out in the same pass.
void ViewController::layoutView() {
    if (!view_) return;
    viewWillLayoutSubviews();
    layoutChildren();
    viewDidLayoutSubviews();
    for (ViewController* child : appearanceChildren()) child->layoutView();
}

std::vector<ViewController*> ViewController::appearanceChildren() const {
    std::vector<ViewController*> out;
    for (const auto& child : children_)
        if (view_ && child->view_ && child->view_->isDescendantOf(*view_)) out.push_back(child.get());
    return out;
}

// A transition may turn round halfway: begin(false), then begin(true), goes from Disappearing to
// Appearing with no did-disappear between. The first endAppearance then gives Appeared, and a
// second one finds a settled state and returns.
void ViewController::beginAppearance(bool appearing, bool animated) {
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        // Loads before the state changes, so that viewDidLoad precedes viewWillAppear.
        view();
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    for (ViewController* child : appearanceChildren()) child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool animated) {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animated);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    for (ViewController* child : appearanceChildren()) child->endAppearance(animated);
}

// Follows parents but not presenters, so a presented controller without a parent is its own host
// and can present in turn.
ViewController& ViewController::topAncestor() {
    ViewController* top = this;
    while (top->parent_) top = top->parent_;
    return *top;
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion) {
    ViewController& host = topAncestor();
    // A refusal is silent, and the completion is dropped with it.
    if (!controller || controller.get() == &host || host.presented_ || controller->parent_ ||
        !controller->presenting_.expired() || !host.view_)
        return;
    Window* window = host.view_->window();
    if (!window) return;
    const bool covers = controller->presentationStyle_ == ModalPresentationStyle::FullScreen;
    // The screen turns before the controller's view loads, so that it lays out on the turned one.
    if (Application* app = Application::shared(); app && covers) app->turnForPresentation(*controller);
    // Both links are set before view() is read, so a viewDidLoad that it triggers can already find
    // the presenter.
    host.presented_ = controller;
    controller->presenting_ = host.weak_from_this();
    controller->beingPresented_ = true;
    const std::shared_ptr<View>& shown = controller->view();
    shown->setFrame(window->bounds());
    window->addSubview(shown);
    if (covers) host.beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
    controller->layoutView();
    // The view starts below the window (or clear) and moves in.
    const bool dissolve = controller->transitionStyle_ == ModalTransitionStyle::CrossDissolve;
    // Read after layout, as these are the values the animation ends on. In a window 480 high with
    // its origin at 0, the centre rests at y 240 and the slide starts at 720.
    const Point rest = shown->center();
    const double restAlpha = shown->alpha();
    if (animated) {
        if (dissolve) shown->setAlpha(0);
        else shown->setCenter({rest.x, rest.y + window->bounds().size.height});
    }
    // The completion may run after this call returns, so it owns the controller but holds the
    // presenter weakly. The changes capture locals by reference, so they must run before present
    // returns.
    std::weak_ptr<ViewController> weakHost = host.weak_from_this();
    runTransition(
        animated, kTransitionDuration,
        [&] {
            shown->setCenter(rest);
            shown->setAlpha(restAlpha);
        },
        [weakHost, controller, covers, animated, completion = std::move(completion)] {
            controller->beingPresented_ = false;
            controller->endAppearance(animated);
            if (auto presenter = weakHost.lock(); presenter && covers) presenter->endAppearance(animated);
            if (completion) completion();
        });
}

ViewController* ViewController::presentingViewController() const {
    for (const ViewController* v = this; v; v = v->parent_)
        if (auto presenter = v->presenting_.lock()) return presenter.get();
    return nullptr;
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    if (!presented_) {
        // A presented controller, or one inside it, passes the request to the presenter.
        for (ViewController* v = this; v; v = v->parent_)
            if (auto presenter = v->presenting_.lock()) return presenter->dismiss(animated, std::move(completion));
        return;
    }
    // Keeps the controller alive when the completion clears presented_, which may be the last
    // other reference.
    std::shared_ptr<ViewController> shown = presented_;
    // A second request during the dismissal is dropped together with its completion.
    if (shown->beingDismissed_) return;
    // What the presented controller presents in turn goes first, at once.
    if (shown->presented_) shown->dismiss(false);
    shown->beingDismissed_ = true;
    // The screen turns back as the dismissal begins, so that what comes back, and what the
    // dismissal's callers show next, lay out on it; the leaving view keeps its frame.
    if (Application* app = Application::shared()) app->turnBackForDismissal(*shown);
    const bool covers = shown->presentationStyle_ == ModalPresentationStyle::FullScreen;
    shown->beginAppearance(false, animated);
    if (covers) {
        beginAppearance(true, animated);
        layoutView();
    }
    const std::shared_ptr<View>& view = shown->view();
    const double height = view->window() ? view->window()->bounds().size.height : view->bounds().size.height;
    const bool dissolve = shown->transitionStyle_ == ModalTransitionStyle::CrossDissolve;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    runTransition(
        animated, kTransitionDuration,
        [&] {
            if (dissolve) view->setAlpha(0);
            else view->setCenter({view->center().x, view->center().y + height});
        },
        [weakSelf, shown, covers, animated, completion = std::move(completion)] {
            shown->view()->removeFromSuperview();
            shown->beingDismissed_ = false;
            // Present refuses a controller with a live presenter, so this lets it be presented
            // again.
            shown->presenting_.reset();
            // The presenter's presented_ is still set during this viewDidDisappear, so it refuses
            // to present from that hook; by the time the completion below runs, the link is
            // cleared.
            shown->endAppearance(animated);
            if (auto self = weakSelf.lock()) {
                if (self->presented_ == shown) self->presented_.reset();
                if (covers) self->endAppearance(animated);
            }
            if (completion) completion();
        });
}

void ViewController::addChild(std::shared_ptr<ViewController> child) { attachChild(std::move(child)); }

void ViewController::attachChild(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    // Making A a child of its own child B would close the parent links into a loop, and
    // topAncestor would not end.
    for (const ViewController* v = this; v; v = v->parent_)
        if (v == child.get()) return;  // an ancestor cannot become a child
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::detachChild(const ViewController& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    (*it)->parent_ = nullptr;
    // This may destroy the child, so its parent link is cleared first and the reference must not
    // be used afterwards.
    children_.erase(it);
}

void ViewController::removeFromParent() {
    if (!parent_) return;
    // The parent's list may hold the last reference, and detachChild would then destroy this
    // object while its method still runs.
    auto self = shared_from_this();
    parent_->detachChild(*this);
}

// Starts at the parent, so a navigation controller does not find itself, and the nearest one wins.
NavigationController* ViewController::navigationController() const {
    for (ViewController* v = parent_; v; v = v->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(v)) return nav;
    return nullptr;
}

// Passes over a navigation controller on the way, so a screen on a stack inside a tab finds both
// containers.
TabBarController* ViewController::tabBarController() const {
    for (ViewController* v = parent_; v; v = v->parent_)
        if (auto* tabs = dynamic_cast<TabBarController*>(v)) return tabs;
    return nullptr;
}

}  // namespace platform::ui
