// The base of every portrait store page: the portrait gift page without its title and rule (the
// store window shows the rule in its title area), with the tip panel at the bottom, the store's
// daily free gift and the claim view model of the turntables. A menu id without a page shows it
// unbound.
#pragma once

#include "sdk/gx/core/event_handle_view_model.h"
#include "sdk/gx/pages/page_class_table.h"
#include "sdk/gx/pages/portrait_base_page_cell.h"

#include "platform/ui/image_view.h"

#include <memory>
#include <string>

namespace gx {

class GXPorContentMallCell : public GXPorContentGiftCell {
public:
    static constexpr std::string_view kKind = "GXPorContentMallCell";

    static std::shared_ptr<GXPorContentMallCell> make(const GXPageServices& services);
    GXPorContentMallCell(const GXPageServices& services, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }

    platform::ui::ImageView& bottomBg() const { return *bottomBg_; }
    // The page's own tip on the bottom panel; pages fill it or hide it.
    platform::ui::Label& bottomTips() const { return bottomTipLabel(); }
    // Made on first use and kept for the cell's life.
    GXEventHandleViewModel& handleModel();

protected:
    void drawIt() override;
    // Taken: the received art at (307, 390, 68, 55) in front, no taps. Not taken: the gift at
    // (313, 390, 52, 55), taking taps.
    void setDayGiftTaken(bool taken) override;
    // The look right after a claim: the taken look here.
    void showDayGiftClaimed() override { setDayGiftTaken(true); }

private:
    std::shared_ptr<platform::ui::ImageView> bottomBg_;
    std::unique_ptr<GXEventHandleViewModel> handleModel_;
};

// The portrait store's page classes; the store pages register their menus.
class PortraitStorePageTable : public PageClassTable<GXPorContentMallCell> {
public:
    PortraitStorePageTable();
};

}  // namespace gx
