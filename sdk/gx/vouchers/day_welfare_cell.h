// The landscape page of menu 9: the daily-welfare track and the voucher corner on the landscape
// base page cell, with four games in the recommendation row; and the page table's row for it.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/gifts_content_table.h"
#include "sdk/gx/vouchers/day_welfare_page.h"

namespace gx {

class GXDayWelfareCell : public DayWelfarePage<GXRightViewCell> {
public:
    static constexpr std::string_view kKind = "GXDayWelfareCell";
    static DayWelfareLayout layout();

    // Build with `make`, which adds the page's views once the page is shared.
    static std::shared_ptr<GXDayWelfareCell> make(const GXPageServices& services, platform::ui::Keyboard* keyboard);
    GXDayWelfareCell(const GXPageServices& services, platform::ui::Keyboard* keyboard);
    std::string_view kind() const override { return kKind; }

private:
    void showTitle(const GXJHPropsModel& model) override;

    // The title text's width at the last binding, in points.
    double titleWidth_ = 0;
};

// Menu class 9 shows the voucher page; `keyboard` (or null) serves its search field and the
// exchange dialog's fields.
void addVoucherPages(GiftPageTable& pages, platform::ui::Keyboard* keyboard);

}  // namespace gx
