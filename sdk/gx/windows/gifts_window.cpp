// The landscape gifts and super-discount windows.
#include "sdk/gx/windows/gifts_window.h"

#include "platform/ui/blur_view.h"

#include <chrono>
#include <charconv>

namespace gx {
namespace {

using platform::ui::Rect;

constexpr double kDesignRatio = 667.0 / 375.0;

// A data value as order text: texts as they are, numbers in their JSON form; none when missing.
std::optional<std::string> textOf(const nlohmann::json& data, const std::string& key) {
    if (!data.is_object()) return std::nullopt;
    const auto found = data.find(key);
    if (found == data.end() || found->is_null()) return std::nullopt;
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number() || found->is_boolean()) return found->dump();
    return std::nullopt;
}

// The menu id's leading decimal digits as a number (0 without any).
int menuClass(std::string_view menuId) {
    int value = 0;
    const auto result = std::from_chars(menuId.data(), menuId.data() + menuId.size(), value);
    return result.ec == std::errc() ? value : 0;
}

void putText(nlohmann::json& out, const char* key, const std::optional<std::string>& value) {
    if (value) out[key] = *value;
}

}  // namespace

std::string orderJson(const SuperRoleModel& role, const std::string& orderId, const std::string& remark,
                      const std::optional<std::string>& goodId, const std::optional<std::string>& goodName,
                      const std::optional<std::string>& money) {
    nlohmann::json order = nlohmann::json::object();
    putText(order, "super_user_id", role.super_user_id);
    putText(order, "good_id", goodId);
    putText(order, "good_name", goodName);
    order["game_order_sn"] = orderId;
    putText(order, "money", money);
    putText(order, "service_id", role.service_id);
    putText(order, "service_name", role.service_name);
    putText(order, "role_id", role.role_id);
    putText(order, "role_name", role.role_name);
    order["remark"] = remark;
    return order.dump(2);
}

Rect letterboxFrame(const platform::ui::Screen& screen) {
    const double w = screen.bounds.size.width, h = screen.bounds.size.height;
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    if (w / h > 1.7) return {(w - h * kDesignRatio) / 2, 0, h * kDesignRatio, h};
    return {0, (h - w / kDesignRatio) / 2, w, w / kDesignRatio};
}

GXJHPropsGiftsView::GXJHPropsGiftsView(MallMenuType type, GiftWindowServices services)
    : MallWindow(type, true), services_(std::move(services)), viewModel_(services_.page.client) {
    setAccessibilityId(idPrefix());
    propsMenuVC_ = std::make_unique<GXJHGiftsMenuController>(services_.page.kit, services_.page.client, idPrefix());
    rightDataVC_ = std::make_unique<GXJHRightBaseController>(services_.page, services_.pages);
    drawIt();
}

GXJHPropsGiftsView::~GXJHPropsGiftsView() {
    if (payObserver_) services_.notifications.removeObserver(payObserver_);
}

void GXJHPropsGiftsView::drawIt() {
    auto& images = services_.page.kit.images;
    setFrame(letterboxFrame(services_.page.kit.screen()));

    backBgView_ = platform::ui::makeView<platform::ui::ImageView>({L(78), L(8), L(570), L(367)});
    backBgView_->setImage(images, giftsArt(discount() ? "bg_superdiscount" : "bg_supergifts"));
    backBgView_->setUserInteractionEnabled(true);
    addSubview(backBgView_);
    const auto& content = rightDataVC_->tableView();
    content->setFrame({L(25), 0, L(545), L(367)});
    content->setAccessibilityId(idPrefix() + ".content");
    backBgView_->addSubview(content);

    propsMenuVC_->tableView()->setFrame({L(10), L(80), L(96), L(295)});
    addSubview(propsMenuVC_->tableView());

    closeButton_ = platform::ui::makeView<platform::ui::Button>(
        discount() ? Rect{L(587), L(38), L(60), L(60)} : Rect{L(577), L(28), L(60), L(60)});
    closeButton_->setBackgroundImage(images, giftsArt("main_close"));
    closeButton_->setAccessibilityId(idPrefix() + ".close");
    addSubview(closeButton_);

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

void GXJHPropsGiftsView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["currentItem"] = currentItem_ ? currentItem_->menu_id : "";
    out["lastMenu"] = lastMenu_ ? lastMenu_->menu_id : "";
    out["lastindex"] = lastindex_;
    out["index"] = index();
}

