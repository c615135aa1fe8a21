// HVSuMyCouponVC: the coupons the player holds ("我的抵扣券"), paged, in two tabs: usable ("1")
// and unusable ("0"). Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/accountlists/coupon_model.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace hv {

// Pairs a row that can draw one coupon in either look with a page that picks the coupons by tab.
// The page gives a row its content and its look in two calls, setModel and setStatus, because the
// look follows the tab's flag. Two flags are kept, the one to ask for and the one the listed rows
// came with; they differ while a newly chosen tab is loading.
class HVSuMyCouponCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVSuMyCouponCell";
    static constexpr const char* kUsableArt = "hv_tab_myCouponBg1.png";
    static constexpr const char* kUnusableArt = "hv_tab_myCouponBg0.png";
    explicit HVSuMyCouponCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVSuMyCouponCell"; }

    void setModel(const HVSuCouponModel& model);
    // A flag text: true shows the usable background.
    void setStatus(const std::string& status);
    void layoutSubviews() override;
    const std::string& status() const { return status_; }
    platform::ui::ImageView& bgPic() { return *bgPic_; }
    platform::ui::Label& moneyL() { return *moneyL_; }
    platform::ui::Label& manL() { return *manL_; }
    platform::ui::Label& showL() { return *showL_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& timeL() { return *timeL_; }

private:
    platform::ui::AppServices& services_;
    HVSuCouponModel model_;
    std::string status_;
    std::shared_ptr<platform::ui::ImageView> bgPic_;
    std::shared_ptr<platform::ui::View> card_;
    std::shared_ptr<platform::ui::Label> moneyL_, manL_, showL_, nameL_, timeL_;
};

class HVSuMyCouponVC : public AccountListPage {
public:
    static constexpr double kRowHeight = 100;
    static constexpr int kUsableTag = 10;
    // Must stay kUsableTag + 1, since topView() numbers the buttons by adding 0 or 1.
    static constexpr int kUnusableTag = 11;
    explicit HVSuMyCouponVC(AccountListContext context) : AccountListPage(std::move(context)) {}
    std::string_view kind() const override { return "HVSuMyCouponVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // Builds the strip, its two buttons and the indicator on the first call and returns the same
    // view afterwards.
    platform::ui::View& topView();
    // Usable only after topView() has run; before that the pointer is null.
    platform::ui::View& indicator() { return *indicator_; }
    platform::ui::Button* nowBtn() const { return nowBtn_; }
    const std::string& status() const { return status_; }

    void btnClick(platform::ui::Button& sender);
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    void load(bool isHeader);
    std::shared_ptr<platform::ui::View> topView_;
    std::shared_ptr<platform::ui::View> indicator_;
    // Not owned: it points at a button held by the tab strip, and is null until the strip is
    // built.
    platform::ui::Button* nowBtn_ = nullptr;
    std::string status_ = "1";
    std::string rowsStatus_ = "1";
};

}  // namespace hv
