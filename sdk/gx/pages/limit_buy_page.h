// The limited-buy page of menu 7: the packs the server offers the player, one row each with its
// name, the time left to buy it, its props and a price button; the level-gate line when there are
// none.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/gifts_content_table.h"

#include "platform/ui/scroll_view.h"

#include <memory>
#include <string>
#include <vector>

namespace gx {

// "hh:mm:ss" of the time left within a day, each part at least two digits (3725 → "01:02:05").
std::string limitBuyTimeText(double seconds);

// One pack row.
class GXLimitBuyChildCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXLimitBuyChildCell";

    // `services` outlive the row.
    explicit GXLimitBuyChildCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    // Shows the pack and starts its countdown under "7-<good_id><good_name>xg", or cancels that key
    // when the pack is bought or out of time. The row then shows only that key's ticks; a countdown
    // it started for an earlier pack still reports its end.
    void binData(const List& pack);
    void getBtnClick();
    void setEventHandlerBlock(GXEventHandler handler) { eventHandler_ = std::move(handler); }

    const std::string& timeKey() const { return timeKey_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::Label& titleLabel() const { return *titleLabel_; }
    platform::ui::Label& countLabel() const { return *countLabel_; }
    platform::ui::ScrollView& scrollView() const { return *scrollView_; }
    platform::ui::Button& getBtn() const { return *getBtn_; }

    void describe(nlohmann::json& out) const override;

private:
    double L(double x) const { return services_.kit.L(x); }
    void send(int type, const nlohmann::json& data) const;

    GXPageServices services_;
    List listmodel_;
    std::string timeKey_;
    GXEventHandler eventHandler_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Button> getBtn_;
};

class GXJHLimitBuyCell : public GXRightViewCell {
public:
    static constexpr std::string_view kKind = "GXJHLimitBuyCell";
    static constexpr const char* kLevelGate = "等级尚未达到，无法激活礼包。";

    explicit GXJHLimitBuyCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    // Acts only for menu "7".
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;

    platform::ui::TableView& tableView() const { return *tableView_; }
    platform::ui::ImageView& bottomTipBg() const { return *bottomTipBg_; }
    platform::ui::Label& nolistLabel() const { return *nolistLabel_; }
    const std::vector<List>& listArray() const { return listArray_; }

private:
    void drawIt();

    GXJHPropsModel model_;
    std::vector<List> listArray_;
    std::uint64_t binding_ = 0;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::ImageView> bottomTipBg_;
    std::shared_ptr<platform::ui::Label> nolistLabel_;
};

// Menu 7 shows the limited-buy page.
void addLimitBuyPages(GiftPageTable& pages);

}  // namespace gx
