// The login window's pages: log in by phone code (HVPhoneLoginView), by name and password
// (HVPwdLoginView), one-click registration (HVRandomLoginView), and the hand-over to the box app
// (HVQuickLoginView). Each checks its own fields, toasts the first failure and hands the checked
// texts to the window through its block. Main thread only.
#pragma once

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"
#include "sdk/hv/login/forget_view.h"
#include "sdk/hv/ui/countdown_button.h"

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hv {

// What the pages need of the SDK.
struct LoginPageContext {
    platform::ui::AppServices& services;
    ShareVale& vale;
    AccountRequests& requests;
    Transport& transport;
};

using CredentialsBlock = std::function<void(const std::string& first, const std::string& second)>;

// The parts the three form pages share: two fields, the toast on the page, the return key moving
// from the first field to the second, a touch ending editing.
class LoginFormPage : public platform::ui::View {
public:
    platform::ui::TextField& firstField() { return *first_; }
    platform::ui::TextField& secondField() { return *second_; }
    CredentialsBlock loginBlock;
    // The first failing check's message, or none.
    virtual std::optional<std::string> isOK() = 0;
    // Ends editing, checks, and hands the texts on.
    void loginBtnClick();

protected:
    LoginFormPage(LoginPageContext context, const char* id, const char* firstId, const char* secondId);
    void toast(const std::optional<std::string>& message);
    // Wide buttons are the page's action; the rest read as links.
    std::shared_ptr<platform::ui::Button> addButton(const char* id, const char* title, const platform::ui::Rect& frame,
                                                    std::function<void()> action);
    std::shared_ptr<platform::ui::Button> addButton(std::shared_ptr<platform::ui::Button> button, std::function<void()> action);

    LoginPageContext context_;
    std::shared_ptr<platform::ui::TextField> first_, second_;
};

class HVPhoneLoginView : public LoginFormPage {
public:
    explicit HVPhoneLoginView(LoginPageContext context);
    std::string_view kind() const override { return "HVPhoneLoginView"; }
    platform::ui::TextField& phoneF() { return *first_; }
    platform::ui::TextField& codeF() { return *second_; }
    platform::ui::Button& protocolBtn() { return *protocol_; }
    CountdownButton& codeBtn() { return *codeBtn_; }
    std::function<void()> protocolBlock;

    std::optional<std::string> isOK() override;
    void getCode();

private:
    std::shared_ptr<platform::ui::Button> protocol_;
    std::shared_ptr<CountdownButton> codeBtn_;
};

class HVPwdLoginView : public LoginFormPage {
public:
    explicit HVPwdLoginView(LoginPageContext context);
    std::string_view kind() const override { return "HVPwdLoginView"; }
    platform::ui::TextField& nameF() { return *first_; }
    platform::ui::TextField& pwdF() { return *second_; }
    // The window's card, where the reset view goes.
    std::weak_ptr<platform::ui::View> loginView;
    HVSuForgetView& forgetView();

    std::optional<std::string> isOK() override;
    void forgetPwd();

private:
    std::shared_ptr<HVSuForgetView> forget_;
};

class HVRandomLoginView : public LoginFormPage {
public:
    explicit HVRandomLoginView(LoginPageContext context);
    std::string_view kind() const override { return "HVRandomLoginView"; }
    platform::ui::TextField& nameF() { return *first_; }
    platform::ui::TextField& pwdF() { return *second_; }
    platform::ui::Button& protocolBtn() { return *protocol_; }
    std::function<void()> protocolBlock;

    // Asks the server for a proposed name; silent when it has none.
    void proposeName();
    std::optional<std::string> isOK() override;
    void showOrHidePwd();

private:
    std::shared_ptr<platform::ui::Button> protocol_;
    std::shared_ptr<platform::ui::Button> eye_;
};

class HVQuickLoginView : public platform::ui::View {
public:
    explicit HVQuickLoginView(LoginPageContext context);
    std::string_view kind() const override { return "HVQuickLoginView"; }
    // Hears that the box app was opened for a quick login, so its return can be expected.
    std::function<void()> quickLoginOpened;
    // Opens the box app with "<scheme>quickLogin&<game id>", or else the welcome page with
    // "?ag=<channel>" in the browser; both values percent-encoded.
    void doBtnClick();

private:
    LoginPageContext context_;
};

}  // namespace hv
