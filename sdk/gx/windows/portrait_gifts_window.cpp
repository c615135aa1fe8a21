// The portrait gifts window.
#include "sdk/gx/windows/portrait_gifts_window.h"

#include <algorithm>

namespace gx {

using platform::ui::Rect;

GXJHPorPropsGiftsView::GXJHPorPropsGiftsView(MallMenuType type, GiftWindowServices services)
    : GiftWindowBase(type, false, std::move(services)) {
    setAccessibilityId(idPrefix());
    propsMenuView_ = std::make_unique<GXPorGiftsMenuView>(services_.page.kit, services_.page.client, idPrefix());
    dataVC_ = std::make_unique<GXPorContentViewController>(services_.page, services_.portraitPages, idPrefix() + ".content");
    drawIt();
}

void GXJHPorPropsGiftsView::drawIt() {
    auto& images = services_.page.kit.images;
    setFrame(designBox(services_.page.kit.screen(), false));

    propsMenuView_->collectionView()->setFrame({P(22), P(42), P(325), P(36)});
    addSubview(propsMenuView_->collectionView());

    // The discount panel sits two units higher under its own art; the close button follows it.
    backBgView_ = platform::ui::makeView<platform::ui::ImageView>({P(5), P(discount() ? 75 : 77), P(365), P(520)});
    backBgView_->setImage(images, portraitArt(discount() ? "bg_supergifts_dis" : "bg_supergifts"));
    backBgView_->setUserInteractionEnabled(true);
    backBgView_->setAccessibilityId(idPrefix() + ".background");
    addSubview(backBgView_);

    dataVC_->tableView()->setFrame({0, P(77), P(375), P(525)});
    addSubview(dataVC_->tableView());

    // The button hangs 5 units past the window's left edge; where that edge is the safe area's, it
    // stays in the safe area so the whole of it takes taps.
    const double closeX = std::max(P(-5), safeArea(services_.page.kit.screen()).minX() - frame().origin.x);
    closeButton_ = platform::ui::makeView<platform::ui::Button>({closeX, backBgView_->frame().maxY() + P(14), P(55), P(42)});
    closeButton_->setBackgroundImage(images, portraitArt("main_close_gift"));
    closeButton_->setAccessibilityId(idPrefix() + ".close");
    addSubview(closeButton_);

    sdkVersion_ = std::make_shared<platform::ui::Label>();
    sdkVersion_->setFont("FZCuYuan-M03S", P(12));
    sdkVersion_->setTextColor(platform::ui::Color::white());
    sdkVersion_->setAlignment(platform::ui::TextAlignment::Right);
    sdkVersion_->setText(std::string("V") + kSdkVersion);
    sdkVersion_->setAccessibilityId(idPrefix() + ".version");
}

void GXJHPorPropsGiftsView::showWithIndex(platform::ui::View& host, std::size_t position) {
    if (shown() || closed()) return;
    // The blocks hold the window weakly; the window holds its parts.
    const std::weak_ptr<View> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<GXJHPorPropsGiftsView>(weak.lock()); };
    wireClose(*closeButton_);
    propsMenuView_->setCellMenuSelectedBlock([self](const MenuItemRef& item, int row) {
        if (const auto window = self()) window->menuSelected(item, row);
    });
    dataVC_->setEventHandlerBlock([self](int type, const nlohmann::json& data, const std::string& menuId) {
        if (const auto window = self()) window->handleSubviewEvenType(type, data, menuId);
    });
    dataVC_->setSelectBlock([self](int index) {
        if (const auto window = self()) window->lastindex_ = index;
    });

    setFrame(designBox(services_.page.kit.screen(), false));
    sdkVersion_->setFrame({bounds().size.width - P(70), bounds().size.height - P(15), P(60), P(15)});
    addSubview(sdkVersion_);
    present(host, idPrefix());

    dataVC_->setUserInfo(userInfo());
    propsMenuView_->setUserInfo(userInfo());
    opening_ = openingIndex(position);
    setIndex(opening_);
    // The strip selects the opening tab on the next turn and loads it again then.
    bindMenu(menuList(), static_cast<int>(opening_));
    lastindex_ = 0;
    loadDataSourcesWithItem(openingItem(), 0);
    observePayments();
}

void GXJHPorPropsGiftsView::bindMenu(const std::vector<MenuItemRef>& items, int row) {
    propsMenuView_->bindMeniWithArray(items, row);
}

void GXJHPorPropsGiftsView::bindViewWithItem(const MenuItemRef& item, int subViewIndex) {
    dataVC_->bindViewWithEvent(item->menu_id, viewModel_.mDict(), subViewIndex);
    lastMenu_ = item;
}

}  // namespace gx
