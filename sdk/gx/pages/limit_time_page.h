// The landscape page of menu 2: the limited-time packs in an inner table, the refresh countdown and
// the daily free gift. Packs are built anew at each binding, so a reload drops the choices.
#pragma once

#include "sdk/gx/pages/gift_page_base.h"
#include "sdk/gx/pages/limit_time_child_cell.h"

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>
#include <vector>

namespace gx {

class GXLimiltTimeGiftCell : public GiftPageBase {
public:
    static constexpr std::string_view kKind = "GXLimiltTimeGiftCell";
    explicit GXLimiltTimeGiftCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Acts for menu "2" only.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;

    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::TableView& tableView() const { return *tableView_; }
    const std::vector<std::shared_ptr<TimeLimitPack>>& packs() const { return packs_; }

private:
    std::shared_ptr<platform::ui::TableViewCell> rowAt(int row);

    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::vector<std::shared_ptr<TimeLimitPack>> packs_;
};

}  // namespace gx
