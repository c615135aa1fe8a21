// The portrait page of menu 6: the cumulative-charge activities in the portrait tier menu, the chosen
// activity's reward tiers in the tier panel beside it, and two badges above: the activity's recharge
// total and, while it has one, the time left before it ends.
#pragma once

#include "sdk/gx/pages/portrait_privilege_menu.h"
#include "sdk/gx/pages/portrait_privilege_panel.h"
#include "sdk/gx/pages/portrait_timed_pages.h"
#include "sdk/gx/pages/total_charge_child_cell.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx {

// The tier panel's row for menu 6: the activity's reward tiers, each claimed to "/getprop/cumulative"
// with the activity's id as remark.
class GXPorTotalChargeRightCell : public GXPorTotalChargeRightBase {
public:
    static constexpr std::string_view kKind = "GXPorTotalChargeRightCell";
    // `services` outlive the row.
    explicit GXPorTotalChargeRightCell(const GXPageServices& services);
    ~GXPorTotalChargeRightCell() override;
    std::string_view kind() const override { return kKind; }

    // The activity at the position (none for a position the list lacks), each tier titled with it.
    void bindViewWithPropsModel(const GXTotalChargeModel& model, int subViewIndex) override;

    platform::ui::TableView& tableView() const { return *tableView_; }
    const std::vector<std::shared_ptr<TCSBList>>& listArray() const { return listArray_; }
    const TCList* listobj() const { return listobj_ ? &*listobj_ : nullptr; }
    GXJHPropsGiftsViewModel& viewModel();
    void describe(nlohmann::json& out) const override;

private:
    std::shared_ptr<platform::ui::TableViewCell> rowAt(int row);
    void claim(const TCSBList& tier);

    GXPageServices services_;
    GXTotalChargeModel tcmodel_;
    std::optional<TCList> listobj_;
    std::vector<std::shared_ptr<TCSBList>> listArray_;
    std::unique_ptr<GXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};

// The row's name and maker for every tier panel that may show menu 6.
GXPorPrivilegeRightVc::TotalChargeRow portraitTotalChargeRow();

class GXPorTotalChargeCell : public PortraitGiftPage {
public:
    static constexpr std::string_view kKind = "GXPorTotalChargeCell";
    static std::shared_ptr<GXPorTotalChargeCell> make(const GXPageServices& services);
    explicit GXPorTotalChargeCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    // Acts for menu "6" only. A position the activity list lacks shows the first activity and is
    // reported as 0 through `selectBlock` on the next turn.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    // One activity's rule and badges; restarts every activity's end countdown.
    void switchingData(const TCList& activity);

    int currentindex() const { return currentindex_; }
    const std::string& timeKey() const { return timeKey_; }
    const TCList* listModel() const { return listModel_ ? &*listModel_ : nullptr; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::View& menuClip() const { return *menuClip_; }
    platform::ui::ImageView& moneyBg() const { return *moneyBg_; }
    platform::ui::Label& moneyLabel() const { return *moneyLabel_; }
    platform::ui::ImageView& countBg() const { return *countBg_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    GXPorPrivilegeMenuController& propsMenuVC() const { return *propsMenuVC_; }
    GXPorPrivilegeRightVc& rightDataVC() const { return *rightDataVC_; }

    void describe(nlohmann::json& out) const override;

protected:
    void drawIt() override;

private:
    void chooseActivity(int row);
    const TCList* activityAt(int index) const;
    std::shared_ptr<platform::ui::ImageView> badge(double y, std::shared_ptr<platform::ui::Label>& label, std::string id);

    GXTotalChargeModel tcmodel_;
    std::optional<TCList> listModel_;
    int currentindex_ = 0;
    std::string timeKey_;
    // Bindings so far: what an earlier one scheduled does nothing.
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::View> menuClip_;
    std::unique_ptr<GXPorPrivilegeMenuController> propsMenuVC_;
    std::unique_ptr<GXPorPrivilegeRightVc> rightDataVC_;
    std::shared_ptr<platform::ui::ImageView> moneyBg_;
    std::shared_ptr<platform::ui::Label> moneyLabel_;
    std::shared_ptr<platform::ui::ImageView> countBg_;
    std::shared_ptr<platform::ui::Label> countLabel_;
};

// Menu 6 shows the portrait cumulative-charge page.
void addPortraitTotalChargePage(PortraitPageTable& pages);

}  // namespace gx
