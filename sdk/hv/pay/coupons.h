// The coupon chooser the cashier shows over itself: the player's coupons for the order amount as
// the account server lists them, one usable coupon picked and handed back. HVCouponsModel (one
// coupon), HVCouponsCell (its row) and HVCouponsVC (the page). Main thread only.
#pragma once

#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/pay/pay_context.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hv {

struct HVCouponsModel {
    // Taken as they are.
    Field gamename, coupon_name, av_time, av, gid;
    // Numbers or texts as text; empty when missing or null, never a made-up "(null)".
    std::string cid, pay_money, coupon_money;

    static HVCouponsModel initWithDictionary(const nlohmann::json& entry);
    // "av" is the text "1", it has an id the order can name, and the amount it takes off is a
    // decimal the cashier can apply: a coupon without them would be handed back only to be dropped
    // or sent as no coupon.
    bool usable() const;
};

class HVCouponsCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "HVCouponsCell";
    static constexpr double kAmountFontSize = 22, kMinimumFontSize = 12;
    explicit HVCouponsCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVCouponsCell"; }
    void describe(nlohmann::json& out) const override;
    void layoutSubviews() override;

    void setModel(const HVCouponsModel& model);
    const HVCouponsModel& model() const { return model_; }
    void btnClick();

    std::function<void(const HVCouponsModel&)> couponsBlock;
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& couponsL() { return *couponsL_; }
    platform::ui::Label& moneyL() { return *moneyL_; }
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::Label& showL() { return *showL_; }
    platform::ui::Button& btn() { return *btn_; }

private:
    platform::ui::AppServices& services_;
    HVCouponsModel model_;
    std::shared_ptr<platform::ui::View> bgView_;
    std::shared_ptr<platform::ui::Label> nameL_, couponsL_, moneyL_, timeL_, showL_;
    std::shared_ptr<platform::ui::Button> btn_;
};

class HVCouponsVC : public platform::ui::ViewController {
public:
    static constexpr double kRowHeight = 100;
    // Rows kept from one reply; the rest are not shown.
    static constexpr size_t kMaxCoupons = 200;

    explicit HVCouponsVC(PayContext context) : context_(std::move(context)) {}
    std::string_view kind() const override { return "HVCouponsVC"; }

    std::string money;
    std::function<void(const HVCouponsModel&)> couponsBlock;

    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    void loadData();
    void goToGameBox();
    void doCancel();
    // The row's choice: handed to couponsBlock, then the page leaves; nothing without a block.
    void choose(const HVCouponsModel& coupon);

    const std::vector<HVCouponsModel>& dataSource() const { return dataSource_; }
    platform::ui::TableView& tableView() { return *tableView_; }
    double left() const { return left_; }

private:
    PayContext context_;
    std::vector<HVCouponsModel> dataSource_;
    std::shared_ptr<platform::ui::View> couponsView_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    double left_ = 10;
};

}  // namespace hv
