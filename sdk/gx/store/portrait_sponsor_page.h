// The sponsor VIP page (menu 14), portrait: every entry as one row of a table, bound by the
// landscape tile's steps (GXSponsorEntryParts); the rule under the rows in the bottom tip.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/store/portrait_store_base_cell.h"
#include "sdk/gx/store/sponsor_portrait_row.h"

#include "platform/ui/table_view.h"

#include <memory>
#include <string>
#include <vector>

namespace gx {

class GXPorSponsorVIPPropsCell : public GXPorContentMallCell {
public:
    static constexpr std::string_view kKind = "GXPorSponsorVIPPropsCell";
    static constexpr const char* kMenu = "14";

    explicit GXPorSponsorVIPPropsCell(const GXPageServices& services);
    ~GXPorSponsorVIPPropsCell() override;
    std::string_view kind() const override { return kKind; }

    // Acts only for menu "14".
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;
    // An activated or bought entry's claim of today's rewards.
    void claim(const RPList& entry);

    const GXResourcesPropsModel& model() const { return model_; }
    platform::ui::TableView& tableView() const { return *tableView_; }
    const std::vector<RPList>& welfarecellArray() const { return welfarecellArray_; }

protected:
    void drawIt() override;

private:
    std::shared_ptr<platform::ui::TableViewCell> rowAt(platform::ui::TableView& table, platform::ui::IndexPath path);

    GXResourcesPropsModel model_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::vector<RPList> welfarecellArray_;
};

}  // namespace gx
