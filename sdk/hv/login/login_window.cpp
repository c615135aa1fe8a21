// The login window and its road.
#include "sdk/hv/login/login_window.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/login/owner_only_picture.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/page_swipe.h"
#include "sdk/hv/ui/toast.h"
#include "sdk/hv/ui/top_window.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/ui/application.h"
#include "platform/ui/hud.h"
#include "platform/ui/renderer.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

namespace {

// The card's height is the sum of its parts: 50 for the type bar, 270 for the pages, and the
// remaining 50 for the quick link.
constexpr double kCardHeight = 370;
constexpr double kBarHeight = 50;
constexpr double kPageHeight = 270;
// Distance that puts the card out of sight: it waits this far above its place before the entrance
// and drops this far below it after the login.
constexpr double kCardOffscreen = 600;
constexpr const char* kAccent = "#6137E7";

std::string text(const Field& field) { return textForState(field).value_or(""); }

// The login card. The box app's quick link belongs to the login pages: while a form of the login
// road (the password reset, the real-name form, the sub-account chooser) lies on them, the link
// below the form is hidden, so no tap on it hands the login to the box app halfway through.
class LoginCard : public ui::View {
public:
    using View::View;
    // Set at the end of initUI(). Until then the lock gives null and a layout pass leaves the link
    // alone.
    std::weak_ptr<ui::View> quickLink;

    // Works the link's state out afresh from the card's current subviews, so no form has to report
    // its coming or going. A form that is on the card but hidden does not count.
    void layoutSubviews() override {
        auto link = quickLink.lock();
        if (!link) return;
        const bool formShown = std::any_of(subviews().begin(), subviews().end(), [](const std::shared_ptr<ui::View>& v) {
            return !v->hidden() && (dynamic_cast<const HVSuForgetView*>(v.get()) || dynamic_cast<const HVLoginRzView*>(v.get()) ||
                                    dynamic_cast<const HVSubView*>(v.get()));
        });
        link->setHidden(formShown);
    }
};

}  // namespace

// Wraps a callback so that it holds the controller only weakly: once the window is gone a late
// reply does nothing, and during a call the locked pointer keeps the controller alive. It needs a
// controller already owned by a shared pointer, so it cannot be used in the constructor. The
// wrapper returns nothing, so it fits only callbacks without a result.
template <typename F>
auto HVLoginVC::weakly(F f) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    return [weak, f](auto&&... args) {
        if (auto self = std::static_pointer_cast<HVLoginVC>(weak.lock())) f(*self, args...);
    };
}

// Builds the window around a new controller and shows it. Both blocks are set before the
// controller goes into the window, because loading its view can start a stored login that reports
// through them.
std::shared_ptr<HVLoginVC> HVLoginVC::loadAlterLoginVC(LoginWindowContext context, SuccessBlock success,
                                                       FailedBlock failed) {
    if (context.helperButton)
        if (auto button = context.helperButton()) button->hide();
    auto& app = context.services.application();
    auto controller = std::make_shared<HVLoginVC>(context);
    controller->success_ = std::move(success);
    controller->failed_ = std::move(failed);
    // Not opaque: toasts and the floating button keep going to the game's window.
    auto window = std::make_shared<ui::Window>(app.windows().screen().bounds);
    window->setAccessibilityId("hv.loginWindow");
    window->setOpaque(false);
    window->setBackgroundColor({0, 0, 0, 0});
    app.setRootViewController(*window, std::make_shared<HVNavigationController>(context.services, controller));
    // The controller holds its own window from here until goBackToPreviousWindow() moves the
    // pointer out.
    controller->keyWindow_ = window;
    app.show(window);
    // The block captures the local window pointer by reference, so it relies on being run before
    // animate() returns.
    app.animator().animate(0.5, [&] { window->setBackgroundColor({0, 0, 0, 0.5}); });
    return controller;
}

HVLoginVC::HVLoginVC(LoginWindowContext context) : HVBaseVC(context.services), context_(std::move(context)) {}

HVLoginVC::~HVLoginVC() = default;

void HVLoginVC::viewDidLoad() {
    HVBaseVC::viewDidLoad();
    initUI();
    // A stored login logs in at once, unless the player switched it off or logged out; with
    // nothing stored (the secrets were cleared) the window waits for the player.
    const ShareVale& vale = context_.vale;
    // initUI() comes first because pwdLogin() lays its loading overlay on the card. Style 1 is
    // what loginSucceeded() stores, so a player who logged in last time, by password or by phone
    // code, gets in here without typing.
    const auto name = vale.userName();
    const auto password = vale.passWord();
    if (vale.loginStyle() == 1 && !vale.isNotAutoLogin() && name && !name->empty() && password && !password->empty())
        pwdLogin(*name, *password);
}

