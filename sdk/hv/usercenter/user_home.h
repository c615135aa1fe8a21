// HVSuUserVC: the user centre's first tab. Profile, balances, coupon summary, unread messages,
// the phone and real-name rows, two switches and the shortcuts to the other pages; the small
// account forms go on a dimming cover over it. Loads "sdkhome/index" when made and at every later
// appearance. Main thread only.
#pragma once

#include "sdk/hv/usercenter/phone_forms.h"
#include "sdk/hv/usercenter/user_centre_context.h"

#include "sdk/hv/login/forget_view.h"
#include "sdk/hv/login/login_web_view.h"
#include "sdk/hv/login/real_name_view.h"

#include "platform/runloop/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace hv {

class HVSuUserVC : public platform::ui::ViewController {
public:
    static constexpr const char* kAccent = "#6036E7";
    static constexpr double kPayPicBesideVip = 60;
    static constexpr double kPayPicAlone = 5;
    static constexpr double kCopyToastDelay = 0.1;
    // Shortcut tags.
    enum : int { kBoxTag = 10, kMessagesTag = 11, kChatTag = 12, kBookingsTag = 13 };

    explicit HVSuUserVC(UserCentreContext context);
    std::string_view kind() const override { return "HVSuUserVC"; }

    // The tab bar's logout step.
    std::function<void()> logoutBlock;
    const nlohmann::json& dic() const { return dic_; }
    bool isBang() const { return isBang_; }
    void setIsBang(bool bound);
    bool isRz() const { return isRz_; }
    void setIsRz(bool verified);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void loadData();
    // Keeps the home reply's data and fills the page from it.
    void setDic(nlohmann::json data);
    void setUpUI();

    // Actions.
    void goBack();
    void doLogout();
    void doCopy();
    void doAutoLoginBtnClick(platform::ui::Button& sender);
    void doShowOrHideSuspenBtn(platform::ui::Button& sender);
    void doShowAlterWarnUser();
    void goToWebVc();
    void goToOtherVC(int tag);
    void goToCouponVc();
    void goToPtbVc();
    void goToBillVc();
    void goToStarsVc();
    void goToSubNameVC();
    void showBangView();
    void goToRz();
    void showForgetView();
    void goToDetailWebVc();
    // The messages page's read callback: the badge one lower, hidden at zero.
    void lowerUnreadBadge();

    // Outlets.
    platform::ui::ImageView& iconView() { return *iconView_; }
    platform::ui::Label& nickL() { return *nickL_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::ImageView& vipPic() { return *vipPic_; }
    platform::ui::ImageView& payPic() { return *payPic_; }
    double payPicLeft() const { return payPicLeft_; }
    platform::ui::Label& ptbL() { return *ptbL_; }
    platform::ui::Label& djqL() { return *djqL_; }
    platform::ui::Label& xinL() { return *xinL_; }
    platform::ui::Label& couponMoneyL() { return *couponMoneyL_; }
    platform::ui::Label& couponNumL() { return *couponNumL_; }
    platform::ui::Label& msgNumL() { return *msgNumL_; }
    platform::ui::Label& mobileTitleL() { return *mobileTitleL_; }
    platform::ui::Label& mobileL() { return *mobileL_; }
    platform::ui::Label& rzL() { return *rzL_; }
    platform::ui::Button& autoLoginBtn() { return *autoLoginBtn_; }
    platform::ui::Button& suspendStatusBtn() { return *suspendStatusBtn_; }
    platform::ui::Label& versionL() { return *versionL_; }
    platform::ui::View& btnsView() { return *btnsView_; }

    // The small forms and their cover, made on first read.
    platform::ui::View& coverView();
    HVLoginRzView& rzView();
    HVSuForgetView& forgetView();
    HVSuBangView& bangView();
    HVSuJieView& jieView();
    HVLoginWebView& webView();

private:
    void buildCards();
    void push(std::shared_ptr<platform::ui::ViewController> page);
    void showOnCover(platform::ui::View& form);
    // What the cover lies on.
    platform::ui::View& coverHost();
    void toast(const std::string& message);
    void setPayPicLeft(double left);
    PhoneFormContext formContext() const;
    // The action, run only while the page lives.
    template <typename F>
    std::function<void()> whileAlive(F action);

    UserCentreContext context_;
    nlohmann::json dic_ = nlohmann::json::object();
    bool isBang_ = false;
    bool isRz_ = false;
    bool isFirst_ = false;
    bool isLayout_ = false;
    double payPicLeft_ = kPayPicAlone;
    platform::DelayedCall copyToast_;

    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::View> contentView_;
    std::shared_ptr<platform::ui::ImageView> onePic_, iconView_, vipPic_, payPic_;
    std::shared_ptr<platform::ui::View> userView_, couponView_, btnsView_, infoView_, setView_;
    std::shared_ptr<platform::ui::Label> nickL_, nameL_, ptbL_, djqL_, xinL_, couponMoneyL_, couponNumL_, msgNumL_,
        mobileTitleL_, mobileL_, rzL_, versionL_;
    std::shared_ptr<platform::ui::Button> autoLoginBtn_, suspendStatusBtn_;

    std::shared_ptr<platform::ui::View> coverView_;
    std::shared_ptr<HVLoginRzView> rzView_;
    std::shared_ptr<HVSuForgetView> forgetView_;
    std::shared_ptr<HVSuBangView> bangView_;
    std::shared_ptr<HVSuJieView> jieView_;
    std::shared_ptr<HVLoginWebView> webView_;
};

}  // namespace hv