void GXJHPropsGiftsView::showWithIndex(platform::ui::View& host, std::size_t position) {
    if (coverView_ || closed()) return;
    // The blocks hold the window weakly; the window holds its parts.
    const std::weak_ptr<View> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<GXJHPropsGiftsView>(weak.lock()); };
    closeButton_->addTarget(platform::ui::ControlEvent::TouchUpInside, [self](auto&) {
        if (const auto window = self()) window->closeClick();
    });
    propsMenuVC_->setCellMenuSelectedBlock([self](const MenuItemRef& item, int row) {
        if (const auto window = self()) window->menuSelected(item, row);
    });
    subMenuView_->setSelectBlock([self](int row) {
        if (const auto window = self()) window->tierSelected(row);
    });
    rightDataVC_->setEventHandlerBlock([self](int type, const nlohmann::json& data, const std::string& menuId) {
        if (const auto window = self()) window->handleSubviewEvenType(type, data, menuId);
    });

    coverView_ = platform::ui::makeCover(host.bounds(), platform::ui::Color{0, 0, 0, 0.5}, 0.4);
    coverView_->setAccessibilityId(idPrefix() + ".cover");
    setFrame(letterboxFrame(services_.page.kit.screen()));
    sdkVersion_->setFrame({L(10), bounds().size.height - L(15), L(60), L(15)});
    addSubview(sdkVersion_);
    host.addSubview(coverView_);
    host.addSubview(std::static_pointer_cast<View>(shared_from_this()));
    host.bringSubviewToFront(*this);

    rightDataVC_->setUserInfo(userInfo());
    propsMenuVC_->setUserInfo(userInfo());
    opening_ = openingIndex(position);
    setIndex(opening_);
    // The menu selects the opening row on the next turn and loads it again then.
    propsMenuVC_->bindMeniWithArray(menuList(), static_cast<int>(opening_));
    lastindex_ = 0;
    loadDataSourcesWithItem(openingItem(), 0);
    payObserver_ = services_.notifications.addObserver(kPaySuccessNotification, [self](const platform::Notification&) {
        if (const auto window = self()) window->refreshData();
    });
}

MenuItemRef GXJHPropsGiftsView::openingItem() const {
    const auto& menus = menuList();
    return opening_ < menus.size() ? menus[opening_] : nullptr;
}

void GXJHPropsGiftsView::menuSelected(const MenuItemRef& item, int row) {
    if (closed()) return;
    currentItem_ = item;
    setIndex(static_cast<std::size_t>(row));
    if (!lastMenu_ || lastMenu_->menu_id != item->menu_id) lastindex_ = 0;
    loadDataSourcesWithItem(item, lastindex_);
}

void GXJHPropsGiftsView::loadDataSourcesWithItem(const MenuItemRef& item, int subViewIndex) {
    if (!item) return;
    const SuperRoleModel& role = userInfo();
    NetworkManager::Params query;
    if (role.game_id) query.emplace_back("game_id", *role.game_id);
    if (role.service_id) query.emplace_back("server_id", *role.service_id);
    if (role.superrole_id) query.emplace_back("role_id", *role.superrole_id);
    query.emplace_back("menu_id", item->menu_id);
    const std::weak_ptr<View> weak = weak_from_this();
    viewModel_.loadMenuData(
        query,
        [weak, item, subViewIndex](const MenuTable* table) {
            const auto self = std::static_pointer_cast<GXJHPropsGiftsView>(weak.lock());
            // A reply that comes after the close finds the window gone or closed: nothing changes.
            if (self && table && !self->closed()) self->bindViewWithItem(item, subViewIndex);
        },
        [](const std::string&) {});
    // The page on screen stops counting as soon as another menu is asked for.
    if (lastMenu_) services_.page.countdown.cancelWithPrefix(lastMenu_->menu_id + "-");
}

