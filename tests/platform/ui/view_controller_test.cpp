// Controllers: the order of lifecycle hooks for a root controller, present and dismiss, push and
// pop, tab switches; where presented and pushed views go; the navigation and tab bars.
#include "tests/support/app_fixture.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pixel_image.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/tree_dump.h"
#include "tests/support/ui_test_kit.h"

#include <gtest/gtest.h>

namespace platform::ui::controller_test {
namespace {

using Log = std::vector<std::string>;

// Records its hooks as "name:hook".
class Page : public ViewController {
public:
    Page(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + ":load"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ":willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ":didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ":willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ":didDisappear"); }
    // Each layout pass adds an entry, so the exact logs compared below also fail when a view is
    // laid out once too often.
    void viewDidLayoutSubviews() override { log_.push_back(name_ + ":layout"); }

private:
    std::string name_;
    // Pages write into one log that belongs to the fixture, which is what makes the order between
    // different controllers visible.
    Log& log_;
};

// A tab bar that drops dismissals addressed to itself unless told otherwise.
class StubbornTabs : public TabBarController {
public:
    bool allowDismiss = false;
    // While it presents something, a dismissal concerns that controller and goes through to the
    // base class. Otherwise it is swallowed together with its completion, which then never runs.
    void dismiss(bool animated, std::function<void()> completion) override {
        if (presentedViewController() || allowDismiss) TabBarController::dismiss(animated, std::move(completion));
    }
};

// The application, its window and the loop come from AppFixture. The tests move the loop's time on
// by hand, so they can look at a transition before and after it ends.
class ControllerTest : public ::testing::Test, public testing::AppFixture {
protected:
    std::shared_ptr<Page> page(const std::string& name) { return std::make_shared<Page>(name, log); }
    // Hands over the log and leaves it empty, so each check sees just the hooks since the last
    // call. A call whose result is ignored throws away hooks that the next check is not about.
    Log take() { return std::exchange(log, {}); }
    std::shared_ptr<Page> root = page("root");
    Log log;
};

TEST_F(ControllerTest, RootControllerLoadsLaysOutAndAppearsWithItsWindow) {
    // A window of its own is used because the test needs one that has not been shown yet.
    auto other = makeView<Window>(app.windows().screen().bounds);
    app.setRootViewController(*other, root);
    // Setting the root loads its view and sizes it to the window, but the appearance hooks wait
    // until the window is shown.
    EXPECT_EQ(take(), (Log{"root:load"})) << "a window not yet shown";
    EXPECT_EQ(root->view()->frame(), other->bounds());
    app.makeKeyAndVisible(other);
    // Layout falls between the two appearance hooks, so didAppear can rely on final frames.
    EXPECT_EQ(take(), (Log{"root:willAppear", "root:layout", "root:didAppear"}));
    EXPECT_TRUE(root->isAppeared());
    app.hide(*other);
    // Hiding the window counts as disappearing even though the controller stays its root.
    EXPECT_EQ(take(), (Log{"root:willDisappear", "root:didDisappear"}));
    app.makeKeyAndVisible(other);
    take();
    // A new root replaces the old, whose view leaves.
    auto next = page("next");
    app.setRootViewController(*other, next);
    // The old root has gone completely before the new one even loads, unlike a presentation, where
    // the hooks of the two interleave.
    EXPECT_EQ(take(), (Log{"root:willDisappear", "root:didDisappear", "next:load", "next:willAppear", "next:layout",
                           "next:didAppear"}));
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(app.rootViewController(*other), next);
}

TEST_F(ControllerTest, PresentAndDismissInOrderAnimatedOrNot) {
    app.setRootViewController(*window, root);
    // The same root presents in both rounds, so the second also shows that the first left nothing
    // behind. The hooks must come in the same order with and without animation.
    for (const bool animated : {false, true}) {
        take();
        auto modal = page("modal");
        int presented = 0, dismissed = 0;
        root->present(modal, animated, [&] { ++presented; });
        if (animated) {
            EXPECT_EQ(presented, 0) << "the view is still moving in";
            // The view's own center is already the final one, and the animator knows where it is
            // seen now. A larger y lies lower on the screen, so the view comes up from below.
            EXPECT_GT(app.animator().presented(*modal->view())->center.y, modal->view()->center().y);
            // Time passes only when the test says so. Running the loop until idle then lets work
            // queued by the end of the transition finish, the completion included.
            loop.advance(kTransitionDuration);
            loop.runUntilIdle();
        }
        EXPECT_EQ(presented, 1);
        // The presenter is told first that it will disappear and last that it did, so the modal
        // has fully appeared before the presenter counts as gone.
        EXPECT_EQ(take(), (Log{"modal:load", "root:willDisappear", "modal:willAppear", "modal:layout", "modal:didAppear",
                               "root:didDisappear"}))
            << animated;
        // Over the presenter's view, in its window, filling it.
        EXPECT_EQ(window->subviews().back(), modal->view());
        EXPECT_EQ(modal->view()->frame(), window->bounds());
        EXPECT_EQ(root->presentedViewController(), modal.get());
        EXPECT_EQ(modal->presentingViewController(), root.get());

        modal->dismiss(animated, [&] { ++dismissed; });  // asked of the presented one: its presenter dismisses
        if (animated) {
            EXPECT_EQ(dismissed, 0);
            loop.advance(kTransitionDuration);
            loop.runUntilIdle();
        }
        EXPECT_EQ(dismissed, 1);
        // The mirror image of presenting: the modal is told first, and the presenter appears only
        // after the modal has disappeared.
        EXPECT_EQ(take(), (Log{"modal:willDisappear", "root:willAppear", "root:layout", "modal:didDisappear",
                               "root:didAppear"}))
            << animated;
        EXPECT_EQ(modal->view()->superview(), nullptr);
        // The links are cleared on both sides. Were the presenter's left in place, its next
        // presentation would be refused as a second one.
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(modal->presentingViewController(), nullptr);
    }
}

// A refused call does nothing at all, and its completion does not run either. The counter
// therefore stays at 1, from the one presentation that took place.
TEST_F(ControllerTest, PresentationsThatCannotHappenAreRefused) {
    app.setRootViewController(*window, root);
    auto first = page("first"), second = page("second");
    int completions = 0;
    root->present(first, false, [&] { ++completions; });
    root->present(second, false, [&] { ++completions; });  // already presenting
    EXPECT_EQ(root->presentedViewController(), first.get());
    auto offscreen = page("offscreen");
    offscreen->present(second, false, [&] { ++completions; });  // its view is in no window
    EXPECT_EQ(offscreen->presentedViewController(), nullptr);
    EXPECT_EQ(completions, 1);
    // A presented controller presents in turn; dismissing the first takes both away.
    first->present(second, false);
    // The same controller was refused when the root asked for it a second time. It is accepted
    // here because the first page presents nothing yet.
    EXPECT_EQ(first->presentedViewController(), second.get());
    root->dismiss(false);
    EXPECT_EQ(second->view()->superview(), nullptr);
    EXPECT_EQ(first->view()->superview(), nullptr);
    // Nothing left to dismiss: nothing happens, the completion never runs.
    root->dismiss(false, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

TEST_F(ControllerTest, CustomPresentationsLeaveThePresenterOnScreen) {
    app.setRootViewController(*window, root);
    auto coupons = page("coupons");
    // With this style the presenter stays visible below, so it gets no disappearance hooks and the
    // log holds only those of the presented page.
    coupons->setModalPresentationStyle(ModalPresentationStyle::Custom);
    coupons->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    take();
    root->present(coupons, true);
    // The animator gives the opacity seen on screen, which starts at zero for a dissolve.
    EXPECT_NEAR(app.animator().presented(*coupons->view())->alpha, 0, 1e-9) << "dissolves in";
    loop.advance(kTransitionDuration);
    EXPECT_EQ(take(), (Log{"coupons:load", "coupons:willAppear", "coupons:layout", "coupons:didAppear"}));
    EXPECT_TRUE(root->isAppeared());
}

TEST_F(ControllerTest, NavigationPushPopAndTheBar) {
    auto login = page("login");
    login->setTitle("登录");
    auto nav = std::make_shared<NavigationController>(login);
    app.setRootViewController(*window, nav);
    // Only pages write to the log, so the navigation controller's own hooks do not show. The page
    // inside appears along with it.
    EXPECT_EQ(take(), (Log{"login:load", "login:willAppear", "login:layout", "login:didAppear"}));
    EXPECT_EQ(nav->navigationBar().title, "登录");
    // The first page has nothing to go back to, so the button is shown only from the second page
    // on.
    EXPECT_FALSE(nav->navigationBar().backButtonShown);
    EXPECT_EQ(login->navigationController(), nav.get());

    auto pay = page("pay");
    pay->setTitle("充值");
    nav->pushViewController(pay, true);
    // Before any time passes only the first half of the hooks has run, and both did hooks wait for
    // the end of the movement.
    EXPECT_EQ(take(), (Log{"pay:load", "login:willDisappear", "pay:willAppear", "pay:layout"})) << "moving in";
    loop.advance(kTransitionDuration);
    EXPECT_EQ(take(), (Log{"login:didDisappear", "pay:didAppear"}));
    EXPECT_EQ(nav->topViewController(), pay.get());
    EXPECT_EQ(login->view()->superview(), nullptr) << "the covered view leaves";
    const nlohmann::json bar = dumpTree(nav->navigationBar());
    EXPECT_EQ(bar["title"], "充值");
    EXPECT_EQ(bar["backButton"], true);
    // The bar is above the pushed view.
    EXPECT_EQ(nav->view()->subviews().back().get(), &nav->navigationBar());

    // A tap on the back button pops, animated.
    View* back = nav->navigationBar().viewWithAccessibilityId("navigation.back");
    ASSERT_NE(back, nullptr);
    // Converting to no view gives window coordinates, which is what the tap takes. Five points in
    // from the corner land inside the button.
    const Rect area = back->convertRect(back->bounds(), nullptr);
    EXPECT_TRUE(app.windows().tap({area.minX() + 5, area.minY() + 5}));
    EXPECT_EQ(take(), (Log{"pay:willDisappear", "login:willAppear", "login:layout"}));
    // The stack changes as soon as the pop starts, while the page keeps its link to the controller
    // until the movement ends. Code that runs in between must not take one for the other.
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "out of the stack at once";
    EXPECT_EQ(pay->navigationController(), nav.get()) << "until it has gone";
    loop.advance(kTransitionDuration);
    EXPECT_EQ(take(), (Log{"pay:didDisappear", "login:didAppear"}));
    EXPECT_EQ(pay->navigationController(), nullptr);
    EXPECT_EQ(nav->navigationBar().title, "登录");
    // Popping the last page returns null and leaves the stack as it is.
    EXPECT_EQ(nav->popViewController(false), nullptr) << "the root stays";

    // Pop to root: only the top and the root take part.
    auto a = page("a"), b = page("b");
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    take();
    // The popped pages come back with the top one first. The page between them was already
    // covered, so it gets no hooks.
    const auto popped = nav->popToRootViewController(false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], b);
    EXPECT_EQ(take(), (Log{"b:willDisappear", "login:willAppear", "login:layout", "b:didDisappear", "login:didAppear"}));

    // A push while another moves finishes the first at once.
    nav->pushViewController(a, true);
    nav->pushViewController(b, true);
    // The first push runs to its end, both did hooks included, before the second begins, so two
    // transitions never overlap here. There is no load entry because both pages loaded their views
    // earlier, and a view loads once.
    EXPECT_EQ(take(), (Log{"login:willDisappear", "a:willAppear", "a:layout", "login:didDisappear", "a:didAppear",
                           "a:willDisappear", "b:willAppear", "b:layout"}));
    loop.advance(kTransitionDuration);
    EXPECT_EQ(take(), (Log{"a:didDisappear", "b:didAppear"}));

    nav->setNavigationBarHidden(true);
    EXPECT_TRUE(nav->navigationBar().hidden());
    nav->pushViewController(a, false);  // already in the stack
    // The login page, a and b make three. Pushing a page already among them is ignored and does
    // not add it twice.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(ControllerTest, NavigationBarTitleAttributesTintAndShadowImage) {
    platform::ui::testing::UiKit kit("ui-navigation-bar");
    ASSERT_TRUE(kit.fonts);
    auto home = page("home");
    home->setTitle("首页");
    auto nav = std::make_shared<NavigationController>(home);
    app.setRootViewController(*window, nav);
    NavigationBar& bar = nav->navigationBar();
    // Takes the first label among the bar's children as the title. It is looked up anew at each
    // use, so the test does not hold on to a label from before a push.
    const auto titleLabel = [&bar]() -> Label* {
        for (const auto& child : bar.subviews())
            if (auto* label = dynamic_cast<Label*>(child.get())) return label;
        return nullptr;
    };
    // Applied to what the bar shows now and to what it shows after a push.
    const TextStyle attributes{.fontSize = 20, .bold = true, .color = Color::hex(0xFF0000), .alignment = TextAlignment::Center};
    bar.setTitleTextAttributes(attributes);
    ASSERT_NE(titleLabel(), nullptr);
    EXPECT_EQ(titleLabel()->style().color, Color::hex(0xFF0000));
    bar.setTintColor(Color::white());
    bar.setBarTintColor(Color::hex(0x202020));
    // The attributes and colors were set before this push, so the checks after it show that they
    // carry over to what the bar shows for the next page.
    nav->pushViewController(page("next"), false);
    EXPECT_EQ(titleLabel()->style().fontSize, 20);
    auto* back = dynamic_cast<Button*>(bar.viewWithAccessibilityId("navigation.back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentTitleColor(), Color::white());
    bar.setTintColor(Color::hex(0x00FF00));
    // The button was found before the tint changed, so the bar has to recolor the button it
    // already shows and not wait for the next push.
    EXPECT_EQ(back->currentTitleColor(), Color::hex(0x00FF00));

    // The shadow image lies under the bar's bottom edge, across its width.
    bar.setShadowImage(imageFromPixels(RgbaPixels{1, 1, {0xF0, 0xF0, 0xF0, 255}}));
    // At a scale of 1 a point is a pixel, so the bar's height serves directly as a row number
    // below.
    const RgbaPixels drawn = kit.renderer.render(*nav->view(), 1);
    const auto at = [&drawn](int x, int y) {
        // Rows follow one another with four bytes to a pixel. On a page 320 wide, x = 3 and y = 64
        // would give (64 * 320 + 3) * 4 = 81932.
        const uint8_t* p = &drawn.pixels[(static_cast<size_t>(y) * static_cast<size_t>(drawn.width) + static_cast<size_t>(x)) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const int barBottom = static_cast<int>(NavigationController::kBarHeight);
    // Rows count from zero, so the row numbered by the bar's height is the first one below it.
    // Looking near both edges shows that a single pixel is stretched over the whole width.
    EXPECT_EQ(at(3, barBottom), (std::array<int, 4>{0xF0, 0xF0, 0xF0, 255}));
    EXPECT_EQ(at(drawn.width - 3, barBottom), (std::array<int, 4>{0xF0, 0xF0, 0xF0, 255}));
    // The last row of the bar keeps the bar's color and the second row below it is no longer the
    // image's, so the image is exactly one row high and covers nothing of the bar.
    EXPECT_EQ(at(3, barBottom - 1), (std::array<int, 4>{0x20, 0x20, 0x20, 255}));
    EXPECT_NE(at(3, barBottom + 1), (std::array<int, 4>{0xF0, 0xF0, 0xF0, 255}));

    const auto dump = dumpTree(bar);
    // Dumped colors always carry the opacity as a fourth pair of digits, so opaque red ends in FF.
    EXPECT_EQ(dump["titleTextAttributes"]["textColor"], "#FF0000FF");
    EXPECT_EQ(dump["tintColor"], "#00FF00FF");
    EXPECT_EQ(dump["shadowImage"], "1x1");
    EXPECT_EQ(dump["background"], "#202020FF");
}

TEST_F(ControllerTest, NavigationItemsCustomViews) {
    auto home = page("home");
    auto nav = std::make_shared<NavigationController>(home);
    app.setRootViewController(*window, nav);
    auto titleView = makeView<View>({0, 0, 120, 30});
    titleView->setTag(10001);
    auto left = makeView<View>({15, 0, 70, 30});
    // The page is already on screen when its item changes, so the bar has to take up the new views
    // at once and not at the next push.
    home->updateNavigationItem([&](NavigationItem& item) {
        item.titleView = titleView;
        item.leftView = left;
    });
    EXPECT_EQ(nav->navigationBar().viewWithTag(10001), titleView.get());
    // The title view was made at x = 0, so its position comes from the bar, which centers it.
    EXPECT_EQ(titleView->center().x, nav->navigationBar().bounds().size.width / 2);
    EXPECT_EQ(left->superview(), &nav->navigationBar());
    // A page removes the title view from the bar itself.
    nav->navigationBar().viewWithTag(10001)->removeFromSuperview();
    // The bar must not put the view back just because the navigation item still names it.
    EXPECT_EQ(nav->navigationBar().viewWithTag(10001), nullptr);
}

// Held landscape on a screen with a cutout, the bar's items and its back button stand inside the
// safe area, clear of the side strips; the bar's backdrop still spans the screen.
TEST_F(ControllerTest, NavigationItemsKeepOutOfTheSideStrips) {
    // The insets run top, left, bottom, right, so 44 points are taken at each side. That leaves 44
    // to 768 of the 812 for the items.
    const Screen screen{{0, 0, 812, 375}, 3, Orientation::LandscapeRight, {0, 44, 21, 44}};
    app.windows().setScreen(screen);
    // The window is resized by hand, as the test needs it to fill the new screen before the bar is
    // laid out.
    window->setFrame(screen.bounds);
    auto home = page("home");
    auto nav = std::make_shared<NavigationController>(home);
    app.setRootViewController(*window, nav);
    auto left = makeView<View>({0, 0, 70, 30});
    auto right = makeView<View>({0, 0, 80, 25});
    home->updateNavigationItem([&](NavigationItem& item) {
        item.leftView = left;
        item.rightView = right;
    });
    // The back button exists only above a second page, so it is checked here. The first page's own
    // items are checked after going back.
    nav->pushViewController(page("next"), false);
    window->layoutIfNeeded();
    const auto onScreen = [&](const View& v) { return v.convertRect(v.bounds(), nullptr); };
    const View* back = nav->navigationBar().viewWithAccessibilityId("navigation.back");
    ASSERT_NE(back, nullptr);
    EXPECT_GE(onScreen(*back).minX(), 44);
    nav->popViewController(false);
    window->layoutIfNeeded();
    EXPECT_GE(onScreen(*left).minX(), 44);
    EXPECT_LE(onScreen(*right).maxX(), 812 - 44);
    EXPECT_EQ(onScreen(nav->navigationBar()).size.width, 812);
}

// Below a notch the bar keeps its 44 points under the window's top safe inset, its title and items
// with it; below the status bar's 20 points, and without a top inset, it is 64 high.
TEST_F(ControllerTest, TheNavigationBarStandsBelowANotch) {
    // The height is the top inset plus 44: 44 + 44 = 88 below the notch and 20 + 44 = 64 below the
    // status bar. In landscape the inset is 0, yet the bar does not shrink to 44 but stays at 64.
    struct Case {
        Screen screen;
        double height;
    } cases[] = {
        {{{0, 0, 375, 812}, 3, Orientation::Portrait, {44, 0, 34, 0}}, 88},
        {{{0, 0, 375, 667}, 2, Orientation::Portrait, {20, 0, 0, 0}}, 64},
        {{{0, 0, 812, 375}, 3, Orientation::LandscapeRight, {0, 44, 21, 44}}, 64},
    };
    for (const Case& c : cases) {
        app.windows().setScreen(c.screen);
        window->setFrame(c.screen.bounds);
        auto home = page("home");
        home->setTitle("消息中心");
        auto left = makeView<View>({0, 0, 30, 30});
        home->updateNavigationItem([&](NavigationItem& item) { item.leftView = left; });
        auto nav = std::make_shared<NavigationController>(home);
        app.setRootViewController(*window, nav);
        window->layoutIfNeeded();
        const auto onScreen = [&](const View& v) { return v.convertRect(v.bounds(), nullptr); };
        EXPECT_EQ(nav->barHeight(), c.height);
        // The bar itself starts at the very top, so its backdrop fills the strip behind the notch
        // or status bar. Only its contents are kept below that strip.
        EXPECT_EQ(onScreen(nav->navigationBar()), (Rect{0, 0, c.screen.bounds.size.width, c.height}));
        for (const auto& item : nav->navigationBar().subviews()) {
            // The contents may use just the lowest part of the bar: with a height of 88, that is
            // from 44 to 88.
            EXPECT_GE(onScreen(*item).minY(), c.height - NavigationController::kBarContentHeight) << item->kind();
            EXPECT_LE(onScreen(*item).maxY(), c.height) << item->kind();
        }
        // The window serves all the cases, so the controller is taken off before the screen
        // changes for the next one.
        app.setRootViewController(*window, nullptr);
    }
}

TEST_F(ControllerTest, TabsSwitchWithAppearanceAndHideTheBarUnderPushedPages) {
    ImageLibrary images{"/nonexistent"};
    auto tabs = std::make_shared<StubbornTabs>();
    auto mine = page("mine"), welfare = page("welfare");
    mine->setTabBarItem({"我的", "hv_tabbar_one0", "hv_tabbar_one1"});
    welfare->setTabBarItem({"福利", "hv_tabbar_two0", "hv_tabbar_two1"});
    auto mineNav = std::make_shared<NavigationController>(mine);
    tabs->addChild(mineNav);
    tabs->addChild(std::make_shared<NavigationController>(welfare));
    // The tab bar shows the items of its direct children, which are the navigation controllers, so
    // the pages' items have to be copied up to them.
    mineNav->setTabBarItem(mine->tabBarItem());
    tabs->viewControllers()[1]->setTabBarItem(welfare->tabBarItem());
    // Full screen covers the presenter, so the root gets its disappearance hooks in the log below.
    tabs->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    app.setRootViewController(*window, root);
    root->present(tabs, false);
    // Only the selected tab's page loads. The other stays unloaded until its tab is chosen, so its
    // name must not occur here.
    EXPECT_EQ(take(), (Log{"root:load", "root:willAppear", "root:layout", "root:didAppear", "mine:load", "root:willDisappear",
                           "mine:willAppear", "mine:layout", "mine:didAppear", "root:didDisappear"}));
    const nlohmann::json bar = dumpTree(tabs->tabBar());
    EXPECT_EQ(bar["items"], (nlohmann::json{"我的", "福利"}));
    EXPECT_EQ(bar["selectedIndex"], 0);
    EXPECT_EQ(tabs->tabBar().frame().maxY(), window->bounds().size.height);

    // A tap on the second item switches.
    View* item = tabs->tabBar().viewWithAccessibilityId("tab.1");
    ASSERT_NE(item, nullptr);
    const Rect area = item->convertRect(item->bounds(), nullptr);
    EXPECT_TRUE(app.windows().tap({area.minX() + area.size.width / 2, area.minY() + 10}));
    // The new page loads after the old one was told to leave, and as with pushed pages, the old
    // one is gone before the new one has appeared.
    EXPECT_EQ(take(), (Log{"mine:willDisappear", "welfare:load", "welfare:willAppear", "welfare:layout", "mine:didDisappear",
                           "welfare:didAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    // An index past the last tab is ignored and not clamped, so the selection stays where it was.
    tabs->setSelectedIndex(7);  // no such tab
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    tabs->setSelectedIndex(0);
    take();

    // A pushed page that hides the bar hides it until it is popped.
    auto detail = page("detail");
    detail->setHidesBottomBarWhenPushed(true);
    mineNav->pushViewController(detail, false);
    EXPECT_TRUE(tabs->tabBar().hidden());
    // Hiding the bar is not enough: the navigation controller and the page have to grow into the
    // space it leaves, or an empty band would remain.
    EXPECT_EQ(mineNav->view()->frame().size.height, window->bounds().size.height);
    EXPECT_EQ(detail->view()->frame().size.height, window->bounds().size.height) << "no band where the bar was";
    mineNav->popViewController(false);
    EXPECT_FALSE(tabs->tabBar().hidden());
    // The page lies inside nested views, so its frame is turned into window coordinates before it
    // is held against the bar's.
    const Rect back = mine->view()->convertRect(mine->view()->bounds(), nullptr);
    EXPECT_EQ(back.maxY(), tabs->tabBar().frame().minY()) << "the page comes back above the bar";
    take();

    // A dismissal addressed to the tab bar is dropped; one asked by a page inside it reaches the
    // presenter and closes the whole presentation.
    int closed = 0;
    // Nothing is presented over the tab bar, so its override swallows this call, and the counter
    // is not raised.
    tabs->dismiss(false, [&] { ++closed; });
    EXPECT_EQ(root->presentedViewController(), tabs.get());
    // Asked from inside, the dismissal has to get to the presenter without passing through the tab
    // bar's override, which would drop it. The counter ends at 1 because only this completion
    // runs.
    mine->navigationController()->dismiss(false, [&] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The visible page inside the tabs gets the hooks, although the dismissal was for the
    // presentation as a whole.
    EXPECT_EQ(take(), (Log{"mine:willDisappear", "root:willAppear", "root:layout", "mine:didDisappear", "root:didAppear"}));
}

}  // namespace
}  // namespace platform::ui::controller_test
