// The pages' shared binding and claims.
#include "sdk/gx/pages/gift_page_base.h"

#include "sdk/gx/views/view_kit.h"


namespace gx {

// Carries the part of binding and claiming that several gift pages have in common. bindCommon
// stores the menu id and both claims read it back later, so a page has to be bound before a claim
// can name its menu. Work that finishes later, on the loop or after a request, reaches the page
// through a weak reference and does nothing once the page is gone.
GiftPageBase::GiftPageBase(const GXPageServices& services, std::string_view className)
    : GXRightViewCell(services, std::string(className)) {}

void GiftPageBase::dayGiftImageClick() { claimDayGift(pageMenuId_); }

void GiftPageBase::bindCommon(const std::string& menuId, std::int64_t dayGiftGet, const std::string& topTip,
                              const std::string& title) {
    pageMenuId_ = menuId;
    std::weak_ptr<View> weak = weak_from_this();
    const bool taken = dayGiftGet != 0;
    services().kit.loop.post([weak, taken] {
        if (const auto self = weak.lock()) static_cast<GiftPageBase&>(*self).setDayGiftTaken(taken);
    });
    topTipLabel().setText(topTip);
    titleLabel().setText(title);
    // The huge width limit keeps the title from wrapping, so the frame below grows with the text.
    const platform::ui::Size size =
        services().kit.measure(titleLabel(), title, 1e6);
    titleLabel().setFrame({L(30), L(62), size.width, size.height});
}

void GiftPageBase::claim(const std::string& goodId, const std::string& remark, const std::string& path) {
    claimReward(viewModel(), showMessage(), pageMenuId_, goodId, remark, userInfo(), path, weak_from_this(), [](View& self) {
        auto& page = static_cast<GiftPageBase&>(self);
        // The id is read when the reply arrives, so the refresh names the menu bound at that
        // moment.
        page.sendEvent(GXSubviewEventRefresh, page.pageMenuId_);
    });
}

platform::ui::View* GiftPageBase::ancestorOfKind(std::string_view kind) const { return gx::ancestorOfKind(*this, kind); }

}  // namespace gx
