// The application's state changes, URL routing, windows and their root controllers.
#include "platform/ui/application.h"

#include "platform/foundation/app_notifications.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

#include <algorithm>

namespace platform::ui {
namespace {

// The one application of the process, as the platform offers it to every part of the app.
Application*& current() {
    // A function-local static is built on first use. Returning it by reference lets the
    // constructor and destructor write the same slot that shared() reads.
    static Application* application = nullptr;
    return application;
}

}  // namespace

// previous_ takes the old value of the slot before the body overwrites it, so applications nest.
// With A alive, making B turns shared() into B, and destroying B brings A back.
Application::Application(RunLoop& loop, NotificationCenter& notifications, UrlOpener& opener, Screen screen)
    : loop_(loop), notifications_(notifications), opener_(opener), windows_(screen), animator_(loop, windows_),
      previous_(current()) {
    windows_.setPresentation(&animator_);
    current() = this;
}

Application::~Application() {
    // Members are destroyed in reverse order of declaration, so animator_ goes before windows_.
    // Clearing the pointer here keeps the stack from holding a dead animator during its own
    // destruction.
    windows_.setPresentation(nullptr);
    if (current() == this) current() = previous_;
}

Application* Application::shared() { return current(); }

void Application::post(const char* name) { notifications_.post(name, this); }

// A refused call answers false, just as a delegate that declines does. The delegate's answer does
// not stop the launch: the notification and activate() follow either way.
bool Application::launch(const nlohmann::json& options) {
    if (launched_ || terminated_) return false;
    // Set before the delegate runs, so a nested launch() is refused, while an activate() made from
    // didFinishLaunching already works and turns the one below into a no-op.
    launched_ = true;
    const bool answer = delegate_ ? delegate_->didFinishLaunching(*this, options) : true;
    post(kDidFinishLaunchingNotification);
    activate();
    return answer;
}

// Works only from Inactive. An application in the background has to come through
// enterForeground(), which sets Inactive first.
void Application::activate() {
    if (!launched_ || terminated_ || state_ != ApplicationState::Inactive) return;
    // The state changes before the delegate and the observers are called, so both read the new
    // state. The other transitions keep this order too.
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->didBecomeActive(*this);
    post(kDidBecomeActiveNotification);
}

// No check of launched_ is needed, as Active is reached only through activate(), which requires
// it.
void Application::resignActive() {
    if (terminated_ || state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->willResignActive(*this);
    post(kWillResignActiveNotification);
}

void Application::enterBackground() {
    if (!launched_ || terminated_) return;
    resignActive();
    // Still not Inactive means the application was in the background already, or a delegate or
    // observer changed the state during resignActive(). Either way this call goes no further.
    if (state_ != ApplicationState::Inactive) return;
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->didEnterBackground(*this);
    post(kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (terminated_ || state_ != ApplicationState::Background) return;
    // Passing through Inactive is what lets the activate() at the end take effect, since it
    // refuses to start from Background.
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->willEnterForeground(*this);
    post(kWillEnterForegroundNotification);
    activate();
}

void Application::terminate() {
    if (!launched_ || terminated_) return;
    if (delegate_) delegate_->willTerminate(*this);
    post(kWillTerminateNotification);
    // From here on the state transitions return at their first check, and state_ keeps the last
    // value it had.
    terminated_ = true;
}

void Application::registerScheme(std::string_view scheme) {
    // The handler captures a raw `this`, so it must test the flag before using it. The capture is
    // weak because a shared one would keep the flag alive by itself and the test would then pass
    // forever. The delegate's answer is dropped here.
    opener_.registerHandler(scheme, [this, alive = std::weak_ptr<bool>(alive_)](std::string_view address) {
        if (alive.lock()) handleOpenURL(address);
    });
}

bool Application::handleOpenURL(std::string_view url, const nlohmann::json& options) {
    return delegate_ ? delegate_->openURL(*this, url, options) : false;
}

bool Application::openURL(std::string_view url, std::span<const std::string_view> allowedSchemes) {
    // Going out to the system and reaching a registered handler both count as success. For a
    // scheme from registerScheme(), a delegate that returned false does not show in this result.
    const UrlOpener::Result result = opener_.open(url, allowedSchemes);
    return result == UrlOpener::Result::Opened || result == UrlOpener::Result::Handled;
}

bool Application::canOpenURL(std::string_view url, std::span<const std::string_view> allowedSchemes) const {
    return opener_.canOpen(url, allowedSchemes);
}

std::vector<std::shared_ptr<Window>> Application::allWindows() const {
    // The list is a copy, so reversing it leaves the stack's own order alone.
    auto out = windows_.frontToBack();
    std::reverse(out.begin(), out.end());
    return out;
}

namespace {

// Windows are matched by address, hidden ones included; callers test hidden() separately.
bool inStack(const WindowStack& windows, const Window& window) {
    const auto all = windows.frontToBack();
    return std::any_of(all.begin(), all.end(), [&](const auto& w) { return w.get() == &window; });
}

}  // namespace

void Application::show(const std::shared_ptr<Window>& window) {
    if (!window) return;
    // Read before the window is added and unhidden, as both steps change the answer. The root
    // controller hears of an appearance only on a real change, so showing a visible window twice
    // sends nothing the second time.
    const bool wasShown = inStack(windows_, *window) && !window->hidden();
    if (!inStack(windows_, *window)) windows_.add(window);
    window->setHidden(false);
    if (auto root = rootViewController(*window); root && !wasShown) {
        root->beginAppearance(true, false);
        root->layoutView();
        root->endAppearance(false);
    }
}

void Application::makeKeyAndVisible(const std::shared_ptr<Window>& window) {
    if (!window) return;
    // Showing comes first so that the window is in the stack by the time it is made key. A window
    // that is already visible still becomes key.
    show(window);
    windows_.makeKey(*window);
}

// The window stays in the stack and keeps its root controller, so show() can bring both back.
// Hiding a window that was never added sets its flag but tells the controller nothing.
void Application::hide(Window& window) {
    if (window.hidden()) return;
    const bool wasShown = inStack(windows_, window);
    window.setHidden(true);
    if (auto root = rootViewController(window); root && wasShown) {
        root->beginAppearance(false, false);
        root->endAppearance(false);
    }
}

void Application::setRootViewController(Window& window, std::shared_ptr<ViewController> controller) {
    // An entry owns its controller, so without this sweep the controllers of dead windows would
    // stay alive in roots_. It has to precede the search, because erasing invalidates iterators.
    std::erase_if(roots_, [](const RootEntry& e) { return e.window.expired(); });
    auto entry = std::find_if(roots_.begin(), roots_.end(), [&](const RootEntry& e) { return e.window.lock().get() == &window; });
    // This copy keeps the old controller alive after its entry is erased further down.
    std::shared_ptr<ViewController> old = entry != roots_.end() ? entry->controller : nullptr;
    if (old == controller) return;
    const bool shown = inStack(windows_, window) && !window.hidden();
    if (old) {
        if (shown) old->beginAppearance(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (shown) old->endAppearance(false);
    }
    if (entry != roots_.end()) roots_.erase(entry);
    if (!controller) return;
    // The window must already be owned by a shared_ptr, or shared_from_this() throws. The entry
    // holds it weakly, so being listed here does not prolong its life.
    roots_.push_back({std::static_pointer_cast<Window>(window.shared_from_this()), controller});
    const std::shared_ptr<View>& view = controller->view();
    view->setFrame(window.bounds());
    window.insertSubview(view, 0);
    // In a window that is not showing, the appearance calls are left to show().
    if (shown) {
        controller->beginAppearance(true, false);
        controller->layoutView();
        controller->endAppearance(false);
    }
}

// An expired window locks to null, which never equals the address of a live one, so stale entries
// are passed over.
std::shared_ptr<ViewController> Application::rootViewController(const Window& window) const {
    for (const RootEntry& e : roots_)
        if (e.window.lock().get() == &window) return e.controller;
    return nullptr;
}

void Application::setScreen(const Screen& screen) {
    // A copy, since the next line replaces the stack's screen. A change of insets alone still
    // reaches the stack but causes no new layout and no notification.
    const Screen old = windows_.screen();
    windows_.setScreen(screen);
    if (old.orientation == screen.orientation && old.bounds == screen.bounds) return;
    // The windows that filled the screen fill the new one, and so do the views of their root and
    // presented controllers that filled them (but one on its way out), laid out again.
    if (old.bounds != screen.bounds)
        for (const std::shared_ptr<Window>& window : windows_.frontToBack()) {
            if (window->frame() != old.bounds) continue;
            // Taken before the window is resized, because the controllers' views are compared with
            // the size the window used to have.
            const Rect filled = window->bounds();
            window->setFrame(screen.bounds);
            for (ViewController* shown = rootViewController(*window).get(); shown; shown = shown->presentedViewController()) {
                // Skipping one controller does not end the walk: those presented above it are
                // still checked.
                if (!shown->isViewLoaded() || shown->isBeingDismissed() || shown->view()->frame() != filled) continue;
                shown->view()->setFrame(window->bounds());
                shown->layoutView();
            }
        }
    post(kDidChangeStatusBarFrameNotification);
}

namespace {

// Interface orientations in quarter turns from portrait.
int quarterTurns(Orientation o) {
    switch (o) {
    case Orientation::Portrait: return 0;
    case Orientation::LandscapeRight: return 1;
    case Orientation::PortraitUpsideDown: return 2;
    case Orientation::LandscapeLeft: return 3;
    }
    // Reached only by a value outside the enumeration, which counts as portrait.
    return 0;
}

// The screen turned to another orientation: its sides swap across a quarter turn, and the strips
// a cutout keeps clear go round with it.
Screen turned(const Screen& screen, Orientation to) {
    Screen out = screen;
    out.orientation = to;
    // Adding 4 keeps the remainder from going negative. LandscapeLeft to Portrait gives (0 - 3 +
    // 4) % 4 = 1, and Portrait to LandscapeLeft gives 7 % 4 = 3.
    const int steps = (quarterTurns(to) - quarterTurns(screen.orientation) + 4) % 4;
    if (steps % 2 == 1) out.bounds.size = {screen.bounds.size.height, screen.bounds.size.width};
    for (int i = 0; i < steps; i++) {
        const Insets was = out.safeInsets;
        // One quarter turn, in the order top, left, bottom, right. Portrait insets of 44 at the
        // top and 34 at the bottom become 44 left and 34 right after one step, and 34 left and 44
        // right after three.
        out.safeInsets = {was.right, was.top, was.left, was.bottom};
    }
    return out;
}

}  // namespace

void Application::turnForPresentation(const ViewController& controller) {
    const std::optional<Orientation> wanted = controller.preferredOrientationForPresentation();
    const Screen now = windows_.screen();
    if (!wanted || *wanted == now.orientation) return;
    // The three masks must share the wanted bit; if the app or the controller rules it out, the
    // screen stays as it is.
    if (!(declaredOrientations_ & controller.supportedOrientations() & orientationMaskOf(*wanted))) return;
    std::erase_if(turns_, [](const Turn& t) { return t.controller.expired(); });
    // The whole screen is saved, so the way back restores its bounds and insets exactly instead of
    // computing a reverse turn.
    turns_.push_back({controller.weak_from_this(), now});
    setScreen(turned(now, *wanted));
}

void Application::turnBackForDismissal(const ViewController& controller) {
    const auto it = std::find_if(turns_.begin(), turns_.end(),
                                 [&](const Turn& t) { return t.controller.lock().get() == &controller; });
    if (it == turns_.end()) return;
    // Copied out first, since the erase destroys the entry. If A turned the screen from portrait
    // and B turned it again on top, dismissing A drops both entries and returns to portrait.
    const Screen before = it->before;
    // Turns made while it showed end with it.
    turns_.erase(it, turns_.end());
    setScreen(before);
}

unsigned Application::supportedOrientations(const Window& window) const {
    std::shared_ptr<ViewController> top = rootViewController(window);
    if (!top) return declaredOrientations_;
    // The front-most full-screen presentation decides.
    ViewController* decider = top.get();
    // Presentations in other styles do not decide, but the walk goes on past them to a full-screen
    // one above. The result is zero when the two masks share no bit.
    for (ViewController* v = top->presentedViewController(); v; v = v->presentedViewController())
        if (v->modalPresentationStyle() == ModalPresentationStyle::FullScreen) decider = v;
    return declaredOrientations_ & decider->supportedOrientations();
}

Insets unsafeSides(View& view) {
    const Application* app = Application::shared();
    Window* shownIn = view.window();
    if (!app || !shownIn) return {};
    const Insets safe = app->windows().safeInsets(*shownIn);
    if (safe.left <= 0 && safe.right <= 0) return {};
    const Rect& bounds = view.bounds();
    double left = view.convertPoint({bounds.minX(), 0}, shownIn).x;
    double right = view.convertPoint({bounds.maxX(), 0}, shownIn).x;
    // Where the view stands once the scroll views it lies in show it, as a page scrolled away
    // does when its page is shown again: each scrolled the least that brings the view in.
    for (const View* above = view.superview(); above && above != shownIn; above = above->superview()) {
        if (!dynamic_cast<const ScrollView*>(above)) continue;
        const double from = above->convertPoint({above->bounds().minX(), 0}, shownIn).x;
        const double to = above->convertPoint({above->bounds().maxX(), 0}, shownIn).x;
        // A page at 640 to 960 in a scroll view showing 0 to 320 shifts by 320 - 960 = -640 and
        // lands on 0 to 320. A view already inside shifts by 0, and one wider than the scroll view
        // is aligned at its left edge.
        const double shift = left < from || right - left > to - from ? from - left : std::min(0.0, to - right);
        left += shift;
        right += shift;
    }
    const double width = shownIn->bounds().size.width;
    // With a window 812 wide and insets of 44 on both sides, a view from 20 to 792 gets 44 - 20 =
    // 24 on the left and 792 - 768 = 24 on the right. A view clear of a strip gets 0 there.
    return {0, std::max(0.0, safe.left - left), 0, std::max(0.0, right - (width - safe.right))};
}

Insets unsafeEnds(View& view) {
    const Application* app = Application::shared();
    Window* shownIn = view.window();
    if (!app || !shownIn) return {};
    const Insets safe = app->windows().safeInsets(*shownIn);
    if (safe.top <= 0 && safe.bottom <= 0) return {};
    const Rect& bounds = view.bounds();
    // Unlike unsafeSides(), this makes no allowance for scrolling: the view is measured at its
    // present position.
    const double top = view.convertPoint({0, bounds.minY()}, shownIn).y;
    const double bottom = view.convertPoint({0, bounds.maxY()}, shownIn).y;
    const double height = shownIn->bounds().size.height;
    // With a height of 812 and insets of 44 and 34, a view from 20 to 800 gets 24 at the top and
    // 800 - 778 = 22 at the bottom.
    return {std::max(0.0, safe.top - top), 0, std::max(0.0, bottom - (height - safe.bottom)), 0};
}

}  // namespace platform::ui
