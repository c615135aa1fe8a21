// The landscape welfare turntable page.
#include "sdk/gx/store/welfare_turntable_page.h"

#include "sdk/gx/store/bug_turntable_page.h"
#include "sdk/gx/store/super_turntable_page.h"

namespace gx {

using platform::ui::Rect;

namespace {

WheelPageLook welfareLook() {
    return {"gx.welfare", "GXFUNSDK.bundle/mall/turnable_welfare", "GXFUNSDK.bundle/mall/bg_welfareitem", 21,
            {92, 90},     {138, 134},                              "/getprop/welfare",                     welfareWheel()};
}

}  // namespace

GXWelfareTurnTableCell::GXWelfareTurnTableCell(const GXPageServices& services)
    : GXWheelPageCell(services, std::string(kKind), welfareLook()) {
    const Rect area = cellContentImage().frame();
    advertBg_ = platform::ui::makeView<platform::ui::ImageView>(
        {area.maxX() - L(156), area.minY() + L(2), L(146), L(43)});
    advertBg_->setImage(services.kit.images, "GXFUNSDK.bundle/mall/bg_welfareadvi");
    advertBg_->setUserInteractionEnabled(true);
    advertBg_->setAccessibilityId("gx.welfare.advert");
    // Above the key plate, below the panel.
    contentView().insertSubview(advertBg_, contentView().subviews().size());
    contentView().bringSubviewToFront(welfareBg());
    contentView().bringSubviewToFront(lotteryBtnfive());
    contentView().bringSubviewToFront(lotteryBtnOne());
}

void GXWelfareTurnTableCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXTurnTablePropsModel>(&found->second);
    model_ = model ? *model : GXTurnTablePropsModel{};
    menuId_ = model_.menu_id;
    queueDayGiftLook(model_.day_gift_get != 0);
    topTipLabel().setText(model_.rule_1);
    const WTMenu_Info info = model_.menu_info.value_or(WTMenu_Info{});
    if (!showWheel(!info.items.empty())) return;
    bindWheel(info.welfare_nums, info.items, info.title, info.rule_content, info.rare_items);
}

void GXWelfareTurnTableCell::dayGiftImageClick() { claimDayGift(model_.menu_id); }

void addStorePages(GiftPageTable& pages) {
    pages.add(12, GXWelfareTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXWelfareTurnTableCell>(services); });
    pages.add(13, GXSuperTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXSuperTurnTableCell>(services); });
    pages.add(15, GXBugTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXBugTurnTableCell>(services); });
}

}  // namespace gx
