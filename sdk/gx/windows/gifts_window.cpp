// The landscape gifts and super-discount windows.
#include "sdk/gx/windows/gifts_window.h"

#include <charconv>

namespace gx {
namespace {

using platform::ui::Rect;

// The menu id's leading decimal digits as a number (0 without any).
int menuClass(std::string_view menuId) {
    // from_chars stops at the first character that is not a digit, so "3_1" gives 3 and "32" gives
    // 32, not 3. Text that starts with no number, or a number too large for int, sets an error
    // code and yields 0, which falls outside the 3 to 5 range tested in bindViewWithItem.
    int value = 0;
    const auto result = std::from_chars(menuId.data(), menuId.data() + menuId.size(), value);
    return result.ec == std::errc() ? value : 0;
}

}  // namespace

// The services are moved into the base first, so from here on only services_ may be read. Both
// controllers must exist before drawIt, which takes their table views to place them.
GXJHPropsGiftsView::GXJHPropsGiftsView(MallMenuType type, GiftWindowServices services)
    : GiftWindowBase(type, true, std::move(services)) {
    setAccessibilityId(idPrefix());
    propsMenuVC_ = std::make_unique<GXJHGiftsMenuController>(services_.page.kit, services_.page.client, idPrefix());
    rightDataVC_ = std::make_unique<GXJHRightBaseController>(services_.page, services_.pages);
    drawIt();
}

// Builds the parts that stay the same for the window's life. The tier list, its backdrop and the
// version label are only created here: showWithIndex adds the label, and setSubMenuViewWithItem
// adds the other two once a row is expanded.
void GXJHPropsGiftsView::drawIt() {
    auto& images = services_.page.kit.images;
    setFrame(designBox(services_.page.kit.screen(), true));

    backBgView_ = platform::ui::makeView<platform::ui::ImageView>({L(78), L(8), L(570), L(367)});
    backBgView_->setImage(images, giftsArt(discount() ? "bg_superdiscount" : "bg_supergifts"));
    backBgView_->setUserInteractionEnabled(true);
    addSubview(backBgView_);
    // The content is a child of the background, so its x counts from there: 78 + 25 puts it at 103
    // design units in the window. The menu below is a child of the window itself and spans 10 to
    // 106.
    const auto& content = rightDataVC_->tableView();
    content->setFrame({L(25), 0, L(545), L(367)});
    content->setAccessibilityId(idPrefix() + ".content");
    backBgView_->addSubview(content);

    propsMenuVC_->tableView()->setFrame({L(10), L(80), L(96), L(295)});
    addSubview(propsMenuVC_->tableView());

    // The discount window's close button stands as far left as the gifts window's: further right,
    // on a screen the window fills, the account's floating button docked there takes its taps.
    closeButton_ = platform::ui::makeView<platform::ui::Button>(
        discount() ? Rect{L(577), L(38), L(60), L(60)} : Rect{L(577), L(28), L(60), L(60)});
    closeButton_->setBackgroundImage(images, giftsArt("main_close"));
    closeButton_->setAccessibilityId(idPrefix() + ".close");
    addSubview(closeButton_);

    // The backdrop takes touches because the tier list sits inside it and its rows must be
    // tappable.
    bgImage_ = std::make_shared<platform::ui::ImageView>();
    bgImage_->setUserInteractionEnabled(true);
    bgImage_->setAccessibilityId(idPrefix() + ".tiers");
    subMenuView_ = std::make_shared<GXJHMenuSubView>(services_.page.kit);

    sdkVersion_ = std::make_shared<platform::ui::Label>();
    sdkVersion_->setFont("FZCuYuan-M03S", L(12));
    sdkVersion_->setTextColor(platform::ui::Color::white());
    sdkVersion_->setText(std::string("V") + kSdkVersion);
    sdkVersion_->setAccessibilityId(idPrefix() + ".version");
}

void GXJHPropsGiftsView::showWithIndex(platform::ui::View& host, std::size_t position) {
    // A repeated call, or one after closing, changes nothing, so the blocks are wired and the
    // payments observed once per window.
    if (shown() || closed()) return;
    // The blocks hold the window weakly; the window holds its parts.
    const std::weak_ptr<View> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<GXJHPropsGiftsView>(weak.lock()); };
    // Wiring waits until the window is shown because weak_from_this is still empty inside the
    // constructor; blocks made there would never find the window.
    wireClose(*closeButton_);
    propsMenuVC_->setCellMenuSelectedBlock([self](const MenuItemRef& item, int row) {
        if (const auto window = self()) window->menuSelected(item, row);
    });
    subMenuView_->setSelectBlock([self](int row) {
        if (const auto window = self()) window->tierSelected(row);
    });
    rightDataVC_->setEventHandlerBlock([self](int type, const nlohmann::json& data, const std::string& menuId) {
        if (const auto window = self()) window->handleSubviewEvenType(type, data, menuId);
    });

