// The behaviour the gift windows of both orientations share.
#include "sdk/gx/windows/gift_window_base.h"

#include "platform/ui/blur_view.h"

#include <chrono>

namespace gx {
// Carries a gift window from the choice of a menu to its loaded page, from page events to orders,
// and through the close. `menuSelected` records the choice and starts a load, whose reply reaches
// the subclass through `bindViewWithItem`. Purchase events send a request, turn the reply into
// order JSON and pass that to `services_.order`. Load replies and the refresh timer hold the
// window weakly and do nothing after the close, while an order already requested still goes
// through. `textOf` reads the loosely typed values and can return an empty text, so callers check
// ids for that too.
std::optional<std::string> textOf(const nlohmann::json& data, const std::string& key) {
    if (!data.is_object()) return std::nullopt;
    const auto found = data.find(key);
    if (found == data.end() || found->is_null()) return std::nullopt;
    if (found->is_string()) return found->get<std::string>();
    // The JSON form of 6 is "6" and of true is "true"; objects and arrays fall through and count
    // as missing.
    if (found->is_number() || found->is_boolean()) return found->dump();
    return std::nullopt;
}

namespace {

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
    // The order number and the remark are written even when empty, while the other eight keys
    // appear only when they have a value.
    order["game_order_sn"] = orderId;
    putText(order, "money", money);
    putText(order, "service_id", role.service_id);
    putText(order, "service_name", role.service_name);
    putText(order, "role_id", role.role_id);
    putText(order, "role_name", role.role_name);
    order["remark"] = remark;
    return order.dump(2);
}

// `viewModel_` is built from `services_`, not from the parameter, which has been moved from by
// then. This relies on `services_` being declared before `viewModel_`.
GiftWindowBase::GiftWindowBase(MallMenuType type, bool landscape, GiftWindowServices services)
    : MallWindow(type, landscape), services_(std::move(services)), viewModel_(services_.page.client) {
    // A window keeps its pages in its own orientation's units on a screen of the other one too:
    // it is letterboxed there at its design's shape.
    services_.page.kit.landscapeLayout = landscape;
}

GiftWindowBase::~GiftWindowBase() {
    // Covers a window destroyed without a finished close; `close` sets the token to 0 once the
    // observer is gone.
    if (payObserver_) services_.notifications.removeObserver(payObserver_);
}

void GiftWindowBase::describe(nlohmann::json& out) const {
    View::describe(out);
    out["currentItem"] = currentItem_ ? currentItem_->menu_id : "";
    out["lastMenu"] = lastMenu_ ? lastMenu_->menu_id : "";
    out["lastindex"] = lastindex_;
    out["index"] = index();
}

void GiftWindowBase::wireClose(platform::ui::Button& button) {
    // The window holds the button, so a strong capture here would keep the window alive through
    // its own button.
    button.addTarget(platform::ui::ControlEvent::TouchUpInside, [weak = weakSelf()](auto&) {
        if (const auto window = weak.lock()) window->closeClick();
    });
}

void GiftWindowBase::present(platform::ui::View& host, const std::string& idPrefix) {
    // `shown` tests this pointer, and the close does not reset it, so a closed window still counts
    // as shown.
    coverView_ = platform::ui::makeCover(host.bounds(), platform::ui::Color{0, 0, 0, 0.5}, 0.4);
    coverView_->setAccessibilityId(idPrefix + ".cover");
    host.addSubview(coverView_);
    host.addSubview(std::static_pointer_cast<View>(shared_from_this()));
    host.bringSubviewToFront(*this);
}

void GiftWindowBase::observePayments() {
    // To be called once per window: a second call would overwrite the first token, and that
    // observer could no longer be removed.
    payObserver_ = services_.notifications.addObserver(kPaySuccessNotification,
                                                       [weak = weakSelf()](const platform::Notification&) {
                                                           if (const auto window = weak.lock()) window->refreshData();
                                                       });
}

MenuItemRef GiftWindowBase::openingItem() const {
    const auto& menus = menuList();
    // An empty list or a position past its end gives null, which `loadDataSourcesWithItem` accepts
    // and ignores.
    return opening_ < menus.size() ? menus[opening_] : nullptr;
}

void GiftWindowBase::menuSelected(const MenuItemRef& item, int row) {
    if (closed()) return;
    // Set before the load starts, because the reply is checked against it.
    currentItem_ = item;
    setIndex(static_cast<std::size_t>(row));
    // The comparison is with the menu bound last. Choosing menu "3" again while it is on screen
    // keeps its sub-page; choosing "5" instead starts at sub-page 0.
    if (!lastMenu_ || lastMenu_->menu_id != item->menu_id) lastindex_ = 0;
    loadDataSourcesWithItem(item, lastindex_);
}

void GiftWindowBase::loadDataSourcesWithItem(const MenuItemRef& item, int subViewIndex) {
    if (!item) return;
    const SuperRoleModel& role = userInfo();
    NetworkManager::Params query;
    // Role values that are missing are left out of the query. The query's "role_id" is the role's
    // `superrole_id`, whereas the order JSON takes its "role_id" from `role_id`.
    if (role.game_id) query.emplace_back("game_id", *role.game_id);
    if (role.service_id) query.emplace_back("server_id", *role.service_id);
    if (role.superrole_id) query.emplace_back("role_id", *role.superrole_id);
    query.emplace_back("menu_id", item->menu_id);
    // Item and sub-page are captured with the request, so the reply binds what was asked for. A
    // failed load leaves the page as it is, though its countdowns are cancelled below; the dash in
    // that prefix keeps menu "1" from matching keys of menu "10".
    viewModel_.loadMenuData(
        query,
        [weak = weakSelf(), item, subViewIndex](const MenuTable* table) {
            const auto self = weak.lock();
            // A reply that comes after the close finds the window gone or closed, and one for a menu
            // the player has left since finds another chosen: nothing changes.
            if (!self || !table || self->closed()) return;
            // With no current item, as in a reload of the opening menu before any selection, the
            // reply is bound.
            if (self->currentItem_ && self->currentItem_->menu_id != item->menu_id) return;
            self->bindViewWithItem(item, subViewIndex);
        },
        [](const std::string&) {});
    // The page on screen stops counting as soon as another menu is asked for.
    if (lastMenu_) services_.page.countdown.cancelWithPrefix(lastMenu_->menu_id + "-");
}

void GiftWindowBase::handleSubviewEvenType(int type, const nlohmann::json& data, const std::string& pageMenu) {
    // An event before the menu's first selection reached the window counts for the menu bound last.
    if (!currentItem_) currentItem_ = lastMenu_;
    switch (type) {
    case GXSubviewEventBuy: {
        // The page's own menu, never the one selected since: a buy during a load orders what it shows.
        const auto goodId = textOf(data, "good_id");
        if (pageMenu.empty() || !goodId || goodId->empty()) return;
        // A missing remark is sent as empty text, while a missing title or price stays absent and
        // is left out of the order JSON.
        order(pageMenu, *goodId, textOf(data, "remarks").value_or(""), textOf(data, "title"), textOf(data, "money"));
        return;
    }
    case GXSubviewEventPrivilegeBuy: {
        if (pageMenu != "3" && pageMenu != "4" && pageMenu != "5") return;
        // The data is keyed by menu id: for page menu "4", {"4": {"id": "12"}} orders good "12".
        // If the key is missing the tier is null, `textOf` finds no id and nothing is ordered.
        const nlohmann::json tier = data.is_object() && data.contains(pageMenu) ? data[pageMenu] : nlohmann::json();
        const auto id = textOf(tier, "id");
        if (!id || id->empty()) return;
        // The tier's id serves as both good id and remark, and the price comes from "total_money".
        order(pageMenu, *id, *id, textOf(tier, "title"), textOf(tier, "total_money"));
        return;
    }
    case GXSubviewEventRefresh: {
        loadDataSourcesWithItem(currentItem_ ? currentItem_ : openingItem(), lastindex_);
        // A window closed within the second is let go and not bound again.
        services_.page.kit.loop.addTimer(std::chrono::seconds(1), [weak = weakSelf()] {
            const auto self = weak.lock();
            // The row is read when the timer fires, so a choice made during that second is kept.
            // Binding the menu reports the row again, which leads to another load.
            if (self && !self->closed()) self->bindMenu(self->menuList(), static_cast<int>(self->index()));
        });
        return;
    }
    case GXSubviewEventRecharge:
        // Unlike the close button, this passes 1 to the close handler and leaves the countdowns
        // running.
        close(1, false);
        return;
    default:
        return;
    }
}

void GiftWindowBase::order(const std::string& menuId, const std::string& goodId, const std::string& remark,
                           std::optional<std::string> goodName, std::optional<std::string> money) {
    // A strong reference, unlike in the loads: the window lives until the reply is handled, so an
    // order placed just before the close still reaches the payment.
    const auto self = std::static_pointer_cast<GiftWindowBase>(shared_from_this());
    viewModel_.commonCharge(
        menuId, goodId, remark, userInfo(),
        [self, goodId, goodName, money](const nlohmann::json& reply) {
            const std::string orderId = textOf(reply, "order_id").value_or("");
            const std::string replyRemark = textOf(reply, "remark").value_or("");
            // The order step runs in a later turn of the loop and reads the role then, not when
            // the request was sent.
            self->services_.page.kit.loop.post([self, orderId, replyRemark, goodId, goodName, money] {
                if (self->services_.order)
                    self->services_.order(orderJson(self->userInfo(), orderId, replyRemark, goodId, goodName, money));
            });
        },
        [](const std::string&) {});
}

void GiftWindowBase::refreshData() {
    loadDataSourcesWithItem(currentItem_ ? currentItem_ : openingItem(), lastindex_);
}

void GiftWindowBase::closeClick() { close(0, true); }

void GiftWindowBase::close(int value, bool cancelCountdowns) {
    // When `callClose` returns false, neither the countdowns nor the views are touched.
    if (!callClose(value)) return;
    if (cancelCountdowns) services_.page.countdown.cancelWithPrefix("");
    // Keeps the window alive until the posted teardown has run, even if its other owners let go
    // first.
    const auto self = std::static_pointer_cast<GiftWindowBase>(shared_from_this());
    services_.page.kit.loop.post([self] {
        if (self->payObserver_) self->services_.notifications.removeObserver(self->payObserver_);
        // Cleared so that the destructor does not remove the observer a second time.
        self->payObserver_ = 0;
        if (self->coverView_) self->coverView_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

void GiftWindowBase::storeEvent(int type, const nlohmann::json& data, const std::string& pageMenu) {
    if (type == GXSubviewEventActivate) {
        const MenuItemRef& chosen = currentItem_ ? currentItem_ : lastMenu_;
        // The page's own menu: an activation during a load orders what the page shows.
        const std::string menu = !pageMenu.empty() ? pageMenu : chosen ? chosen->menu_id : std::string();
        if (!menu.empty()) activate(menu, data);
    } else if (type == GXSubviewEventRefresh) {
        // The qualified name bypasses virtual dispatch, so an override that forwards to
        // `storeEvent` is not entered again from here.
        GiftWindowBase::handleSubviewEvenType(type, data, pageMenu);
    }
}

void GiftWindowBase::activate(const std::string& menuId, const nlohmann::json& entry) {
    const auto id = textOf(entry, "id");
    if (!id || id->empty()) return;
    viewModel_.postInfiniteOrder(
        menuId, *id, userInfo(),
        // Replies reach the loop's thread; the order touches no view and needs no window.
        [order = services_.order, role = userInfo(), id, title = textOf(entry, "title"),
         money = textOf(entry, "money")](const nlohmann::json& reply) {
            if (order)
                order(orderJson(role, textOf(reply, "order_id").value_or(""), textOf(reply, "remark").value_or(""), id,
                                title, money));
        },
        [](const std::string&) {});
}

}  // namespace gx
