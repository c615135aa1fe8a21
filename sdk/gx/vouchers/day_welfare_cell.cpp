// The landscape daily-welfare voucher page.
#include "sdk/gx/vouchers/day_welfare_cell.h"

#include <nlohmann/json.hpp>

namespace gx {

// Places the landscape voucher page and ties its corner labels to the width of the title. make
// shares the page first and then builds the corner's views. On a menu 9 binding showTitle runs
// before the corner is bound and keeps the measured width in titleWidth_, which the constructor's
// block reads later, when the qualification labels are shown. addVoucherPages registers make as
// the builder for menu class 9.
DayWelfareLayout GXDayWelfareCell::layout() {
    // The base cell's title starts at 28, its bottom line ends at 91, its left line starts at 20
    // and the title label ends at 545; the frames below are placed against those.
    DayWelfareLayout l;
    l.landscapeScale = true;
    l.searchField = {28, 91 + 4, 130, 18};
    l.searchBtn = {28 + 130 + 10, 91 + 2, 45, 20};
    l.recordBtn = {405, 91, 75, 26};
    l.voucherRuleBtn = {320, 91, 75, 26};
    l.progressBg = {28 + 85, 93 + 20 + 32, 265, 12};
    l.dayX = 113 - 28;
    l.dayY = 91 + 34;
    l.subLabel = {545 + 5, 85, 35, 20};
    l.exchangeCountLabel = {150, 70, 100, 20};
    l.voucherBg = {20 - 5, 180, 465, 187};
    l.voucherBgArt = "GXFUNSDK.bundle/gifts/bg_voucher.png";
    l.tableTop = 30;
    l.tableWidth = 445;
    l.recommended = 4;
    l.takenGift = {478, 305, 68, 55};
    return l;
}

GXDayWelfareCell::GXDayWelfareCell(const GXPageServices& services, platform::ui::Keyboard* keyboard)
    : DayWelfarePage(services, std::string(kKind), keyboard, layout(), [this] {
          // titleWidth_ is already in points, so only the offset goes through L; scaling the sum
          // would scale the width twice.
          corner_.exchangeCountLabel().setFrame({titleWidth_ + L(75), L(70), L(100), L(20)});
      }) {
    setAccessibilityId("gx.page.daywelfare");
}

std::shared_ptr<GXDayWelfareCell> GXDayWelfareCell::make(const GXPageServices& services,
                                                         platform::ui::Keyboard* keyboard) {
    auto cell = std::make_shared<GXDayWelfareCell>(services, keyboard);
    // weak_from_this is empty until a shared_ptr owns the page, so this can't move into the
    // constructor: replies that lock an empty owner do nothing.
    cell->corner_.build(cell->contentView(), cell->weak_from_this());
    return cell;
}

void GXDayWelfareCell::showTitle(const GXJHPropsModel& model) {
    topTipLabel().setText(model.rule_1);
    titleWidth_ = placeTitle("128礼包").width;
    corner_.subLabel().setFrame({titleWidth_ + L(35), L(75), L(35), L(10)});
}

void addVoucherPages(GiftPageTable& pages, platform::ui::Keyboard* keyboard) {
    pages.add(9, GXDayWelfareCell::kKind, [keyboard](const GXPageServices& services) -> std::shared_ptr<GXRightViewCell> {
        return GXDayWelfareCell::make(services, keyboard);
    });
}

}  // namespace gx
