// HVLoginRzView: the real-name form of the login road (and of the user centre, on a cover view),
// and the login notice: the decision whether to show it and the page HVNoticeVC. Main thread only.
#pragma once

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/reply_models.h"
#include "sdk/hv/core/share_vale.h"

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hv {

class HVLoginRzView : public platform::ui::View {
public:
    static constexpr std::string_view kId = "hv.realName";

    HVLoginRzView(platform::ui::AppServices& services, ShareVale& vale, AccountRequests& requests);
    std::string_view kind() const override { return "HVLoginRzView"; }

    // The title its host names it by, shown across its top.
    const std::string& name() const { return titleL_->text(); }
    void setName(std::string name) { titleL_->setText(std::move(name)); }
    platform::ui::TextField& nameF() { return *nameF_; }
    platform::ui::TextField& codeF() { return *codeF_; }
    platform::ui::Button& closeBtn() { return *closeBtn_; }
    // The verify button's left inset: 15 for a mandatory form, else 157.5.
    double rzBtnLeft() const { return rzBtnLeft_; }

    const std::optional<LoginResult>& loginData() const { return loginData_; }
    void setLoginData(LoginResult data);
    void layoutSubviews() override;
    std::function<void()> rzBlock;
    std::function<void()> goToDetail;
    bool isShowCover = false;

    std::optional<std::string> isOK();
    void doCommit();
    void doClose();
    void showDetail();
    // Opens the box page of the login reply; its button shows only while there is one.
    void doReceive();

private:
    void leave();
    void showReceive();

    platform::ui::AppServices& services_;
    ShareVale& vale_;
    AccountRequests& requests_;
    std::shared_ptr<platform::ui::Label> titleL_;
    std::shared_ptr<platform::ui::TextField> nameF_, codeF_;
    std::shared_ptr<platform::ui::Button> closeBtn_, rzBtn_, receiveBtn_;
    double rzBtnLeft_ = 157.5;
    std::optional<LoginResult> loginData_;
    // The verification out at the moment; a reply of any other (or none, once the form is gone) is stale.
    std::uint64_t round_ = 0;
    bool waiting_ = false;
};

// Whether the login notice shows: its content is not null, and its status is 1 or its id differs
// from the one stored on the device.
bool shouldShowNotice(const GetNotice& notice, const OptionalText& storedId);

class HVNoticeVC : public platform::ui::ViewController {
public:
    explicit HVNoticeVC(platform::ui::AppServices& services) : services_(services) {}
    std::string_view kind() const override { return "HVNoticeVC"; }
    void loadView() override;
    void viewDidLoad() override;

    static constexpr double kCardWidth = 320;
    static constexpr double kCardHeight = 300;

    platform::ui::TextView& textView() { return *textView_; }
    std::function<void(HVNoticeVC&)> noticeHiddenBlock;
    void doCloseBtnClick();

private:
    platform::ui::AppServices& services_;
    std::shared_ptr<platform::ui::View> card_;
    std::shared_ptr<platform::ui::TextView> textView_;
};

}  // namespace hv
