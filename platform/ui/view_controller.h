// View controllers: a view loaded on first use, lifecycle hooks (load, will/did appear and
// disappear, layout), supported orientations, modal presentation and dismissal, and child
// controllers. Containers (navigation, tab bar) build on it. Main thread only; controllers live
// in shared pointers.
#pragma once

#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class NavigationController;
class TabBarController;

// Full screen covers the presenter, which disappears; the other styles leave it on screen.
enum class ModalPresentationStyle { FullScreen, OverFullScreen, Custom };
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// What a navigation bar shows for the controller on top.
struct NavigationItem {
    std::string title;
    std::shared_ptr<View> titleView;
    // Custom views of the left and right bar button items; a left view replaces the back button.
    std::shared_ptr<View> leftView;
    std::shared_ptr<View> rightView;
    bool hidesBackButton = false;
};

// What a tab bar shows for the controller of a tab.
struct TabBarItem {
    std::string title;
    std::string imageName;
    std::string selectedImageName;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // "ViewController", "NavigationController", ...: what a tree dump and a class test see.
    virtual std::string_view kind() const { return "ViewController"; }

    // The view: made by loadView, then viewDidLoad, on first read.
    const std::shared_ptr<View>& view();
    const std::shared_ptr<View>& viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    // A controller made around an existing view; viewDidLoad runs at once.
    void setView(std::shared_ptr<View> view);

    const std::string& title() const { return title_; }
    virtual void setTitle(std::string title);
    const NavigationItem& navigationItem() const { return navigationItem_; }
    // Changes the item; the navigation bar showing it follows.
    void updateNavigationItem(const std::function<void(NavigationItem&)>& change);
    const TabBarItem& tabBarItem() const { return tabBarItem_; }
    void setTabBarItem(TabBarItem item);
    // Pushed onto a navigation stack inside a tab, the controller hides the tab bar.
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }

    // Orientation and status-bar policy.
    virtual unsigned supportedOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    // Presented full screen, the controller turns the screen to this orientation while it shows,
    // when the app and the controller allow it; none keeps the screen as it is.
    virtual std::optional<Orientation> preferredOrientationForPresentation() const { return std::nullopt; }
    virtual bool prefersStatusBarHidden() const { return false; }

    // Lifecycle hooks; overrides call the base first. The default view is a plain view.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // A layout pass: will layout, the container's own frames, did layout, then the children.
    void layoutView();
    // On screen (its did-appear ran and its did-disappear has not).
    bool isAppeared() const { return appearance_ == Appearance::Appeared; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // Presentation. The controller's view goes over the presenting one's window, filling it; the
    // presenter is the top ancestor of this controller. Refused when the presenter's view is in no
    // window, when it is already presenting, or when the controller already has a parent or a
    // presenter. The completion runs once the controller has appeared.
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller presents; without one, a presented controller (or one inside
    // it) asks its presenter. Nothing to dismiss: nothing happens and the completion never runs.
    virtual void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented_.get(); }
    // The presenter of this controller or of the presented controller holding it.
    ViewController* presentingViewController() const;

    // Children: their views are the parent's business.
    ViewController* parent() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    virtual void addChild(std::shared_ptr<ViewController> child);
    void removeFromParent();
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

protected:
    // The children whose appearance follows this controller's: by default those whose views lie
    // inside its view.
    virtual std::vector<ViewController*> appearanceChildren() const;
    // A container's frames for its children, run inside layoutView.
    virtual void layoutChildren() {}
    // Appearance transitions: begin runs will-appear (or will-disappear) here and in the
    // appearance children, end runs did-appear (or did-disappear); repeated calls do nothing.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance(bool animated);
    void attachChild(std::shared_ptr<ViewController> child);
    void detachChild(const ViewController& child);
    // For loadView: the view, without the load hooks.
    void installView(std::shared_ptr<View> view) { view_ = std::move(view); }
    // Appearing or appeared.
    bool isOnScreen() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }

    friend class Application;
    friend class NavigationController;
    friend class TabBarController;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    ViewController& topAncestor();

    std::shared_ptr<View> view_;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBar_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
};

// Runs `changes` inside an animation of the shared application when `animated` and one lives,
// else at once; `done` runs when the changes are in place (finished or interrupted).
void runTransition(bool animated, double duration, const std::function<void()>& changes, std::function<void()> done);

// Transition length of presentations and navigation pushes, in seconds.
inline constexpr double kTransitionDuration = 0.3;

}  // namespace platform::ui
