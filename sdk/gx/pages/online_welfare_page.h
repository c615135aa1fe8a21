// The landscape page of menu 8: the online-time grid (rows of online minutes, columns of recharge
// tiers), the player's recharge and online minutes, one-key claims per row and the daily free gift.
#pragma once

#include "sdk/gx/pages/gift_page_base.h"
#include "sdk/gx/pages/online_welfare_views.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>
#include <vector>

namespace gx {

// The parts of an online-welfare page that binding fills, in either layout.
struct OnlineGridParts {
    platform::ui::View& header;
    const std::vector<std::shared_ptr<GXOWMenuView>>& columns;
    platform::ui::ImageView& moneyBg;
    platform::ui::Label& moneyLabel;
    platform::ui::ImageView& countBg;
    platform::ui::Label& countLabel;
    platform::ui::TableView& table;
    platform::ui::Label& nosetLabel;
    std::vector<std::shared_ptr<OTMenu_InfoList>>& rows;
    // The font sizes of the recharge and the online-minutes texts.
    double moneyFont;
    double countFont;
};
// An empty list shows the ended notice alone; otherwise the two amounts, and with column titles
// the columns and rows (an empty title list keeps the columns and rows of the last binding).
void bindOnlineGrid(const OTMenu_Info& info, const OnlineGridParts& parts);

class GXOnlineWelfareCell : public GiftPageBase {
public:
    static constexpr std::string_view kKind = "GXOnlineWelfareCell";
    explicit GXOnlineWelfareCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Acts for menu "8" only. An empty column list keeps the columns and rows of the last binding.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;

    GXOWMenuView& column(int i) const { return *menuArray_[static_cast<size_t>(i)]; }
    platform::ui::View& menuBgView() const { return *menuBgView_; }
    platform::ui::ImageView& moneyBg() const { return *moneyBg_; }
    platform::ui::Label& moneyLabel() const { return *moneyLabel_; }
    platform::ui::ImageView& countBg() const { return *countBg_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::TableView& tableView() const { return *tableView_; }
    const std::vector<std::shared_ptr<OTMenu_InfoList>>& listArray() const { return listArray_; }

private:
    std::shared_ptr<platform::ui::TableViewCell> rowAt(int row);

    std::vector<std::shared_ptr<GXOWMenuView>> menuArray_;
    std::shared_ptr<platform::ui::View> menuBgView_;
    std::shared_ptr<platform::ui::ImageView> moneyBg_;
    std::shared_ptr<platform::ui::Label> moneyLabel_;
    std::shared_ptr<platform::ui::ImageView> countBg_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::vector<std::shared_ptr<OTMenu_InfoList>> listArray_;
};

}  // namespace gx