    // The box is worked out again from the screen as it is now, and before the version label,
    // whose y is taken from the resulting height.
    setFrame(designBox(services_.page.kit.screen(), true));
    sdkVersion_->setFrame({L(10), bounds().size.height - L(15), L(60), L(15)});
    addSubview(sdkVersion_);
    present(host, idPrefix());

    rightDataVC_->setUserInfo(userInfo());
    // The role has to reach the menu before bindMeniWithArray, which asks for the red dots
    // straight away with the role it holds.
    propsMenuVC_->setUserInfo(userInfo());
    opening_ = openingIndex(position);
    setIndex(opening_);
    // The menu selects the opening row on the next turn and loads it again then.
    propsMenuVC_->bindMeniWithArray(menuList(), static_cast<int>(opening_));
    lastindex_ = 0;
    loadDataSourcesWithItem(openingItem(), 0);
    observePayments();
}

void GXJHPropsGiftsView::bindMenu(const std::vector<MenuItemRef>& items, int row) {
    propsMenuVC_->bindMeniWithArray(items, row);
}

// Shows a loaded menu: the tier list first, for a privilege menu, then the page on the right. A
// privilege menu whose reply has no tiers leaves the tier list as it was, but its page is still
// bound.
void GXJHPropsGiftsView::bindViewWithItem(const MenuItemRef& item, int subViewIndex) {
    const int menu = menuClass(item->menu_id);
    if (menu >= 3 && menu <= 5) {
        const auto found = viewModel_.mDict().find(item->menu_id);
        const auto* model = found == viewModel_.mDict().end() ? nullptr : std::get_if<GXJHPropsModel>(&found->second);
        if (model && model->menu_info && !model->menu_info->list.empty()) {
            // The same menu reloaded after a claim or a payment keeps its selected tier but takes
            // the reply's tiers, so one newly reached unlocks.
            const bool sameMenu = lastMenu_ && lastMenu_->menu_id == item->menu_id;
            // The kept tier must still exist in the new reply: with tier 2 selected, a reply of
            // five tiers keeps 2, while a reply of two tiers goes back to 0. Another menu starts
            // at 0.
            const int tiers = static_cast<int>(model->menu_info->list.size());
            subMenuView_->setMenuInfoModel(*model->menu_info, item,
                                           sameMenu && lastindex_ > 0 && lastindex_ < tiers ? lastindex_ : 0);
            setSubMenuViewWithItem(item, *model->menu_info);
        }
    } else {
        bgImage_->removeFromSuperview();
        lastindex_ = 0;
    }
    rightDataVC_->bindViewWithEvent(item->menu_id, viewModel_.mDict(), subViewIndex);
    // Stored last, because both this method and setSubMenuViewWithItem compare the item with the
    // menu shown before it.
    lastMenu_ = item;
}

// Places the tier list under its expanded row, or puts it away. Folding the same menu only hides
// the backdrop and keeps the selected tier; arriving at a different, folded menu takes the
// backdrop out of the window and resets the tier to 0.
void GXJHPropsGiftsView::setSubMenuViewWithItem(const MenuItemRef& item, const Menu_Info& info) {
    const bool sameMenu = lastMenu_ && lastMenu_->menu_id == item->menu_id;
    if (!item->isExpand) {
        if (sameMenu) {
            bgImage_->setHidden(true);
        } else {
            bgImage_->removeFromSuperview();
            lastindex_ = 0;
        }
        return;
    }
    // Each tier takes 30 units, cut to the room left below the row. In a window 375 units high
    // with a row ending at 300, the list starts at 295 and has 80 units: two tiers take 60, five
    // would need 150 and get 80. The tapped rectangle is read in the window's coordinates, as the
    // backdrop is the window's child.
    const double rows = static_cast<double>(info.list.size()) * L(30);
    const double y = item->touchRect.y + item->touchRect.height - L(5);
    const double room = bounds().size.height - y;
    const double height = room > rows ? rows : room;
    bgImage_->setHidden(false);
    bgImage_->setFrame({L(18), y, L(78), height});
    subMenuView_->setFrame({0, 0, L(78), height});
    bgImage_->setImage(services_.page.kit.images, giftsArt(isDiscountStyleMenu(item->menu_id) ? "bg_dis_expand" : "bg_expand"));
    addSubview(bgImage_);
    bgImage_->addSubview(subMenuView_);
}

// Rebinds the page from the replies already held in the view model, with no new load. The row is
// kept in lastindex_ so that a later reload of the same menu can select it again.
void GXJHPropsGiftsView::tierSelected(int row) {
    lastindex_ = row;
    const MenuItemRef& item = currentItem_ ? currentItem_ : lastMenu_;
    if (item) rightDataVC_->bindViewWithEvent(item->menu_id, viewModel_.mDict(), row);
    // The list lies over the menu rows below its own: a tier chosen, it gives them back.
    bgImage_->setHidden(true);
    // Hiding the backdrop is not enough: while the item still counts as expanded, the next reload
    // would pass through setSubMenuViewWithItem and show the list again.
    propsMenuVC_->collapse();
}

}  // namespace gx
