// The welfare turntable page, and the landscape one's banner.
#include "sdk/gx/store/welfare_turntable_page.h"

#include "sdk/gx/store/bug_turntable_page.h"
#include "sdk/gx/store/super_turntable_page.h"

namespace gx {

using platform::ui::Rect;

namespace {

// Supplies the welfare wheel's look, binds its menu record to the shared wheel page, and adds the
// landscape banner. Each bind replaces the stored model, which dayGiftImageClick later reads for
// its claim. The templates serve both orientations through their base class, while the cell class
// is landscape only. addStorePages registers the makers of the landscape store pages.
WheelPageLook welfareLook() {
    return {"gx.welfare", "GXFUNSDK.bundle/mall/turnable_welfare", "GXFUNSDK.bundle/mall/bg_welfareitem", 21,
            {92, 90},     {138, 134},                              "/getprop/welfare",                     welfareWheel()};
}

}  // namespace

template <class Base>
GXWelfareTurnTable<Base>::GXWelfareTurnTable(const GXPageServices& services, std::string kind)
    : GXWheelPage<Base>(services, std::move(kind), welfareLook()) {}

template <class Base>
void GXWelfareTurnTable<Base>::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXTurnTablePropsModel>(&found->second);
    // A missing entry or one holding another model type gives a default model, so nothing from the
    // previous bind stays behind.
    model_ = model ? *model : GXTurnTablePropsModel{};
    // The base class depends on the template parameter, so its members are found only through
    // `this->`.
    this->menuId_ = model_.menu_id;
    this->queueDayGiftLook(model_.day_gift_get != 0);
    this->setRuleLine(model_.rule_1, model_.rule_2);
    const WTMenu_Info info = model_.menu_info.value_or(WTMenu_Info{});
    // Without menu info the item list is empty, so showWheel is passed false. When it returns
    // false, bindWheel is skipped.
    if (!this->showWheel(!info.items.empty())) return;
    this->bindWheel(info.welfare_nums, info.items, info.title, info.rule_content, info.rare_items);
}

template <class Base>
void GXWelfareTurnTable<Base>::dayGiftImageClick() {
    this->claimDayGift(model_.menu_id);
}

// The template bodies are in this file, and the header declares these two instantiations extern.
// Another base class needs a line in both places.
template class GXWelfareTurnTable<GXPropsRightBaseCell>;
template class GXWelfareTurnTable<GXPorContentMallCell>;

GXWelfareTurnTableCell::GXWelfareTurnTableCell(const GXPageServices& services)
    : GXWelfareTurnTable(services, std::string(kKind)) {
    const Rect area = cellContentImage().frame();
    // The banner starts 156 units left of the content's right edge and is 146 wide, which leaves a
    // margin of 10.
    advertBg_ = platform::ui::makeView<platform::ui::ImageView>(
        {area.maxX() - L(156), area.minY() + L(2), L(146), L(43)});
    advertBg_->setImage(services.kit.images, "GXFUNSDK.bundle/mall/bg_welfareadvi");
    advertBg_->setUserInteractionEnabled(true);
    advertBg_->setAccessibilityId("gx.welfare.advert");
    // Above the key plate, below the panel.
    contentView().insertSubview(advertBg_, contentView().subviews().size());
    // Each call puts its view in front of the previous one, so the order matters: panel, five-draw
    // button, then the one-draw button on top.
    contentView().bringSubviewToFront(welfareBg());
    contentView().bringSubviewToFront(lotteryBtnfive());
    contentView().bringSubviewToFront(lotteryBtnOne());
}

// Only makers are stored here; a page is built when its maker is called, with the services given
// then.
void addStorePages(GiftPageTable& pages) {
    pages.add(12, GXWelfareTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXWelfareTurnTableCell>(services); });
    pages.add(13, GXSuperTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXSuperTurnTableCell>(services); });
    pages.add(15, GXBugTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXBugTurnTableCell>(services); });
}

}  // namespace gx
