// The resource cabinet (menu 11), portrait: up to four entries in a column of slots beside the
// selected entry's panel, whose rewards are two grids of reward tiles, with its buttons under the
// panel; the entry's rule goes to the bottom tip. The steps are the landscape page's.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/store/cabinet_page.h"
#include "sdk/gx/store/portrait_store_base_cell.h"

#include "platform/ui/scroll_view.h"

#include <memory>
#include <string>
#include <vector>

namespace gx {

// One portrait slot, 98 by 95: white attributed title and price, the badge at the top right.
class GXPorResourceBtn : public GXResourceBtn {
public:
    static constexpr std::string_view kKind = "GXPorResourceBtn";

    GXPorResourceBtn(const GXPageServices& services, const std::string& idPrefix)
        : GXResourceBtn(services, idPrefix, true) {}
    std::string_view kind() const override { return kKind; }
};

class GXPorResourceCabinetCell : public GXPorContentMallCell {
public:
    static constexpr std::string_view kKind = "GXPorResourceCabinetCell";
    static constexpr std::size_t kSlots = GXResourceCabinetCell::kSlots;
    // Reward tiles per grid row.
    static constexpr std::size_t kGridColumns = 3;

    explicit GXPorResourceCabinetCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    // Acts only for menu "11". More entries than slots, or none, show the no-data label.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void tapResourcePropsView(GXResourceBtn& slot);
    void stateBtnClick();
    void dayGiftImageClick() override;

    const GXResourcesPropsModel& model() const { return model_; }
    const RPList& selectmodel() const { return selectmodel_; }
    const std::vector<std::shared_ptr<GXResourceBtn>>& welfarecellArray() const { return welfarecellArray_; }
    const std::vector<std::shared_ptr<GXResourceBtn>>& timecellArray() const { return timecellArray_; }
    platform::ui::ImageView& leftBg() const { return *leftBg_; }
    platform::ui::ScrollView& leftScrollView() const { return *leftScrollView_; }
    platform::ui::ImageView& descBg() const { return *descBg_; }
    platform::ui::ScrollView& getnowScrollView() const { return *getnowScrollView_; }
    platform::ui::ScrollView& getdayScrollView() const { return *getdayScrollView_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::Button& stateBtn() const { return *stateBtn_; }
    platform::ui::Button& disableBtn() const { return *disableBtn_; }

protected:
    void drawIt() override;

private:
    void fillGrid(platform::ui::ScrollView& grid, const std::vector<Items>& items);

    GXResourcesPropsModel model_;
    RPList selectmodel_;
    std::vector<std::shared_ptr<GXResourceBtn>> welfarecellArray_;
    std::vector<std::shared_ptr<GXResourceBtn>> timecellArray_;
    std::shared_ptr<platform::ui::ImageView> leftBg_;
    std::shared_ptr<platform::ui::ScrollView> leftScrollView_;
    std::shared_ptr<platform::ui::ImageView> descBg_;
    std::shared_ptr<platform::ui::ScrollView> getnowScrollView_;
    std::shared_ptr<platform::ui::ScrollView> getdayScrollView_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::Button> stateBtn_;
    std::shared_ptr<platform::ui::Button> disableBtn_;
};

}  // namespace gx
