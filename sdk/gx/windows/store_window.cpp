// The landscape store window.
#include "sdk/gx/windows/store_window.h"

#include "sdk/gx/windows/gifts_window.h"

namespace gx {
namespace {

using platform::ui::Rect;

constexpr const char* kIdPrefix = "gx.store";

}  // namespace

// `services` is moved into the base, so everything after that reads services_. Both controllers
// have to exist before drawIt(), which places their table views.
GXJHPropsMallView::GXJHPropsMallView(GiftWindowServices services, StorePageTable pages)
    : GiftWindowBase(MallMenuType::Store, true, std::move(services)) {
    setAccessibilityId(kIdPrefix);
    propsMenuVC_ = std::make_unique<GXJHPropsMenuController>(services_.page.kit, services_.page.client, kIdPrefix);
    rightDataVC_ = std::make_unique<GXPropsMallRightBaseController>(services_.page, std::move(pages));
    drawIt();
}

// Builds the fixed view tree without showing it: the window holds the background, and the
// background holds the sash, both tables and the close button. showWithIndex later wires the
// actions and adds the tree to a host.
void GXJHPropsMallView::drawIt() {
    auto& images = services_.page.kit.images;
    setFrame(designBox(services_.page.kit.screen(), true));

    backBgView_ = platform::ui::makeView<platform::ui::ImageView>(bounds());
    backBgView_->setImage(images, mallArt("bgcon_supermall"));
    // The tables and the close button are subviews of this image view, so it has to accept touches
    // for them to receive any.
    backBgView_->setUserInteractionEnabled(true);
    backBgView_->setAccessibilityId(std::string(kIdPrefix) + ".background");
    addSubview(backBgView_);

    auto sash = platform::ui::makeView<platform::ui::ImageView>({L(48), L(215), L(190), L(160)});
    sash->setImage(images, mallArt("image_sash"));
    sash->setAccessibilityId(std::string(kIdPrefix) + ".sash");
    backBgView_->addSubview(sash);

    propsMenuVC_->tableView()->setFrame({L(28), L(66), L(75), L(260)});
    backBgView_->addSubview(propsMenuVC_->tableView());
    rightDataVC_->tableView()->setFrame({L(105), 0, L(562), L(375)});
    backBgView_->addSubview(rightDataVC_->tableView());

    // The content table spans 105 to 667 design units and the button 539 to 599, so they overlap.
    // The button is added after the table to stay on top and get the taps.
    closeButton_ = platform::ui::makeView<platform::ui::Button>({L(539), L(30), L(60), L(60)});
    closeButton_->setBackgroundImage(images, mallArt("main_close"));
    closeButton_->setAccessibilityId(std::string(kIdPrefix) + ".close");
    backBgView_->addSubview(closeButton_);

    // The label gets no frame and no parent here; showWithIndex places it from the bottom of the
    // bounds and adds it to the window.
    sdkVersion_ = std::make_shared<platform::ui::Label>();
    sdkVersion_->setFont("FZCuYuan-M03S", L(12));
    sdkVersion_->setTextColor(platform::ui::Color::white());
    sdkVersion_->setAlignment(platform::ui::TextAlignment::Left);
    sdkVersion_->setText(std::string("V") + kSdkVersion);
    sdkVersion_->setAccessibilityId(std::string(kIdPrefix) + ".version");
}

// Works once per window: a call while it is shown or after it has closed does nothing, so the
// blocks, the version label and the payment observer are not set up twice. The blocks are in place
// before the menu is bound, because binding leads to a selection that is reported through them.
void GXJHPropsMallView::showWithIndex(platform::ui::View& host, std::size_t position) {
    if (shown() || closed()) return;
    // The blocks hold the window weakly; the window holds its parts.
    const std::weak_ptr<View> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<GXJHPropsMallView>(weak.lock()); };
    wireClose(*closeButton_);
    propsMenuVC_->setCellMenuSelectedBlock([self](const MenuItemRef& item, int row) {
        if (const auto window = self()) window->menuSelected(item, row);
    });
    rightDataVC_->setEventHandlerBlock([self](int type, const nlohmann::json& data, const std::string& menuId) {
        if (const auto window = self()) window->handleSubviewEvenType(type, data, menuId);
    });

    // The box is computed again from the screen as it is now, since the constructor may have run
    // under other dimensions. The background and the version label depend on the resulting bounds
    // and follow it.
    setFrame(designBox(services_.page.kit.screen(), true));
    backBgView_->setFrame(bounds());
    sdkVersion_->setFrame({L(10), bounds().size.height - L(15), L(60), L(15)});
    addSubview(sdkVersion_);
    present(host, kIdPrefix);

    rightDataVC_->setUserInfo(userInfo());
    propsMenuVC_->setUserInfo(userInfo());
    // The bug prompt's position 1 may name a row the list lacks: the first row opens then.
    opening_ = openingIndex(position);
    // The window's index and the menu's opening row both come from opening_, so they agree even
    // when `position` had to be replaced.
    setIndex(opening_);
    // The menu selects the opening row on the next turn and loads it again then.
    propsMenuVC_->bindMeniWithArray(menuList(), static_cast<int>(opening_));
    loadDataSourcesWithItem(openingItem(), 0);
    observePayments();
}

// Passes `row` on as given, unlike showWithIndex, which first puts its position through
// openingIndex.
void GXJHPropsMallView::bindMenu(const std::vector<MenuItemRef>& items, int row) {
    propsMenuVC_->bindMeniWithArray(items, row);
}

// The background follows the menu class: 14 and 15 have art of their own, and every other class
// takes the common store background, the one drawIt() starts with. The page gets the data held in
// viewModel_, so that has to be loaded before this runs. The second parameter is unused, and the
// page is bound with 0.
void GXJHPropsMallView::bindViewWithItem(const MenuItemRef& item, int) {
    const std::int64_t menu = menuClassOf(item->menu_id);
    backBgView_->setImage(services_.page.kit.images,
                          mallArt(menu == 14 ? "bgcon_sponsovipr" : menu == 15 ? "bgcon_bugturnable" : "bgcon_supermall"));
    rightDataVC_->bindViewWithEvent(item->menu_id, viewModel_.mDict(), 0);
    lastMenu_ = item;
}

// Page events arrive through the block set in showWithIndex. The code, the record and the sending
// page's menu go on unchanged, so the sender's menu is used even if another row has been selected
// since.
void GXJHPropsMallView::handleSubviewEvenType(int type, const nlohmann::json& data, const std::string& pageMenu) {
    storeEvent(type, data, pageMenu);
}

}  // namespace gx
