// HVSuForgetView: resets a forgotten password with a text-message code. Serves the login card and
// the user centre (which lays it on a cover view, `isShowCover`, that goes away with it).
// Main thread only.
#pragma once

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/transport.h"
#include "sdk/hv/ui/countdown_button.h"

#include "platform/runloop/timer.h"
#include "platform/ui/app_services.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>

namespace hv {

class HVSuForgetView : public platform::ui::View {
public:
    static constexpr std::string_view kId = "hv.forget";
    static constexpr double kCloseDelay = 0.5;

    HVSuForgetView(platform::ui::AppServices& services, AccountRequests& requests, Transport& transport);
    std::string_view kind() const override { return "HVSuForgetView"; }

    bool isShowCover = false;
    // The title its host names it by, shown across its top.
    const std::string& name() const { return titleL_->text(); }
    void setName(std::string name) { titleL_->setText(std::move(name)); }
    platform::ui::TextField& numF() { return *numF_; }
    platform::ui::TextField& pwdF() { return *pwdF_; }
    platform::ui::TextField& codeF() { return *codeF_; }
    CountdownButton& codeBtn() { return *codeBtn_; }

    void doSendCode();
    void doCommit();
    // The field checks in order; the first failure's toast, or none.
    std::optional<std::string> isOK();
    void showPwdOrHide();
    void doClose();

private:
    void toast(const std::optional<std::string>& message);

    platform::ui::AppServices& services_;
    AccountRequests& requests_;
    Transport& transport_;
    std::shared_ptr<platform::ui::Label> titleL_;
    std::shared_ptr<platform::ui::TextField> numF_, pwdF_, codeF_;
    std::shared_ptr<CountdownButton> codeBtn_;
    std::shared_ptr<platform::ui::Button> eyeBtn_;
    platform::DelayedCall close_;
};

}  // namespace hv