// The tag carries the page number plus 10: tag 11 gives the id "hv.login.type1" and stands for
// page 1. doTypeBtnClick() and scrollViewDidEndDecelerating() both count on this offset.
void HVLoginVC::addTypeButton(int tag, const char* title, double x) {
    auto button = ui::makeView<ui::Button>(ui::Rect{{x, 0}, {100, kBarHeight - 4}});
    button->setTag(tag);
    button->setTitle(title);
    button->setTitleColor(colorWithHexString("#333333"));
    button->setTitleColor(colorWithHexString(kAccent), ui::kControlSelected);
    button->setAccessibilityId("hv.login.type" + std::to_string(tag - 10));
    button->addTarget(ui::ControlEvent::TouchUpInside,
                      weakly([](HVLoginVC& self, ui::Control& c) { self.doTypeBtnClick(static_cast<ui::Button&>(c)); }));
    btnsView_->addSubview(button);
    // A plain pointer is enough here, since the bar owns the button as a subview.
    if (tag == 10) oneBtn_ = button.get();
}

void HVLoginVC::initUI() {
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::clear());
    const ui::Size screen = root.bounds().size;
    auto card = ui::makeView<LoginCard>(
        ui::Rect{{(screen.width - kPageWidth) / 2, (screen.height - kCardHeight) / 2}, {kPageWidth, kCardHeight}});
    loginView_ = card;
    loginView_->setAccessibilityId("hv.login.card");
    loginView_->setBackgroundColor(ui::Color::white());
    loginView_->setCornerRadius(8);
    loginView_->setClipsToBounds(true);
    // The card starts above the screen; viewDidAppear() springs it back to its place.
    loginView_->setTransform(ui::AffineTransform::translation(0, -kCardOffscreen));
    root.addSubview(loginView_);

    btnsView_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {kPageWidth, kBarHeight}});
    btnsView_->setAccessibilityId("hv.login.types");
    loginView_->addSubview(btnsView_);
    addTypeButton(10, "验证码登录", 0);
    addTypeButton(11, "密码登录", 100);
    addTypeButton(12, "一键注册", 200);
    indicator_ = ui::makeView<ui::View>(ui::Rect{{0, kBarHeight - 4}, {40, 3}});
    indicator_->setAccessibilityId("hv.login.indicator");
    indicator_->setBackgroundColor(colorWithHexString(kAccent));
    btnsView_->addSubview(indicator_);
    // The first button is selected by hand: doTypeBtnClick() would work too, but it also scrolls,
    // and the scroll view does not exist yet.
    nowBtn_ = oneBtn_;
    nowBtn_->setSelected(true);
    indicator_->setCenter({oneBtn_->center().x, indicator_->center().y});

    scrollView_ = ui::makeView<ui::ScrollView>(ui::Rect{{0, kBarHeight}, {kPageWidth, kPageHeight}});
    scrollView_->setAccessibilityId("hv.login.pages");
    scrollView_->setRunLoop(&context_.services.application().loop());
    // Three pages side by side; the zero height leaves nothing to scroll up or down.
    scrollView_->setContentSize({3 * kPageWidth, 0});
    scrollView_->setPagingEnabled(true);
    scrollView_->setBounces(false);
    // Both the deceleration and the swipe may report the same stop. The second report does no
    // harm, as doTypeBtnClick() returns at once for the button already selected.
    const auto settled = weakly([](HVLoginVC& self, ui::ScrollView&) { self.scrollViewDidEndDecelerating(); });
    scrollView_->onDidEndDecelerating = settled;
    // A swipe whose drag ends right on a page does not decelerate; the swipe settles it all the same.
    attachPageSwipe(*scrollView_, settled);
    loginView_->addSubview(scrollView_);
    // These calls build the pages, and the loop below reads the pointers they fill. They must also
    // follow the card's creation, because pwdView() hands the card to its page.
    phoneView();
    pwdView();
    randomView();
    for (const std::shared_ptr<ui::View>& page : {std::shared_ptr<ui::View>(phoneView_), std::shared_ptr<ui::View>(pwdView_),
                                                  std::shared_ptr<ui::View>(randomView_)})
        scrollView_->addSubview(page);
    // The box app's quick login sits under the pages, on every page.
    quickView().setFrame({{0, kBarHeight + kPageHeight}, {kPageWidth, kCardHeight - kBarHeight - kPageHeight}});
    loginView_->addSubview(quickView_);
    card->quickLink = quickView_;
}

