// The portrait privilege page of menus 3, 4 and 5: a tier menu on the left of its panel, the chosen
// tier's panel beside it, and a header by menu: the recharge total and the chosen tier's threshold
// on menus 3 and 5, countdowns to the locked tiers' refresh and a free-claim badge on menu 4.
#pragma once

#include "sdk/gx/pages/portrait_base_page_cell.h"
#include "sdk/gx/pages/portrait_content_table.h"
#include "sdk/gx/pages/portrait_privilege_menu.h"
#include "sdk/gx/pages/portrait_privilege_panel.h"

#include "platform/ui/image_view.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace gx {

// The panel background at (25, 95, 320, 378) with the rounded tier menu on its left and the tier
// panel at `panelFrame` (design units) beside it, as the privilege and cumulative-charge pages
// place them; accessibility ids begin with `idPrefix`. The page adds the background and sets the blocks.
struct PortraitTierViews {
    std::shared_ptr<platform::ui::ImageView> contentBg;
    std::shared_ptr<platform::ui::View> menuClip;
    std::unique_ptr<GXPorPrivilegeMenuController> menu;
    std::unique_ptr<GXPorPrivilegeRightVc> panel;
};
PortraitTierViews makePortraitTierViews(const GXPageServices& services, const std::string& idPrefix,
                                        std::filesystem::path propertyList,
                                        GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow,
                                        const platform::ui::Rect& panelFrame);

class GXPorPrivilegeCell : public GXPorContentGiftCell {
public:
    static constexpr std::string_view kKind = "GXPorPrivilegeCell";

    // The page with its views. `propertyList` is the app's GXJHPLIST.
    static std::shared_ptr<GXPorPrivilegeCell> make(const GXPageServices& services, std::filesystem::path propertyList,
                                                    GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow = {});
    GXPorPrivilegeCell(const GXPageServices& services, std::filesystem::path propertyList,
                       GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow);
    std::string_view kind() const override { return kKind; }

    // Shows the menu's tier at the position. A position the tier list lacks shows the first tier
    // and is reported as 0 through `selectBlock` on the next turn.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;
    // The claim of the chosen tier (the badge's action).
    void getBtnClick();

    int currentindex() const { return currentindex_; }
    const std::string& timeKey() const { return timeKey_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::View& menuClip() const { return *menuClip_; }
    platform::ui::Label& subtitleLabel() const { return *subtitleLabel_; }
    platform::ui::ImageView& moneyBg() const { return *moneyBg_; }
    platform::ui::Label& moneyLabel() const { return *moneyLabel_; }
    platform::ui::Button& getBtn() const { return *getBtn_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    GXPorPrivilegeMenuController& propsMenuVC() const { return *propsMenuVC_; }
    GXPorPrivilegeRightVc& rightDataVC() const { return *rightDataVC_; }

    void describe(nlohmann::json& out) const override;

protected:
    void drawIt() override;

private:
    void chooseTier(int row);
    void VIPGiftLogic();
    void sponsorLogicWithListModel(const List& chosen, int chosenIndex);
    void setsubtitleLabelText(const std::string& amount);
    const List* tierAt(int index) const;
    std::int64_t menuClass() const;

    std::filesystem::path propertyList_;
    GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow_;
    std::string menuId_;
    GXJHPropsModel propsmodel_;
    int currentindex_ = 0;
    std::string timeKey_;
    // Bindings and sponsor runs so far: what an earlier one scheduled writes nothing.
    std::uint64_t sponsorRun_ = 0;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::View> menuClip_;
    std::unique_ptr<GXPorPrivilegeMenuController> propsMenuVC_;
    std::unique_ptr<GXPorPrivilegeRightVc> rightDataVC_;
    std::shared_ptr<platform::ui::Label> subtitleLabel_;
    std::shared_ptr<platform::ui::ImageView> moneyBg_;
    std::shared_ptr<platform::ui::Label> moneyLabel_;
    std::shared_ptr<platform::ui::Button> getBtn_;
    std::shared_ptr<platform::ui::Label> countLabel_;
};

// Menus 3, 4 and 5 show the portrait privilege page.
void addPortraitPrivilegePages(PortraitPageTable& pages, std::filesystem::path propertyList,
                               GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow = {});

}  // namespace gx
