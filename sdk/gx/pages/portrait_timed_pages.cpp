// The portrait timed and welfare pages' shared binding, claims and registration.
#include "sdk/gx/pages/portrait_timed_pages.h"

#include "sdk/gx/pages/portrait_holiday_page.h"
#include "sdk/gx/pages/portrait_limit_time_page.h"
#include "sdk/gx/pages/portrait_online_page.h"

namespace gx {

using platform::ui::Color;

platform::ui::AttributedString ruleParagraphText(std::string_view text) {
    platform::ui::TextAttributes style;
    style.paragraph = platform::ui::ParagraphStyle{.alignment = platform::ui::TextAlignment::Left,
                                                   .lineSpacing = 2,
                                                   .firstLineHeadIndent = 15};
    return platform::ui::AttributedString(text, style);
}

PortraitGiftPage::PortraitGiftPage(const GXPageServices& services, std::string reuseIdentifier)
    : GXPorContentGiftCell(services, std::move(reuseIdentifier)) {}

void PortraitGiftPage::bindCommon(const std::string& menuId, std::int64_t dayGiftGet, const std::string& bottomTip,
                                  const std::string& title) {
    pageMenuId_ = menuId;
    std::weak_ptr<View> weak = weak_from_this();
    const bool taken = dayGiftGet != 0;
    services().kit.loop.post([weak, taken] {
        if (const auto self = weak.lock()) static_cast<PortraitGiftPage&>(*self).setDayGiftTaken(taken);
    });
    platform::ui::TextAttributes tip;
    tip.fontName = "FZLanTingKanHei-R-GBK";
    tip.fontSize = P(10);
    tip.color = Color::rgb(114, 68, 11);
    tip.shadow = platform::ui::TextShadow{{0, 1}, 0, Color::rgb(244, 241, 233)};
    bottomTipLabel().setAttributedText(platform::ui::AttributedString(bottomTip, tip));
    titleLabel().setText(title);
}

void PortraitGiftPage::setDayGiftTaken(bool taken) {
    auto& button = dayGiftImage();
    if (taken) {
        button.setBackgroundImage(services().kit.images, "GXFUNSDK.bundle/mall/img_float_giftgeted");
        button.setUserInteractionEnabled(false);
        button.setFrame({P(305), P(470), P(68), P(55)});
    } else {
        button.setUserInteractionEnabled(true);
        button.setBackgroundImage(services().kit.images, "GXFUNSDK.bundle/gifts/img_float_gift");
        button.setFrame({P(313), P(465), P(62), P(60)});
    }
    if (button.superview()) button.superview()->bringSubviewToFront(button);
}

void PortraitGiftPage::dayGiftImageClick() {
    const std::string menuId = pageMenuId_;
    claimDailyGift(
        viewModel(), services().kit, menuId, userInfo, weak_from_this(),
        [](View& self) {
            auto& page = static_cast<PortraitGiftPage&>(self);
            page.setDayGiftTaken(true);
            const platform::ui::Rect f = page.claimedDayGiftFrame();
            page.dayGiftImage().setFrame({page.P(f.minX()), page.P(f.minY()), page.P(f.size.width), page.P(f.size.height)});
        },
        [menuId](View& self) { static_cast<PortraitGiftPage&>(self).sendEvent(GXSubviewEventRefresh, menuId); });
}

void PortraitGiftPage::claim(const std::string& goodId, const std::string& remark, const std::string& path) {
    claimReward(viewModel(), services().client.shower(), pageMenuId_, goodId, remark, userInfo, path, weak_from_this(),
                [](View& self) {
                    auto& page = static_cast<PortraitGiftPage&>(self);
                    page.sendEvent(GXSubviewEventRefresh, page.pageMenuId_);
                });
}

void PortraitGiftPage::describe(nlohmann::json& out) const {
    GXPorContentGiftCell::describe(out);
    out["menu_id"] = pageMenuId_;
}

namespace {

template <class Page>
void addPage(PortraitPageTable& pages, int menu) {
    pages.add(menu, Page::kKind, [](const GXPageServices& services) -> std::shared_ptr<GXPorContentGiftCell> {
        return Page::make(services);
    });
}

}  // namespace

void addPortraitTimedAndWelfarePages(PortraitPageTable& pages) {
    addPage<GXPorLimiltTimeGiftCell>(pages, 2);
    addPage<GXPorOnlineWelfareCell>(pages, 8);
    addPage<GXPorHolidayWelfareCell>(pages, 10);
}

}  // namespace gx
