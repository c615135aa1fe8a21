// The portrait daily-welfare voucher page.
#include "sdk/gx/vouchers/por_day_welfare_cell.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace gx {

using platform::ui::Color;

// Supplies the absolute portrait geometry of the daily-welfare page and builds that page on the
// portrait base cell. The constructor hands DayWelfarePage the layout and a callback to
// placeQualification(), which needs the corner's views because it measures the count label. make()
// creates the shared cell and then draws it, and the page table uses make() as its factory for
// menu class 9.
DayWelfareLayout GXPorDayWelfareCell::layout() {
    DayWelfareLayout l;
    l.landscapeScale = false;
    l.searchField = {30, 65, 130, 18};
    l.searchBtn = {165, 64, 45, 20};
    l.recordBtn = {265, 60, 75, 26};
    l.voucherRuleBtn = {265, 30, 75, 26};
    l.progressBg = {60, 430, 265, 12};
    l.dayX = 35;
    l.dayY = 410;
    l.subLabel = {195, 25, 35, 20};
    l.exchangeCountLabel = {228, 25, 50, 20};
    // Below the search field, 16 units down.
    l.voucherBg = {28, 65 + 18 + 16, 315, 300};
    l.voucherBgArt = "GXFUNSDK.bundle/portrait/bg_voucher.png";
    l.tableTop = 32;
    l.tableWidth = 315;
    l.recommended = 3;
    l.takenGift = {305, 470, 68, 55};
    return l;
}

GXPorDayWelfareCell::GXPorDayWelfareCell(const GXPageServices& services, platform::ui::Keyboard* keyboard)
    : DayWelfarePage(services, kReuseIdentifier, keyboard, layout(), [this] { placeQualification(); }) {
    setAccessibilityId("gx.porpage.daywelfare");
}

void GXPorDayWelfareCell::placeQualification() {
    // The count stands where the layout puts it unless its text would then run under the rules
    // button; the caption keeps its place just before it.
    const DayWelfareLayout l = layout();
    platform::ui::Label& count = corner_.exchangeCountLabel();
    const double width = count.sizeThatFits(services().kit.fonts, 0).width;
    // At scale 1 with the rules button at 265, a text 20 wide could start at 242, so the layout's
    // 228 wins; a text 40 wide is pulled left to 222.
    const double x = std::min(P(l.exchangeCountLabel.minX()), corner_.voucherRuleBtn().frame().minX() - P(3) - width);
    count.setFrame({x, P(l.exchangeCountLabel.minY()), std::min(P(l.exchangeCountLabel.size.width), width + P(3)),
                    P(l.exchangeCountLabel.size.height)});
    // The caption ends at 195 + 35 = 230 and the count starts at 228, so the gap is -2. Keeping
    // that small overlap makes the caption follow the count by the same offset wherever it lands.
    const double captionGap = l.exchangeCountLabel.minX() - l.subLabel.maxX();
    corner_.subLabel().setFrame({x - P(captionGap) - P(l.subLabel.size.width), P(l.subLabel.minY()), P(l.subLabel.size.width),
                                 P(l.subLabel.size.height)});
}

std::shared_ptr<GXPorDayWelfareCell> GXPorDayWelfareCell::make(const GXPageServices& services,
                                                               platform::ui::Keyboard* keyboard) {
    // Drawing waits until make_shared has returned, because weak_from_this() yields an empty
    // pointer while the constructor is still running.
    auto cell = std::make_shared<GXPorDayWelfareCell>(services, keyboard);
    cell->drawIt();
    return cell;
}

void GXPorDayWelfareCell::drawIt() {
    GXPorContentGiftCell::drawIt();
    corner_.build(contentView(), weak_from_this());
}

// Of the model only rule_1 is shown; the title is a fixed text.
void GXPorDayWelfareCell::showTitle(const GXJHPropsModel& model) {
    platform::ui::TextAttributes tip;
    tip.fontName = "FZLanTingKanHei-R-GBK";
    tip.fontSize = P(10);
    tip.color = Color::rgb(114, 68, 11);
    tip.shadow = platform::ui::TextShadow{{0, 1}, 0, Color::rgb(244, 241, 233)};
    bottomTipLabel().setAttributedText(platform::ui::AttributedString(model.rule_1, tip));
    titleLabel().setText("128礼包");
}

void addPortraitVoucherPages(PortraitPageTable& pages, platform::ui::Keyboard* keyboard) {
    // The factory keeps the raw keyboard pointer, so a keyboard that is not null has to outlive
    // the page table's use of it.
    pages.add(9, GXPorDayWelfareCell::kKind, [keyboard](const GXPageServices& services) -> std::shared_ptr<GXPorContentGiftCell> {
        return GXPorDayWelfareCell::make(services, keyboard);
    });
}

}  // namespace gx
