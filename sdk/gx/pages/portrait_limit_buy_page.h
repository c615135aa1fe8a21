// The portrait limited-buy page of menu 7: the landscape page's packs, level gate, events and daily
// free gift on the portrait base page, with the rule texts and the pack rows laid out for portrait.
#pragma once

#include "sdk/gx/pages/limit_buy_page.h"
#include "sdk/gx/pages/portrait_content_table.h"

#include "platform/ui/image_view.h"

#include <memory>

namespace gx {

class GXPorJHLimitBuyCell : public GXPorContentGiftCell {
public:
    static constexpr std::string_view kKind = "GXPorJHLimitBuyCell";

    // Built with `make`, which lays out the views once the page is shared.
    static std::shared_ptr<GXPorJHLimitBuyCell> make(const GXPageServices& services);
    explicit GXPorJHLimitBuyCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }

    // Acts only for menu "7".
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;

    platform::ui::TableView& tableView() const { return *packs_->tableView(); }
    platform::ui::ImageView& bottomTipBg() const { return *bottomTipBg_; }
    platform::ui::Label& nolistLabel() const { return *nolistLabel_; }
    const std::vector<List>& listArray() const { return packs_->listArray(); }

    void describe(nlohmann::json& out) const override;

protected:
    void drawIt() override;

private:
    // The daily gift button's look: taken (untappable) or not, in front either way.

    GXJHPropsModel model_;
    std::unique_ptr<LimitBuyPackTable> packs_;
    std::shared_ptr<platform::ui::ImageView> bottomTipBg_;
    std::shared_ptr<platform::ui::Label> nolistLabel_;
};

// Menu class 7 shows the portrait limited-buy page in the portrait content table.
void addPortraitLimitBuyPages(PortraitPageTable& pages);

}  // namespace gx
