// The application object: delegate calls and notifications in order through launch, background,
// foreground and termination; URL routing to the app's own schemes; windows, root controllers,
// status bar and orientations.
#include "tests/support/app_fixture.h"
#include "tests/support/pump.h"

#include "platform/foundation/app_notifications.h"
#include "platform/ui/view_controller.h"

#include <gtest/gtest.h>

namespace platform::ui::application_test {
namespace {

using Log = std::vector<std::string>;

// Writes one line per delegate call into a log it shares with the fixture's notification
// observers, so a single list shows how calls and notifications interleave.
class RecordingDelegate : public ApplicationDelegate {
public:
    explicit RecordingDelegate(Log& log) : log_(log) {}
    bool didFinishLaunching(Application&, const nlohmann::json& options) override {
        // The options are dumped as compact JSON so they compare as text: launching with url set
        // to x logs `{"url":"x"}` after the method's name.
        log_.push_back("delegate:didFinishLaunching " + options.dump());
        return true;
    }
    void willResignActive(Application&) override { log_.push_back("delegate:willResignActive"); }
    void didEnterBackground(Application&) override { log_.push_back("delegate:didEnterBackground"); }
    void willEnterForeground(Application&) override { log_.push_back("delegate:willEnterForeground"); }
    void didBecomeActive(Application&) override { log_.push_back("delegate:didBecomeActive"); }
    void willTerminate(Application&) override { log_.push_back("delegate:willTerminate"); }
    bool openURL(Application&, std::string_view url, const nlohmann::json&) override {
        log_.push_back("delegate:openURL " + std::string(url));
        // The answer depends only on the address text: one containing "safepay" is accepted and
        // any other is declined, which lets the tests tell a delegate that was reached from one
        // that agreed.
        return url.find("safepay") != std::string_view::npos;
    }

private:
    // A reference, not a copy: run() clears and returns the same list the delegate writes to, and
    // the list has to outlive any call made here.
    Log& log_;
};

// Joins the test base with the app fixture, so each test gets its own application, loop,
// notification center, opener and window, with nothing carried over from another test.
class ApplicationTest : public ::testing::Test, public testing::AppFixture {
protected:
    ApplicationTest() {
        app.setDelegate(std::make_shared<RecordingDelegate>(log));
        // One handler serves all the lifecycle names and tells them apart by the name inside the
        // notification. A name left out of this list would never appear in a log, so a test could
        // not notice it being posted.
        for (const char* name : {kDidFinishLaunchingNotification, kDidBecomeActiveNotification, kWillResignActiveNotification,
                                 kDidEnterBackgroundNotification, kWillEnterForegroundNotification, kWillTerminateNotification,
                                 kDidChangeStatusBarFrameNotification})
            center.addObserver(name, [this](const Notification& n) {
                // A notification whose sender is not this application gets a suffix that no
                // expected log contains, so a wrong sender fails the same comparison as a wrong
                // name or order.
                log.push_back("notification:" + n.name + (n.object == &app ? "" : " (another sender)"));
            });
    }
    // What the step logged, its notifications delivered.
    Log run(const std::function<void()>& step) {
        // Clearing first limits the result to this step; entries from setup or from an earlier
        // step would otherwise be compared as its own.
        log.clear();
        step();
        // Notifications reach the observers as the loop runs, so the loop is drained before the
        // log is read. That is why expected logs list a step's delegate calls first and its
        // notifications after them.
        loop.runUntilIdle();
        return log;
    }
    Log log;
};

// The steps run in sequence on one application, so each row starts in the state the row before
// left. Moving or removing a row changes what the later ones test.
TEST_F(ApplicationTest, LifecycleCallsTheDelegateThenPostsInOrder) {
    struct Step {
        const char* name;
        std::function<void(Application&)> act;
        Log expected;
        ApplicationState after;
    };
    // Rows with an empty log are requests that must do nothing in the current state. Terminating
    // leaves the state at Active, so the last row proves something: without the termination, going
    // to the background from Active would log two calls and change the state.
    const Step steps[] = {
        {"activate before launch", [](Application& a) { a.activate(); }, {}, ApplicationState::Inactive},
        {"launch", [](Application& a) { a.launch({{"url", "x"}}); },
         {"delegate:didFinishLaunching {\"url\":\"x\"}", "delegate:didBecomeActive",
          "notification:ApplicationDidFinishLaunching", "notification:ApplicationDidBecomeActive"},
         ApplicationState::Active},
        {"launch again", [](Application& a) { a.launch(); }, {}, ApplicationState::Active},
        {"foreground while active", [](Application& a) { a.enterForeground(); }, {}, ApplicationState::Active},
        {"background", [](Application& a) { a.enterBackground(); },
         {"delegate:willResignActive", "delegate:didEnterBackground", "notification:ApplicationWillResignActive",
          "notification:ApplicationDidEnterBackground"},
         ApplicationState::Background},
        {"background again", [](Application& a) { a.enterBackground(); }, {}, ApplicationState::Background},
        {"foreground", [](Application& a) { a.enterForeground(); },
         {"delegate:willEnterForeground", "delegate:didBecomeActive", "notification:ApplicationWillEnterForeground",
          "notification:ApplicationDidBecomeActive"},
         ApplicationState::Active},
        {"resign (a system alert)", [](Application& a) { a.resignActive(); },
         {"delegate:willResignActive", "notification:ApplicationWillResignActive"}, ApplicationState::Inactive},
        {"active again", [](Application& a) { a.activate(); },
         {"delegate:didBecomeActive", "notification:ApplicationDidBecomeActive"}, ApplicationState::Active},
        {"terminate", [](Application& a) { a.terminate(); },
         {"delegate:willTerminate", "notification:ApplicationWillTerminate"}, ApplicationState::Active},
        {"nothing after termination", [](Application& a) { a.enterBackground(), a.terminate(); }, {}, ApplicationState::Active},
    };
    for (const Step& s : steps) {
        // The whole log is compared, so an extra or repeated entry fails as surely as a missing
        // one.
        EXPECT_EQ(run([&] { s.act(app); }), s.expected) << s.name;
        EXPECT_EQ(app.state(), s.after) << s.name;
    }
}

TEST_F(ApplicationTest, AddressesOfTheAppsSchemesReachTheDelegate) {
    // Registered in mixed case, while the first address below spells the scheme in lower case:
    // matching ignores case, and the delegate still receives the address exactly as written.
    app.registerScheme("HolvetAliPayScheme1001");
    // Each address is checked three ways: the opener's result, what the delegate was told, and
    // what was passed on to the system.
    struct Case {
        const char* address;
        UrlOpener::Result result;
        Log log;
        std::vector<std::string> launched;
    };
    // Handled goes with a delegate entry and no launch, Opened with a launch and no delegate
    // entry, Refused with neither. The HOL_QUICK address is Handled although this delegate returns
    // false for it, so the opener's result reports the routing and not the delegate's answer.
    const Case cases[] = {
        // The payment app returning through the game's scheme.
        {"holvetalipayscheme1001://safepay/?memo=ok", UrlOpener::Result::Handled,
         {"delegate:openURL holvetalipayscheme1001://safepay/?memo=ok"}, {}},
        {"HolvetAliPayScheme1001://HOL_QUICK?u=a", UrlOpener::Result::Handled,
         {"delegate:openURL HolvetAliPayScheme1001://HOL_QUICK?u=a"}, {}},
        // Server addresses go to the system opener, other apps' schemes only when allowed.
        {"https://box.example/app", UrlOpener::Result::Opened, {}, {"https://box.example/app"}},
        {"weixin://pay", UrlOpener::Result::Refused, {}, {}},
        {"no scheme at all", UrlOpener::Result::Refused, {}, {}},
    };
    for (const Case& c : cases) {
        // run() clears only the log, so the launched addresses have to be emptied here or they
        // would pile up from case to case.
        launched.clear();
        EXPECT_EQ(run([&] { EXPECT_EQ(opener.open(c.address, kWebSchemes), c.result) << c.address; }), c.log) << c.address;
        EXPECT_EQ(launched, c.launched) << c.address;
    }
    // The app's own openURL goes the same way and answers whether anything took the address.
    EXPECT_TRUE(app.openURL("https://box.example/"));
    EXPECT_FALSE(app.openURL("weixin://pay"));
    EXPECT_TRUE(app.canOpenURL("holvetalipayscheme1001://safepay"));
    EXPECT_FALSE(app.canOpenURL("file:///etc/passwd"));
    // What the system hands the app directly: the delegate's answer.
    EXPECT_TRUE(app.handleOpenURL("holvetalipayscheme1001://safepay/?x"));
    // Here the delegate's own answer comes back: the scheme matches, but without "safepay" in the
    // address the result is false.
    EXPECT_FALSE(app.handleOpenURL("holvetalipayscheme1001://other"));

    // The opener outlives an application: its scheme's addresses then reach nothing.
    {
        // A second application on the same loop, center and opener becomes the shared one while it
        // lives; the end of this block destroys it and the first takes the place back.
        Application second{loop, center, opener};
        // It records into the same log, so a call that still reached this delegate after its
        // application is gone would show up in the final check.
        second.setDelegate(std::make_shared<RecordingDelegate>(log));
        second.registerScheme("gone");
        EXPECT_EQ(Application::shared(), &second);
    }
    EXPECT_EQ(Application::shared(), &app) << "the earlier one is the process's again";
    EXPECT_TRUE(run([&] { opener.open("gone://x", kWebSchemes); }).empty());
}

TEST_F(ApplicationTest, WindowsKeyWindowAndStatusBar) {
    EXPECT_EQ(Application::shared(), &app);
    EXPECT_EQ(app.keyWindow(), window.get());
    auto login = makeView<Window>(app.windows().screen().bounds);
    app.show(login);  // visible, never key
    EXPECT_EQ(app.keyWindow(), window.get());
    // Fatal on purpose: the next line reads the first element, which an empty list does not have.
    ASSERT_EQ(app.allWindows().size(), 2u);
    EXPECT_EQ(app.allWindows().front(), window) << "back to front";
    app.hide(*login);
    EXPECT_TRUE(login->hidden());

    // The orientation is the screen's; turning it posts the status-bar frame change.
    EXPECT_EQ(app.statusBarOrientation(), Orientation::LandscapeRight);
    // Starts from a copy of the current screen, so only the bounds and the orientation differ when
    // it is set.
    Screen portrait = app.windows().screen();
    portrait.bounds = {0, 0, 375, 667};
    portrait.orientation = Orientation::Portrait;
    EXPECT_EQ(run([&] { app.setScreen(portrait); }), (Log{"notification:ApplicationDidChangeStatusBarFrame"}));
    EXPECT_EQ(app.statusBarOrientation(), Orientation::Portrait);
    EXPECT_TRUE(run([&] { app.setScreen(portrait); }).empty()) << "no change, no notification";
    EXPECT_FALSE(app.statusBarHidden());
    app.setStatusBarHidden(true);
    EXPECT_TRUE(app.statusBarHidden());
}

// The result is the overlap of the app's declared mask and the mask of the controller on top, so
// either side can narrow it and neither can widen it.
TEST_F(ApplicationTest, SupportedOrientationsAreTheDeclaredOnesWithinTheTopController) {
    class PortraitOnly : public ViewController {
        unsigned supportedOrientations() const override { return kOrientationMaskPortrait; }
    };
    EXPECT_EQ(app.supportedOrientations(*window), kOrientationMaskAllButUpsideDown) << "no controller: the declared mask";
    auto root = std::make_shared<ViewController>();
    app.setRootViewController(*window, root);
    app.setDeclaredOrientations(kOrientationMaskLandscape | kOrientationMaskPortrait);
    EXPECT_EQ(app.supportedOrientations(*window), kOrientationMaskLandscape | kOrientationMaskPortrait);
    // Landscape and portrait are declared and the presented controller allows portrait alone, so
    // only portrait remains, even though the root beneath it would allow more.
    root->present(std::make_shared<PortraitOnly>(), false);
    EXPECT_EQ(app.supportedOrientations(*window), kOrientationMaskPortrait) << "a full-screen presentation decides";
    EXPECT_EQ(orientationMaskOf(Orientation::LandscapeLeft), kOrientationMaskLandscapeLeft);
}

// A full-screen presentation of a controller that prefers another orientation turns the screen,
// its window and what the window shows before the controller's view loads, and its dismissal turns
// them back as it begins; nothing turns when the app, the controller or the style rule it out.
TEST_F(ApplicationTest, AFullScreenPresentationTurnsTheScreenToItsPreferredOrientationUntilDismissed) {
    class Preferring : public ViewController {
    public:
        Preferring(std::optional<Orientation> preferred, unsigned supported)
            : preferred_(preferred), supported_(supported) {}
        std::optional<Orientation> preferredOrientationForPresentation() const override { return preferred_; }
        unsigned supportedOrientations() const override { return supported_; }
        // Taken at load time, because the frame seen after presenting could not show whether the
        // screen turned before or after the view loaded.
        void viewDidLoad() override { loadedIn = view()->bounds(); }
        Rect loadedIn;

    private:
        std::optional<Orientation> preferred_;
        unsigned supported_;
    };
    const Rect wide{0, 0, 667, 375};
    const Rect tall{0, 0, 375, 667};
    // The first row turns the screen, and each other row changes exactly one of its values.
    // Together they show that a turn needs a preference, a declared mask and a controller mask
    // that both contain it, and the full-screen style.
    const struct {
        const char* name;
        std::optional<Orientation> preferred;
        unsigned declared, supported;
        ModalPresentationStyle style;
        bool turns;
    } cases[] = {
        {"portrait preferred", Orientation::Portrait, kOrientationMaskAllButUpsideDown, kOrientationMaskAllButUpsideDown,
         ModalPresentationStyle::FullScreen, true},
        {"no preference", std::nullopt, kOrientationMaskAllButUpsideDown, kOrientationMaskAllButUpsideDown,
         ModalPresentationStyle::FullScreen, false},
        {"the app declares landscape only", Orientation::Portrait, kOrientationMaskLandscape,
         kOrientationMaskAllButUpsideDown, ModalPresentationStyle::FullScreen, false},
        {"the controller supports landscape only", Orientation::Portrait, kOrientationMaskAllButUpsideDown,
         kOrientationMaskLandscape, ModalPresentationStyle::FullScreen, false},
        {"over the presenter, not full screen", Orientation::Portrait, kOrientationMaskAllButUpsideDown,
         kOrientationMaskAllButUpsideDown, ModalPresentationStyle::OverFullScreen, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held landscape, a notched screen: its strips are at the sides.
        app.setScreen({wide, 2, Orientation::LandscapeRight, {0, 44, 21, 34}});
        // Puts the window back to landscape explicitly, so each row starts from the same geometry
        // whatever the previous one did.
        window->setFrame(wide);
        app.setDeclaredOrientations(c.declared);
        auto root = std::make_shared<ViewController>();
        app.setRootViewController(*window, root);
        auto shown = std::make_shared<Preferring>(c.preferred, c.supported);
        shown->setModalPresentationStyle(c.style);
        // Delivers anything the setup posted, such as the status-bar change from setting the
        // screen; left queued, it would arrive inside the next run() and count as the
        // presentation's.
        loop.runUntilIdle();

        const Log presenting = run([&] { root->present(shown, false); });
        // A copy, so these checks keep describing the presented state.
        const Screen during = app.windows().screen();
        if (c.turns) {
            EXPECT_EQ(presenting, (Log{"notification:ApplicationDidChangeStatusBarFrame"}));
            EXPECT_EQ(during.orientation, Orientation::Portrait);
            EXPECT_EQ(during.bounds, tall);
            // A quarter turn moves each inset one side along: {0, 44, 21, 34} becomes {44, 21, 34,
            // 0}, so the 44 strip changes its side but stays on the same physical edge.
            EXPECT_EQ(during.safeInsets, (Insets{44, 21, 34, 0})) << "the strips go round with the screen";
            EXPECT_EQ(shown->loadedIn, tall) << "the view loads on the turned screen";
            EXPECT_EQ(window->frame(), tall);
            EXPECT_EQ(root->view()->frame(), tall) << "the presenter under it fills the turned window";
        } else {
            EXPECT_TRUE(presenting.empty());
            EXPECT_EQ(during.bounds, wide);
            EXPECT_EQ(shown->loadedIn, wide);
        }
        EXPECT_EQ(shown->view()->frame(), window->bounds());

        // The screen turns back as the dismissal begins; the view slides away as it was.
        const Rect leaving = shown->view()->frame();
        // The log is cleared by hand instead of through run(), which would drain the loop before
        // the checks just below could see the state right after the dismissal starts.
        log.clear();
        root->dismiss(true);
        EXPECT_EQ(app.windows().screen().bounds, wide);
        // Only the size is compared, since the position changes as the view slides. In the turning
        // case it stays 375 by 667 while the screen is already 667 by 375.
        EXPECT_EQ(shown->view()->frame().size, leaving.size);
        // Each round moves the clock on by a sixtieth of a second and drains the loop, so the
        // animated dismissal advances frame by frame until the presenter lets go of the
        // controller.
        ASSERT_TRUE(larch::testing::pumpUntil([&] { loop.advance(1.0 / 60); loop.runUntilIdle(); },
                                              [&] { return root->presentedViewController() == nullptr; }));
        loop.runUntilIdle();
        EXPECT_EQ(app.windows().screen().orientation, Orientation::LandscapeRight);
        EXPECT_EQ(app.windows().screen().safeInsets, (Insets{0, 44, 21, 34}));
        EXPECT_EQ(window->frame(), wide);
        EXPECT_EQ(root->view()->frame(), wide);
        // Covers the whole dismissal, start to finish: turning back posts exactly one frame
        // change, and a row that never turned posts none.
        EXPECT_EQ(log, c.turns ? Log{"notification:ApplicationDidChangeStatusBarFrame"} : Log{});
        // Takes the root controller off the window so the next row changes the screen and the
        // declared mask with no controller left from this one.
        app.setRootViewController(*window, nullptr);
    }
}

}  // namespace
}  // namespace platform::ui::application_test