void GXJHPropsGiftsView::bindViewWithItem(const MenuItemRef& item, int subViewIndex) {
    const int menu = menuClass(item->menu_id);
    if (menu >= 3 && menu <= 5) {
        const auto found = viewModel_.mDict().find(item->menu_id);
        const auto* model = found == viewModel_.mDict().end() ? nullptr : std::get_if<GXJHPropsModel>(&found->second);
        if (model && model->menu_info && !model->menu_info->list.empty()) {
            if (!lastMenu_ || lastMenu_->menu_id != item->menu_id)
                subMenuView_->setMenuInfoModel(*model->menu_info, item, 0);
            setSubMenuViewWithItem(item, *model->menu_info);
        }
    } else {
        bgImage_->removeFromSuperview();
        lastindex_ = 0;
    }
    rightDataVC_->bindViewWithEvent(item->menu_id, viewModel_.mDict(), subViewIndex);
    lastMenu_ = item;
}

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

void GXJHPropsGiftsView::tierSelected(int row) {
    lastindex_ = row;
    const MenuItemRef& item = currentItem_ ? currentItem_ : lastMenu_;
    if (item) rightDataVC_->bindViewWithEvent(item->menu_id, viewModel_.mDict(), row);
}

void GXJHPropsGiftsView::handleSubviewEvenType(int type, const nlohmann::json& data, const std::string& pageMenu) {
    // An event before the menu's first selection reached the window counts for the menu bound last.
    if (!currentItem_) currentItem_ = lastMenu_;
    switch (type) {
    case GXSubviewEventBuy: {
        // The page's own menu, never the one selected since: a buy during a load orders what it shows.
        const auto goodId = textOf(data, "good_id");
        if (pageMenu.empty() || !goodId || goodId->empty()) return;
        order(pageMenu, *goodId, textOf(data, "remarks").value_or(""), textOf(data, "title"), textOf(data, "money"));
        return;
    }
    case GXSubviewEventPrivilegeBuy: {
        if (pageMenu != "3" && pageMenu != "4" && pageMenu != "5") return;
        const nlohmann::json tier = data.is_object() && data.contains(pageMenu) ? data[pageMenu] : nlohmann::json();
        const auto id = textOf(tier, "id");
        if (!id || id->empty()) return;
        order(pageMenu, *id, *id, textOf(tier, "title"), textOf(tier, "total_money"));
        return;
    }
    case GXSubviewEventRefresh: {
        loadDataSourcesWithItem(currentItem_ ? currentItem_ : openingItem(), lastindex_);
        const auto self = std::static_pointer_cast<GXJHPropsGiftsView>(shared_from_this());
        services_.page.kit.loop.addTimer(std::chrono::seconds(1), [self] {
            self->propsMenuVC_->bindMeniWithArray(self->menuList(), static_cast<int>(self->index()));
        });
        return;
    }
    case GXSubviewEventRecharge:
        close(1, false);
        return;
    default:
        return;
    }
}

void GXJHPropsGiftsView::order(const std::string& menuId, const std::string& goodId, const std::string& remark,
                               std::optional<std::string> goodName, std::optional<std::string> money) {
    const auto self = std::static_pointer_cast<GXJHPropsGiftsView>(shared_from_this());
    viewModel_.commonCharge(
        menuId, goodId, remark, userInfo(),
        [self, goodId, goodName, money](const nlohmann::json& reply) {
            const std::string orderId = textOf(reply, "order_id").value_or("");
            const std::string replyRemark = textOf(reply, "remark").value_or("");
            self->services_.page.kit.loop.post([self, orderId, replyRemark, goodId, goodName, money] {
                if (self->services_.order)
                    self->services_.order(orderJson(self->userInfo(), orderId, replyRemark, goodId, goodName, money));
            });
        },
        [](const std::string&) {});
}

void GXJHPropsGiftsView::refreshData() {
    loadDataSourcesWithItem(currentItem_ ? currentItem_ : openingItem(), lastindex_);
}

void GXJHPropsGiftsView::closeClick() { close(0, true); }

void GXJHPropsGiftsView::close(int value, bool cancelCountdowns) {
    if (!callClose(value)) return;
    if (cancelCountdowns) services_.page.countdown.cancelWithPrefix("");
    const auto self = std::static_pointer_cast<GXJHPropsGiftsView>(shared_from_this());
    services_.page.kit.loop.post([self] {
        if (self->payObserver_) self->services_.notifications.removeObserver(self->payObserver_);
        self->payObserver_ = 0;
        if (self->coverView_) self->coverView_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

}  // namespace gx
