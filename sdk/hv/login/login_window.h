// HVLoginVC: the login window over the game, in a window of its own. It holds the three login
// pages side by side and runs the login road: the login request, the real-name form, the notice,
// the sub-account chooser, then the caller's success block, the floating button and its heartbeat,
// and the window's own close. Main thread only.
#pragma once

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"
#include "sdk/hv/float/helper_button.h"
#include "sdk/hv/login/login_pages.h"
#include "sdk/hv/login/login_web_view.h"
#include "sdk/hv/login/real_name_view.h"
#include "sdk/hv/login/sub_account_chooser.h"
#include "sdk/hv/ui/page_bases.h"

#include "platform/foundation/device_identifier.h"
#include "platform/runloop/timer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hv {

// What the login window needs of the SDK session.
struct LoginWindowContext {
    platform::ui::AppServices& services;
    ShareVale& vale;
    Transport& transport;
    AccountRequests& requests;
    platform::DeviceIdentifier& device;
    // The session's one floating button, made on first use; null without a window to put it on.
    std::function<std::shared_ptr<CXRHelperBtn>()> helperButton;
    // The box app was opened for a quick login, so its return may be accepted.
    std::function<void()> quickLoginOpened;
    LogHook log;
};

class HVLoginVC : public HVBaseVC {
public:
    static constexpr const char* kQuickLoginNotification = "SendQuickLogin";
    static constexpr double kPageWidth = 300;
    static constexpr double kStepDelay = 1;
    // Login time, user name, sign and real-name status.
    using SuccessBlock = std::function<void(OptionalText loginTime, OptionalText userName, OptionalText sign,
                                            OptionalText realName)>;
    using FailedBlock = CXRHelperBtn::FailureBlock;

    // Opens the window; the returned controller lives until its login succeeds.
    static std::shared_ptr<HVLoginVC> loadAlterLoginVC(LoginWindowContext context, SuccessBlock success,
                                                       FailedBlock failed);

    explicit HVLoginVC(LoginWindowContext context);
    ~HVLoginVC() override;
    std::string_view kind() const override { return "HVLoginVC"; }
    bool shouldAutorotate() const override { return false; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

    platform::ui::View& loginView() { return *loginView_; }
    platform::ui::View& btnsView() { return *btnsView_; }
    platform::ui::View& indicator() { return *indicator_; }
    platform::ui::ScrollView& scrollView() { return *scrollView_; }
    platform::ui::Button* nowBtn() const { return nowBtn_; }
    HVPhoneLoginView& phoneView();
    HVPwdLoginView& pwdView();
    HVRandomLoginView& randomView();
    HVQuickLoginView& quickView();
    HVLoginRzView& rzView();
    HVSubView& subNameView();
    HVLoginWebView& webView();
    const std::optional<LoginResult>& loginData() const { return loginData_; }
    // The window the login window lives in; null once it closed.
    const std::shared_ptr<platform::ui::Window>& keyWindow() const { return keyWindow_; }

    void pwdLogin(const std::string& name, const std::string& pwd);
    void phoneLogin(const std::string& number, const std::string& code);
    void doRegister(const std::string& name, const std::string& pwd);
    // A password login with the stored name and password (the box app's quick-login return).
    void quickLogin();

    void doTypeBtnClick(platform::ui::Button& button);
    void scrollViewDidEndDecelerating();

    void initGameView();
    void ShowOrHideNotice();
    void goToSuNameVC();
    void callBackLoginWithModel(const HVSubViewModel& model);
    void loginSuccess(const std::string& loginTime, const std::string& userName, const std::string& sign);
    void loginFailed(const std::string& message, const std::string& code);
    void goBackToPreviousWindow();
    void goToProtocalVc();
    void goToDetailWebVc();

private:
    void initUI();
    void addTypeButton(int tag, const char* title, double x);
    void loginSucceeded(const LoginResult& reply);
    AccountRequests::LoginFailure loginFailure();
    // The album step of a registration: the login follows at once, or after the toast.
    void afterRegistration();
    void toastOnCard(const std::optional<std::string>& message);
    template <typename F>
    auto weakly(F f);

    LoginWindowContext context_;
    SuccessBlock success_;
    FailedBlock failed_;
    std::shared_ptr<platform::ui::Window> keyWindow_;
    std::shared_ptr<platform::ui::View> loginView_, btnsView_, indicator_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    platform::ui::Button* oneBtn_ = nullptr;
    platform::ui::Button* nowBtn_ = nullptr;
    std::shared_ptr<HVPhoneLoginView> phoneView_;
    std::shared_ptr<HVPwdLoginView> pwdView_;
    std::shared_ptr<HVRandomLoginView> randomView_;
    std::shared_ptr<HVQuickLoginView> quickView_;
    std::shared_ptr<HVLoginRzView> rzView_;
    std::shared_ptr<HVSubView> subNameView_;
    std::shared_ptr<HVLoginWebView> webView_;
    std::shared_ptr<HVNoticeVC> notice_;
    std::optional<LoginResult> loginData_;
    std::string name_, pwd_;
    platform::DelayedCall step_;
};

}  // namespace hv