// The bar is hidden only while this page is in front, so the agreement page pushed by
// goToProtocalVc() has its own.
void HVLoginVC::viewWillAppear(bool animated) {
    HVBaseVC::viewWillAppear(animated);
    hiddenNavBar(true);
}

void HVLoginVC::viewWillDisappear(bool animated) {
    HVBaseVC::viewWillDisappear(animated);
    hiddenNavBar(false);
}

// Runs at each appearance. On the way back from the agreement page the card already has the
// identity transform, so nothing moves.
void HVLoginVC::viewDidAppear(bool animated) {
    HVBaseVC::viewDidAppear(animated);
    ui::AnimationOptions options;
    options.duration = 0.5;
    options.spring = ui::Spring{0.6, 0.8};
    context_.services.application().animator().animate(
        options, [this] { loginView_->setTransform(ui::AffineTransform{}); });
}

// Built on first use and then kept, like the other pages. The controller owns the page and the
// page owns its blocks, so a strong capture of the controller would keep both alive forever.
HVPhoneLoginView& HVLoginVC::phoneView() {
    if (!phoneView_) {
        phoneView_ = std::make_shared<HVPhoneLoginView>(
            LoginPageContext{context_.services, context_.vale, context_.requests, context_.transport});
        phoneView_->setFrame({{0, 0}, {kPageWidth, kPageHeight}});
        phoneView_->loginBlock = weakly([](HVLoginVC& self, const std::string& phone, const std::string& code) {
            self.phoneLogin(phone, code);
        });
        phoneView_->protocolBlock = weakly([](HVLoginVC& self) { self.goToProtocalVc(); });
    }
    return *phoneView_;
}

HVPwdLoginView& HVLoginVC::pwdView() {
    if (!pwdView_) {
        pwdView_ = std::make_shared<HVPwdLoginView>(
            LoginPageContext{context_.services, context_.vale, context_.requests, context_.transport});
        pwdView_->setFrame({{kPageWidth, 0}, {kPageWidth, kPageHeight}});
        pwdView_->loginBlock = weakly(
            [](HVLoginVC& self, const std::string& name, const std::string& pwd) { self.pwdLogin(name, pwd); });
        // The page keeps the card weakly and lays the password reset view on it, so the form
        // covers the card and not just this page.
        pwdView_->loginView = loginView_;
    }
    return *pwdView_;
}

HVRandomLoginView& HVLoginVC::randomView() {
    if (!randomView_) {
        randomView_ = std::make_shared<HVRandomLoginView>(
            LoginPageContext{context_.services, context_.vale, context_.requests, context_.transport});
        randomView_->setFrame({{2 * kPageWidth, 0}, {kPageWidth, kPageHeight}});
        randomView_->loginBlock = weakly(
            [](HVLoginVC& self, const std::string& name, const std::string& pwd) { self.doRegister(name, pwd); });
        randomView_->protocolBlock = weakly([](HVLoginVC& self) { self.goToProtocalVc(); });
        // The page offers a name from its first showing; the password stays the player's to type.
        randomView_->proposeName();
    }
    return *randomView_;
}

HVQuickLoginView& HVLoginVC::quickView() {
    if (!quickView_) {
        quickView_ = std::make_shared<HVQuickLoginView>(
            LoginPageContext{context_.services, context_.vale, context_.requests, context_.transport});
        // Copies the hook out of the context instead of capturing the controller, so it needs no
        // weak wrapper; an empty hook is skipped.
        quickView_->quickLoginOpened = [opened = context_.quickLoginOpened] {
            if (opened) opened();
        };
    }
    return *quickView_;
}

HVLoginRzView& HVLoginVC::rzView() {
    if (!rzView_) {
        rzView_ = std::make_shared<HVLoginRzView>(context_.services, context_.vale, context_.requests);
        rzView_->setFrame({{0, 0}, {kPageWidth, 310}});
        rzView_->setName("实名认证");
        // The status must be copied back before going on, because loginSuccess() reports rzStatus
        // from loginData_. The card stays hidden until goToSuNameVC() shows it again.
        rzView_->rzBlock = weakly([](HVLoginVC& self) {
            // The form works on its own copy: take the verification's status back.
            if (self.rzView_->loginData()) self.loginData_ = *self.rzView_->loginData();
            self.loginView_->setHidden(true);
            self.ShowOrHideNotice();
        });
        rzView_->goToDetail = weakly([](HVLoginVC& self) { self.goToDetailWebVc(); });
    }
    return *rzView_;
}

