// The landscape page of menu 6: cumulative-charge activities as tabs (six at most), the selected
// activity's rule, amount, end countdown and tier rows, and the daily free gift.
#pragma once

#include "sdk/gx/pages/gift_page_base.h"
#include "sdk/gx/pages/total_charge_child_cell.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"

#include <memory>
#include <vector>

namespace gx {

inline constexpr int kTotalChargeTabs = 6;

class GXTotalChargeCell : public GiftPageBase {
public:
    static constexpr std::string_view kKind = "GXTotalChargeCell";
    explicit GXTotalChargeCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Acts for menu "6" only.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    // Selects the tab's activity: rule, tiers, amount and the count's visibility.
    void tapTCPropsView(GXTCMenuBtn& tab);

    GXTCMenuBtn& tab(int i) const { return *menuArray_[static_cast<size_t>(i)]; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::ImageView& moneyBg() const { return *moneyBg_; }
    platform::ui::Label& moneyLabel() const { return *moneyLabel_; }
    platform::ui::ImageView& countBg() const { return *countBg_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::TableView& tableView() const { return *tableView_; }
    const TCList* selectList() const { return selectList_.get(); }
    const std::vector<std::shared_ptr<TCSBList>>& listArray() const { return listArray_; }

private:
    std::shared_ptr<platform::ui::TableViewCell> rowAt(int row);
    // The index of the selected tab (0 when none is).
    int selectedTab() const;
    void startCountdown(const std::shared_ptr<const TCList>& activity, int tabIndex);

    std::vector<std::shared_ptr<GXTCMenuBtn>> menuArray_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::ImageView> moneyBg_;
    std::shared_ptr<platform::ui::Label> moneyLabel_;
    std::shared_ptr<platform::ui::ImageView> countBg_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<const TCList> selectList_;
    std::vector<std::shared_ptr<TCSBList>> listArray_;
};

// The amount plate the cumulative-charge and online pages share: a right-aligned red label in a
// background at (321, y, 159, 20).
std::shared_ptr<platform::ui::ImageView> amountPlate(const GXViewKit& kit, double y,
                                                     std::shared_ptr<platform::ui::Label>& label, std::string id);

}  // namespace gx
