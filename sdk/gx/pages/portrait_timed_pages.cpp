// The portrait timed and welfare pages' shared binding, claims and registration.
#include "sdk/gx/pages/portrait_timed_pages.h"

#include "sdk/gx/pages/portrait_holiday_page.h"
#include "sdk/gx/pages/portrait_limit_time_page.h"
#include "sdk/gx/pages/portrait_online_page.h"

namespace gx {


// Gives the portrait gift pages one way to bind and to claim. bindCommon stores the menu id, and
// both claim paths read that stored id later, so a page has to be bound before a claim can name
// its menu. A reward claim that succeeds comes back as a refresh event, and the last function ties
// each menu number to the page class that shows it.
PortraitGiftPage::PortraitGiftPage(const GXPageServices& services, std::string reuseIdentifier)
    : GXPorContentGiftCell(services, std::move(reuseIdentifier)) {}

void PortraitGiftPage::bindCommon(const std::string& menuId, std::int64_t dayGiftGet, const std::string& bottomTip,
                                  const std::string& title) {
    pageMenuId_ = menuId;
    queueDayGiftLook(dayGiftGet != 0);
    setBottomTip(bottomTip);
    titleLabel().setText(title);
}

void PortraitGiftPage::dayGiftImageClick() { claimDayGift(pageMenuId_); }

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