HVSubView& HVLoginVC::subNameView() {
    if (!subNameView_) {
        subNameView_ = std::make_shared<HVSubView>(context_.services, context_.vale, context_.transport, context_.device);
        subNameView_->loginBlock =
            weakly([](HVLoginVC& self, const HVSubViewModel& model) { self.callBackLoginWithModel(model); });
    }
    return *subNameView_;
}

HVLoginWebView& HVLoginVC::webView() {
    if (!webView_) webView_ = HVLoginWebView::create(context_.services, {{0, 0}, {kPageWidth, 310}}, context_.log);
    return *webView_;
}

// Serves both taps and finished swipes. It moves the mark, the selection and the page together:
// tag 12 scrolls to twice the page width. The jump is not animated.
void HVLoginVC::doTypeBtnClick(ui::Button& button) {
    if (&button == nowBtn_) return;
    indicator_->setCenter({button.center().x, indicator_->center().y});
    button.setSelected(true);
    if (nowBtn_) nowBtn_->setSelected(false);
    nowBtn_ = &button;
    const ui::Point offset = scrollView_->contentOffset();
    scrollView_->setContentOffset({scrollView_->bounds().size.width * (button.tag() - 10), offset.y}, false);
}

void HVLoginVC::scrollViewDidEndDecelerating() {
    const double width = scrollView_->bounds().size.width;
    if (width <= 0) return;
    // The cut to a whole number picks the page holding the left edge: with pages 300 wide, an
    // offset of 300 gives page 1 and tag 11. The width check above prevents a division by zero.
    const int page = static_cast<int>(scrollView_->contentOffset().x / width);
    for (const auto& view : btnsView_->subviews())
        if (view->tag() == page + 10)
            if (auto* button = dynamic_cast<ui::Button*>(view.get())) return doTypeBtnClick(*button);
}

void HVLoginVC::toastOnCard(const std::optional<std::string>& message) {
    CXRMessage::showMessage(context_.services, message, *loginView_);
}

// The failure path shared by both kinds of login: overlay off, toast on the card, then the game's
// failure block. A missing message or code reaches the game as an empty string.
AccountRequests::LoginFailure HVLoginVC::loginFailure() {
    return weakly([](HVLoginVC& self, const Field& message, const Field& code) {
        ui::LoadingHud::hide(*self.loginView_);
        self.toastOnCard(textForState(message));
        self.loginFailed(text(message), text(code));
    });
}

// The overlay stays up after a successful reply; initGameView() or ShowOrHideNotice() takes it
// down, so the card cannot be used between the steps.
void HVLoginVC::pwdLogin(const std::string& name, const std::string& pwd) {
    ui::LoadingHud::show(*loginView_, &context_.services.application().loop());
    context_.requests.loginWithUsername(
        name, pwd, weakly([](HVLoginVC& self, const LoginResult& reply) { self.loginSucceeded(reply); }), loginFailure());
}

void HVLoginVC::phoneLogin(const std::string& number, const std::string& code) {
    ui::LoadingHud::show(*loginView_, &context_.services.application().loop());
    context_.requests.doPhoneYzmLogin(
        number, code, weakly([](HVLoginVC& self, const LoginResult& reply) { self.loginSucceeded(reply); }),
        loginFailure());
}

// Repeats the login with the stored name and password; a missing one is sent as an empty string.
void HVLoginVC::quickLogin() { pwdLogin(context_.vale.userName().value_or(""), context_.vale.passWord().value_or("")); }

// Stores the name and password from the reply, not those typed, so a phone-code login can later be
// repeated as a password login. Everything is stored before initGameView() sets the next step
// going. The isRz value set here is replaced by rzStatus in loginSuccess().
void HVLoginVC::loginSucceeded(const LoginResult& reply) {
    ShareVale& vale = context_.vale;
    vale.setUserName(textForState(reply.userName));
    vale.setPassWord(textForState(reply.urserPwd));
    vale.setSid(textForState(reply.sid));
    vale.setIsRz(reply.isck);
    vale.setLoginStyle(1);
    loginData_ = reply;
    initGameView();
}

