// The portrait page of menu 9: the daily-welfare track and the voucher corner on the portrait
// base page cell, laid out absolutely, with three games in the recommendation row.
#pragma once

#include "sdk/gx/pages/portrait_content_table.h"

#include "sdk/gx/pages/portrait_base_page_cell.h"
#include "sdk/gx/vouchers/day_welfare_page.h"

namespace gx {

class GXPorDayWelfareCell : public DayWelfarePage<GXPorContentGiftCell> {
public:
    static constexpr std::string_view kKind = "GXPorDayWelfareCell";
    static constexpr const char* kReuseIdentifier = "GXPorDayWelfareCell";
    static DayWelfareLayout layout();

    // Build with `make`, which lays out the views once the page is shared; the keyboard (or
    // null) is the search field's.
    static std::shared_ptr<GXPorDayWelfareCell> make(const GXPageServices& services, platform::ui::Keyboard* keyboard);
    GXPorDayWelfareCell(const GXPageServices& services, platform::ui::Keyboard* keyboard);
    std::string_view kind() const override { return kKind; }

protected:
    void drawIt() override;

private:
    void showTitle(const GXJHPropsModel& model) override;
    // Lays the count and its caption against the rules button beside them.
    void placeQualification();
};

// Menu class 9 shows the portrait voucher page in the portrait content table.
void addPortraitVoucherPages(PortraitPageTable& pages, platform::ui::Keyboard* keyboard);

}  // namespace gx
