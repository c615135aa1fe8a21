// The limited-buy page of menu 7: the packs the server offers the player, one row each with its
// name, the time left to buy it, its props and a price button; the level-gate line when there are
// none.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/gifts_content_table.h"

#include "platform/ui/scroll_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx {

// The menu whose data both orientations' limited-buy pages bind.
inline constexpr const char* kLimitBuyMenu = "7";

// "hh:mm:ss" of the time left within a day, each part at least two digits (3725 → "01:02:05").
std::string limitBuyTimeText(double seconds);

// Where a pack row puts its parts in one orientation; the binding is the same in both. Frames are
// design units of the orientation's scale.
struct LimitBuyRowLayout {
    std::string_view kind;
    std::string idPrefix;  // "gx.limitbuy": the parts are "<prefix>.pack.name", ...
    bool portrait;
    const char* backgroundArt;
    platform::ui::Rect background, title, count, items, buy;
    platform::ui::TextAlignment countAlignment;
    double tilePitch, tileWidth;
    // Points added to the tiles' content width.
    double trailingPoints;
};
const LimitBuyRowLayout& landscapeLimitBuyRow();
const LimitBuyRowLayout& portraitLimitBuyRow();

// One pack row.
class GXLimitBuyChildCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXLimitBuyChildCell";

    // `services` outlive the row.
    explicit GXLimitBuyChildCell(const GXPageServices& services, const LimitBuyRowLayout& layout = landscapeLimitBuyRow());
    std::string_view kind() const override { return layout_.kind; }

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
    double D(double x) const { return layout_.portrait ? services_.kit.P(x) : services_.kit.L(x); }
    platform::ui::Rect D(const platform::ui::Rect& r) const {
        return {D(r.minX()), D(r.minY()), D(r.size.width), D(r.size.height)};
    }
    void send(int type, const nlohmann::json& data) const;

    GXPageServices services_;
    const LimitBuyRowLayout& layout_;
    List listmodel_;
    std::string timeKey_;
    GXEventHandler eventHandler_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> countLabel_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Button> getBtn_;
};

// The portrait pack row.
class GXPorLimitBuyChildCell : public GXLimitBuyChildCell {
public:
    static constexpr std::string_view kKind = "GXPorLimitBuyChildCell";
    explicit GXPorLimitBuyChildCell(const GXPageServices& services) : GXLimitBuyChildCell(services, portraitLimitBuyRow()) {}
};

// The pack table both limited-buy pages show: one row per pack of the bound model, row events
// passed to the page while it lives. The page owns it and adds its table.
class LimitBuyPackTable {
public:
    using RowMaker = std::function<std::shared_ptr<GXLimitBuyChildCell>()>;
    // `page` owns the table; `send` is its event sink, called only while `page` lives.
    LimitBuyPackTable(const GXViewKit& kit, std::string rowKind, RowMaker makeRow, double rowHeight,
                      const std::string& idPrefix, platform::ui::View& page, GXEventHandler send);
    ~LimitBuyPackTable();
    LimitBuyPackTable(const LimitBuyPackTable&) = delete;
    LimitBuyPackTable& operator=(const LimitBuyPackTable&) = delete;

    // Takes the model's packs (none without a list) and reloads; true when there are packs.
    bool bind(const GXJHPropsModel& model);
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return table_; }
    const std::vector<List>& listArray() const { return listArray_; }

private:
    std::string rowKind_;
    std::string idPrefix_;
    platform::ui::View& page_;
    GXEventHandler send_;
    std::vector<List> listArray_;
    std::shared_ptr<platform::ui::TableView> table_;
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

    platform::ui::TableView& tableView() const { return *packs_->tableView(); }
    platform::ui::ImageView& bottomTipBg() const { return *bottomTipBg_; }
    platform::ui::Label& nolistLabel() const { return *nolistLabel_; }
    const std::vector<List>& listArray() const { return packs_->listArray(); }

    void describe(nlohmann::json& out) const override;

private:
    void drawIt();

    GXJHPropsModel model_;
    std::uint64_t binding_ = 0;
    std::unique_ptr<LimitBuyPackTable> packs_;
    std::shared_ptr<platform::ui::ImageView> bottomTipBg_;
    std::shared_ptr<platform::ui::Label> nolistLabel_;
};

// Menu 7 shows the limited-buy page.
void addLimitBuyPages(GiftPageTable& pages);

}  // namespace gx