void HVLoginVC::doRegister(const std::string& name, const std::string& pwd) {
    ui::LoadingHud::show(*loginView_, &context_.services.application().loop());
    // The name and password are captured by value because the reply arrives after the arguments
    // may be gone; they are then kept for the login that follows the registration.
    context_.requests.registerNew(
        name, pwd,
        weakly([name, pwd](HVLoginVC& self, const RegisterResult&) {
            ui::LoadingHud::hide(*self.loginView_);
            self.name_ = name;
            self.pwd_ = pwd;
            self.afterRegistration();
        }),
        weakly([](HVLoginVC& self, const Field& message) {
            ui::LoadingHud::hide(*self.loginView_);
            // A failure without a message shows the general server error text, and the game
            // receives that same text with the fixed code "-8".
            const std::string shown = textForState(message).value_or(kServerErrorText);
            self.toastOnCard(shown);
            self.loginFailed(shown, "-8");
        }));
}

// Takes a picture of the top window, then logs in with the new account. With no window or a
// picture that could not be saved, the login starts at once and no toast claims a screenshot.
void HVLoginVC::afterRegistration() {
    auto& app = context_.services.application();
    ui::Window* top = CXRWindowManager::topWindow(app);
    std::string saved;
    if (top) {
        const ui::Renderer renderer(context_.services.fonts(), context_.services.images());
        saved = saveOwnerOnlyPicture(renderer.render(*top, app.windows().screen().scale));
    }
    if (saved.empty()) {
        pwdLogin(name_, pwd_);
        return;
    }
    if (context_.log) context_.log("registration screenshot saved");
    CXRMessage::showMessage(context_.services, std::string("注册成功，已截图"), *view());
    // The login waits kStepDelay after the toast. step_ holds this pending call, and later the one
    // from initGameView().
    step_ = platform::DelayedCall(app.loop(), kStepDelay, weakly([](HVLoginVC& self) { self.pwdLogin(self.name_, self.pwd_); }));
}

// Chooses the step after a login, kStepDelay later: an rz of 1 lays the real-name form on the
// card, and any other or missing value goes straight to the notice. loginSucceeded() fills
// loginData_ beforehand.
void HVLoginVC::initGameView() {
    step_ = platform::DelayedCall(context_.services.application().loop(), kStepDelay, weakly([](HVLoginVC& self) {
        if (self.loginData_ && integerOf(self.loginData_->rz) == 1) {
            // The login is done: its loading overlay goes before the form is laid on the card.
            ui::LoadingHud::hide(*self.loginView_);
            self.rzView().setLoginData(*self.loginData_);
            self.loginView_->addSubview(self.rzView_);
            return;
        }
        self.ShowOrHideNotice();
    }));
}

// Asks for the notice and leads to the sub-account chooser in each case: at once when there is
// nothing to show, after the notice is closed, or when the request fails. A failed notice
// therefore does not stop the login.
void HVLoginVC::ShowOrHideNotice() {
    context_.requests.getNotice(
        weakly([](HVLoginVC& self, const GetNotice& notice) {
            self.loginView_->setHidden(true);
            ui::LoadingHud::hide(*self.loginView_);
            if (!shouldShowNotice(notice, self.context_.vale.noticeId())) return self.goToSuNameVC();
            // The id is stored as soon as the notice is to be shown, not when it is closed; the
            // next login's shouldShowNotice() is given this id.
            self.context_.vale.setNoticeId(textForState(notice.noticeId));
            self.notice_ = std::make_shared<HVNoticeVC>(self.context_.services);
            self.addChild(self.notice_);
            self.view()->addSubview(self.notice_->view());
            self.notice_->textView().setText(text(notice.content));
            self.notice_->noticeHiddenBlock = self.weakly([](HVLoginVC& window, HVNoticeVC& page) {
                // Resetting notice_ can drop the last reference to the page whose block is
                // running; keep holds it until the chooser has been started.
                auto keep = window.notice_;
                page.view()->removeFromSuperview();
                page.removeFromParent();
                window.notice_.reset();
                window.goToSuNameVC();
            });
        }),
        weakly([](HVLoginVC& self, const Field&, const Field&) {
            ui::LoadingHud::hide(*self.loginView_);
            self.goToSuNameVC();
        }));
}

// subNameView() must run first, since it creates the view that the next line adds. Showing the
// card undoes the hiding done by the real-name form and the notice step.
void HVLoginVC::goToSuNameVC() {
    subNameView().loadData();
    loginView_->addSubview(subNameView_);
    loginView_->setHidden(false);
}

