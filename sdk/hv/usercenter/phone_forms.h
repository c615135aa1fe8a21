// The user centre's small account forms laid on a cover over its home page: HVSuBangView binds a
// phone number, HVSuJieView removes the bound one, HVSuRzView verifies the real name. Each reports
// success through a block and closes itself with its cover. Main thread only.
#pragma once

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/reply_models.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"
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

// What the forms need; every member outlives them.
struct PhoneFormContext {
    platform::ui::AppServices& services;
    ShareVale& vale;
    AccountRequests& requests;
    Transport& transport;
    LogHook log;
};

// "%@****%@": the number's first three UTF-16 units and its units from the eighth on; a number
// shorter than eight units keeps what it has.
std::string maskedPhoneNumber(std::string_view number);

class HVSuBangView : public platform::ui::View {
public:
    static constexpr std::string_view kId = "hv.bindPhone";
    explicit HVSuBangView(PhoneFormContext context);
    std::string_view kind() const override { return "HVSuBangView"; }
    void describe(nlohmann::json& out) const override;

    platform::ui::TextField& numF() { return *numF_; }
    platform::ui::TextField& codeF() { return *codeF_; }
    CountdownButton& codeBtn() { return *codeBtn_; }
    // Called with the masked number of a bound phone.
    std::function<void(const std::string&)> backBlock;
    PhoneFormContext& context() { return context_; }

    void doSendCode();
    std::optional<std::string> isOK();
    void doCommit();
    void doClose();

private:
    void toast(const std::optional<std::string>& message);

    PhoneFormContext context_;
    std::shared_ptr<platform::ui::TextField> numF_, codeF_;
    std::shared_ptr<CountdownButton> codeBtn_;
};

class HVSuJieView : public platform::ui::View {
public:
    static constexpr std::string_view kId = "hv.unbindPhone";
    explicit HVSuJieView(PhoneFormContext context);
    std::string_view kind() const override { return "HVSuJieView"; }
    void describe(nlohmann::json& out) const override;

    platform::ui::TextField& codeF() { return *codeF_; }
    CountdownButton& codeBtn() { return *codeBtn_; }
    std::function<void()> backBlock;
    PhoneFormContext& context() { return context_; }

    void doGetCode();
    void doCommit();
    void doClose();

private:
    void toast(const std::optional<std::string>& message);

    PhoneFormContext context_;
    std::shared_ptr<platform::ui::TextField> codeF_;
    std::shared_ptr<CountdownButton> codeBtn_;
};

class HVSuRzView : public platform::ui::View {
public:
    static constexpr std::string_view kId = "hv.suRealName";
    explicit HVSuRzView(PhoneFormContext context);
    std::string_view kind() const override { return "HVSuRzView"; }
    void describe(nlohmann::json& out) const override;

    platform::ui::TextField& nameF() { return *nameF_; }
    platform::ui::TextField& codeF() { return *codeF_; }
    platform::ui::Button& closeBtn() { return *closeBtn_; }
    const std::optional<LoginResult>& loginData() const { return loginData_; }
    // Hides the close button: the form can then only be left by verifying.
    void setLoginData(LoginResult data);
    std::function<void()> rzBlock;
    bool isShowCover = false;

    std::optional<std::string> isOK();
    void doCommit();
    void doClose();

private:
    void leave();

    PhoneFormContext context_;
    std::shared_ptr<platform::ui::TextField> nameF_, codeF_;
    std::shared_ptr<platform::ui::Button> closeBtn_;
    std::optional<LoginResult> loginData_;
};

}  // namespace hv
