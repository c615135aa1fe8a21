// HVSuCouponVC: the coupon centre ("抵扣券领取"). It lists the coupons the player may take for this
// game in one reply, takes one (its row collapses) or all (the list empties), and leads to the
// own-coupons page and the box app. Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/accountlists/coupon_model.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace hv {

class HVSuCouponCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVSuCouponCell";
    // The width of the ticket art's stub, right of its cut.
    static constexpr double kStubWidth = 111;
    explicit HVSuCouponCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVSuCouponCell"; }

    void setModel(const HVSuCouponModel& model);
    const HVSuCouponModel& model() const { return model_; }
    void layoutSubviews() override;
    platform::ui::Label& moneyL() { return *moneyL_; }
    platform::ui::Label& manL() { return *manL_; }
    platform::ui::Label& showL() { return *showL_; }
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::ImageView& bgPic() { return *bgPic_; }

private:
    HVSuCouponModel model_;
    std::shared_ptr<platform::ui::Label> moneyL_, manL_, showL_, timeL_;
    std::shared_ptr<platform::ui::ImageView> bgPic_;
    std::shared_ptr<platform::ui::View> card_;
};

class HVSuCouponVC : public AccountListPage {
public:
    static constexpr double kRowHeight = 110;
    explicit HVSuCouponVC(AccountListContext context) : AccountListPage(std::move(context)) {}
    std::string_view kind() const override { return "HVSuCouponVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    platform::ui::Button& navBtn();

    void tableViewDidTriggerHeaderRefresh() override;
    void takeCouponAt(int row);
    void getAllCoupons();
    void goToBox() { openBoxPage(); }
    void goToMyCouponVC();

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    bool isTaken(size_t row) const;
    std::shared_ptr<platform::ui::Button> navBtn_;
    std::shared_ptr<platform::ui::View> topBand_, bottomBand_;
};

}  // namespace hv