// Stores the chosen sub-account, slides the card down out of sight and reports the login only when
// the slide ends. The model is captured by value because the completion outlives this call.
void HVLoginVC::callBackLoginWithModel(const HVSubViewModel& model) {
    context_.vale.setSubUserName(model.username);
    ui::AnimationOptions options;
    options.duration = 0.3;
    options.curve = ui::AnimationCurve::EaseIn;
    options.spring = ui::Spring{0.75, 0};
    context_.services.application().animator().animate(
        options, [this] { loginView_->setTransform(ui::AffineTransform::translation(0, kCardOffscreen)); },
        weakly([model](HVLoginVC& self, bool) { self.loginSuccess(model.login_time, model.username, model.sign); }));
}

void HVLoginVC::loginSuccess(const std::string& loginTime, const std::string& userName, const std::string& sign) {
    // The game's block may let go of the controller; this reference keeps it alive to the end of
    // the method.
    auto keep = shared_from_this();
    const OptionalText rzStatus = loginData_ ? textForState(loginData_->rzStatus) : std::nullopt;
    // Stored before success_ runs, so the store already holds the final status when the game is
    // told. Without login data both the stored and the reported status are empty.
    context_.vale.setIsRz(loginData_ ? loginData_->rzStatus : std::nullopt);
    if (success_) success_(loginTime, userName, sign, rzStatus);
    if (auto button = context_.helperButton ? context_.helperButton() : nullptr) {
        // The setting only decides whether the button is shown: it gets the failure block and the
        // login data either way, and both are in place before its timer starts.
        if (!context_.vale.isHideSuspend) button->show();
        button->FailedBlock = failed_;
        button->loginData = loginData_;
        button->startTimer();
    }
    goBackToPreviousWindow();
}

void HVLoginVC::loginFailed(const std::string& message, const std::string& code) {
    if (failed_) failed_(message, code);
}

// Fades the window out and then takes it apart. Once the window is released, a further call does
// nothing.
void HVLoginVC::goBackToPreviousWindow() {
    if (!keyWindow_) return;
    auto& app = context_.services.application();
    auto window = keyWindow_;
    app.animator().animate(0.3, [&] { window->setBackgroundColor(ui::Color::clear()); },
                           weakly([](HVLoginVC& self, bool) {
                               auto keep = self.shared_from_this();
                               auto& application = self.context_.services.application();
                               // Moving the pointer out makes a second completion stop at the null
                               // check. The local copy keeps the window alive through the steps
                               // below, and keep does the same for the controller, whose place as
                               // root is cleared last.
                               auto closing = std::move(self.keyWindow_);
                               if (!closing) return;
                               application.hide(*closing);
                               application.windows().remove(*closing);
                               application.setRootViewController(*closing, nullptr);
                               if (!self.context_.log) return;
                               // Asked only after the login window has been removed, so the log
                               // names the window now on top, or "(null)" when there is none.
                               ui::Window* top = CXRWindowManager::topWindow(application);
                               self.context_.log(std::string("SDK登录后的游戏显示window = ") +
                                                 (top ? top->accessibilityId() : std::string("(null)")));
                               self.context_.log("登录完成的windows = " +
                                                 std::to_string(application.allWindows().size()));
                           }));
}

void HVLoginVC::goToProtocalVc() {
    auto* navigation = navigationController();
    if (!navigation) return;
    // Left empty on purpose of the page's context: the agreement page is opened with no helper
    // button to refer to.
    std::weak_ptr<CXRHelperBtn> button;
    auto page = std::make_shared<HVSuWebVC>(WebPageContext{context_.services, context_.vale,
                                                           context_.transport.settings().boxAppScheme, button,
                                                           context_.log});
    page->name = "用户协议";
    page->url = context_.transport.settings().baseAddress + std::string(path::kAgreement);
    page->isShowSuperVc = true;
    navigation->pushViewController(page, true);
}

// Lays the details page over the real-name form, so closing it uncovers the form again. The view
// is built once and reused, and each opening loads the address anew.
void HVLoginVC::goToDetailWebVc() {
    HVLoginWebView& page = webView();
    page.setName("防沉迷系统详情");
    page.setIsShowMore(false);
    page.setUrl(context_.transport.settings().baseAddress + "Agreement/Information2");
    rzView().addSubview(webView_);
}

}  // namespace hv
