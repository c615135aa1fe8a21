// The landscape gifts window on menu 3 with its tier list open, the super-discount window on its
// limited-buy menu, the store of both orientations on its welfare turntable, and the portrait gifts
// and discount windows on every portrait gift page (and on a menu without a page): the real windows
// over the demo's mall on loopback, through the real transport, on a stand-in for the game's frame,
// drawn once their pictures have loaded.
#include "tools/sdk-gallery/pages/demo_mall.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/pages/portrait_limit_time_page.h"
#include "sdk/gx/pages/portrait_privilege_page.h"
#include "sdk/gx/pages/portrait_total_charge_page.h"
#include "sdk/gx/store/bug_turntable_page.h"
#include "sdk/gx/store/cabinet_page.h"
#include "sdk/gx/store/portrait_cabinet_page.h"
#include "sdk/gx/store/portrait_turntable_pages.h"
#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/store/welfare_turntable_page.h"
#include "sdk/gx/windows/portrait_gifts_window.h"
#include "sdk/gx/windows/portrait_store_window.h"
#include "sdk/gx/windows/store_window.h"
#include "sdk/gx/windows/window_maker.h"

#include "platform/foundation/notification_center.h"

#include <functional>
#include <memory>

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

// The demo's mall and a window's services; kept until the page is drawn.
struct MallHost {
    explicit MallHost(GalleryContext& context) : mall(context), notifications(context.loop) {}
    ~MallHost() {
        if (window) window->removeFromSuperview();
        window.reset();
        if (porWindow) porWindow->removeFromSuperview();
        porWindow.reset();
        if (storeWindow) storeWindow->removeFromSuperview();
        storeWindow.reset();
    }
    // Opens the landscape window of the type on the page's window over a stand-in for the game.
    void open(Window& shown, gx::MallMenuType type, std::vector<gx::GXJHMenuItem> menus,
              std::size_t position) {
        window = std::static_pointer_cast<gx::GXJHPropsGiftsView>(make(shown, type, true, menus, position));
    }
    // The portrait window likewise.
    void openPortrait(Window& shown, gx::MallMenuType type,
                      std::vector<gx::GXJHMenuItem> menus, std::size_t position) {
        porWindow = std::static_pointer_cast<gx::GXJHPorPropsGiftsView>(make(shown, type, false, menus, position));
    }
    std::shared_ptr<gx::MallWindow> make(Window& shown, gx::MallMenuType type, bool landscape,
                                         const std::vector<gx::GXJHMenuItem>& menus, std::size_t position) {
        auto game = makeView<View>(shown.bounds());
        game->setBackgroundColor(Color::hex(0x3D8BFF));
        shown.addSubview(game);
        auto host = makeView<View>(shown.bounds());
        host->setTouchesPassThrough(true);
        shown.addSubview(host);
        const gx::MallWindowMaker maker = gx::mallWindowMaker(
            {mall.services,
             notifications,
             [](const std::string&) {},
             gx::landscapeGiftPages({}),
             gx::portraitGiftPages({})});
        const auto made = maker(type, landscape);
        shownOn = &shown;
        made->setUserInfo(DemoMall::role());
        made->setMenuList(menus);
        made->showWithIndex(*host, position);
        return made;
    }
    // Red dots on the menus.
    void redDots(std::initializer_list<const char*> menus) {
        json list = json::array();
        for (const char* menu : menus) list.push_back({{"menu_id", menu}, {"red_status", 1}});
        mall.fake.setReply("/boot/redlist", {{"code", "200"}, {"msg", "成功"}, {"data", {{"list", list}}}});
    }
    // The window laid out (its cells bound and their pictures asked for), and nothing under way.
    bool idle() const {
        if (shownOn) shownOn->layoutIfNeeded();
        return mall.idle();
    }

    DemoMall mall;
    Window* shownOn = nullptr;
    platform::NotificationCenter notifications;
    std::shared_ptr<gx::GXJHPropsGiftsView> window;
    std::shared_ptr<gx::GXJHPorPropsGiftsView> porWindow;
    std::shared_ptr<gx::MallWindow> storeWindow;
    // A pop-up shown over the window.
    std::shared_ptr<platform::ui::View> keep;
};

std::vector<gx::GXJHMenuItem> menuList(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::vector<gx::GXJHMenuItem> list;
    for (const auto& [id, name] : entries) list.push_back({id, name, {}, false});
    return list;
}

GalleryPage giftsWithTiers() {
    return {"gx-gifts-menu3-tiers", [](Window& window, GalleryContext& context) {
                auto host = std::make_shared<MallHost>(context);
                context.keep.push_back(host);
                host->open(window, gx::MallMenuType::Gifts,
                           menuList({{"2", "限时礼包"}, {"3", "特权礼包"}, {"6", "累充豪礼"}, {"7", "限购礼包"}}), 0);
                auto* mall = host.get();
                auto* windows = &context.windows;
                // Once the first menu is bound, the player taps the privilege row; drawn with its tiers open.
                context.ready = [mall, windows, tapped = false]() mutable {
                    auto& shown = *mall->window;
                    if (!tapped) {
                        if (!mall->idle() || !shown.lastMenu() || !shown.currentItem()) return false;
                        shown.propsMenuVC().tableView()->layoutIfNeeded();
                        const auto* row = shown.propsMenuVC().tableView()->cellForRow({0, 1});
                        if (!row) return false;
                        const Rect r = row->convertRect(row->bounds(), nullptr);
                        tapped = windows->tap({r.minX() + r.size.width / 2, r.minY() + r.size.height / 2});
                        return false;
                    }
                    return mall->idle() && shown.rightDataVC().eventID() == "3" && shown.bgImage().superview() &&
                           !shown.bgImage().hidden() && shown.subMenuView().selectedIndexPath().has_value();
                };
            }};
}

GalleryPage discountWindow() {
    return {"gx-discount-window", [](Window& window, GalleryContext& context) {
                auto host = std::make_shared<MallHost>(context);
                context.keep.push_back(host);
                host->open(window, gx::MallMenuType::Discount,
                           menuList({{"2", "限时礼包"}, {"4", "赞助礼包"}, {"7", "限购礼包"}}), 2);
                auto* mall = host.get();
                context.ready = [mall] {
                    auto& shown = *mall->window;
                    return mall->idle() && shown.currentItem() && shown.rightDataVC().eventID() == "7" &&
                           shown.propsMenuVC().selectedIndexPath().has_value();
                };
            }};
}

// What a page shows once its menu is bound.
using PageShown = std::function<bool(gx::GXPorContentGiftCell&)>;

// A portrait window of the type opened at the position, drawn once that menu's page is bound and
// `shown` holds for it.
GalleryPage portraitWindow(std::string name, gx::MallMenuType type, std::vector<gx::GXJHMenuItem> menus,
                           std::size_t position, PageShown shown = {}) {
    return {std::move(name), [type, menus = std::move(menus), position, shown](Window& window, GalleryContext& context) {
                auto host = std::make_shared<MallHost>(context);
                context.keep.push_back(host);
                host->openPortrait(window, type, menus, position);
                auto* mall = host.get();
                const std::string menu = menus[position].menu_id;
                context.ready = [mall, menu, shown] {
                    auto& gifts = *mall->porWindow;
                    if (!mall->idle() || !gifts.currentItem() || !gifts.lastMenu() || gifts.dataVC().eventID() != menu ||
                        !gifts.propsMenuView().selectedIndexPath().has_value())
                        return false;
                    auto* page = gifts.dataVC().currentPage();
                    return page && (!shown || shown(*page));
                };
            }};
}

// The daily gift's look lands on the loop's turn after the binding.
bool giftLookShown(gx::GXPorContentGiftCell& page) { return !page.dayGiftImage().currentBackgroundImageName().empty(); }

// That, and the page's countdown has written its first text.
template <class Page>
PageShown countingDown() {
    return [](gx::GXPorContentGiftCell& page) {
        auto* counted = dynamic_cast<Page*>(&page);
        return counted && giftLookShown(page) && !counted->countLabel().text().empty();
    };
}

// The landscape store on its welfare turntable, with red dots on two menus.
GalleryPage landscapeStoreWindow() {
    return {"gx-store-window", [](Window& window, GalleryContext& context) {
                auto host = std::make_shared<MallHost>(context);
                context.keep.push_back(host);
                host->redDots({"12", "15"});
                host->storeWindow = host->make(window, gx::MallMenuType::Store, true,
                                             menuList({{"11", "资源柜"}, {"15", "Bug转盘"}, {"12", "福利转盘"},
                                                       {"13", "超级转盘"}, {"14", "赞助特权"}}),
                                             2);
                auto* store = static_cast<gx::GXJHPropsMallView*>(host->storeWindow.get());
                auto* mall = host.get();
                context.ready = [mall, store] {
                    return mall->idle() && store->currentItem() && store->rightDataVC().eventID() == "12" &&
                           store->propsMenuVC().selectedIndexPath().has_value();
                };
            }};
}

// The portrait store on its welfare turntable, its rule text in the title area and red dots on two
// tabs; the fourth and fifth tabs lie past the strip's edge.
GalleryPage portraitStoreWindow() {
    return {"gx-por-store-window", [](Window& window, GalleryContext& context) {
                auto host = std::make_shared<MallHost>(context);
                context.keep.push_back(host);
                host->redDots({"12", "15"});
                host->storeWindow = host->make(window, gx::MallMenuType::Store, false,
                                               menuList({{"11", "资源柜"}, {"12", "福利转盘"}, {"15", "Bug转盘"},
                                                         {"13", "超级转盘"}, {"14", "赞助特权"}}),
                                               1);
                auto* store = static_cast<gx::GXPorPropsMallView*>(host->storeWindow.get());
                auto* mall = host.get();
                context.ready = [mall, store] {
                    return mall->idle() && store->currentItem() && store->dataVC().eventID() == "12" &&
                           !store->topTipLabel().text().empty() && store->propsMenuVC().selectedIndexPath().has_value();
                };
            }};
}

// The store's pages in the window of the screen's orientation: the landscape store on landscape
// screens, the portrait store on portrait ones.
struct StoreShown {
    bool landscape;
    gx::MallWindow* window;
    // The bound menu's page, once the window has loaded it and selected its tab.
    platform::ui::View* page(MallHost& mall, const std::string& menu) const {
        if (!mall.idle()) return nullptr;
        if (landscape) {
            auto& store = static_cast<gx::GXJHPropsMallView&>(*window);
            if (!store.currentItem() || store.rightDataVC().eventID() != menu || !store.propsMenuVC().selectedIndexPath())
                return nullptr;
            return store.rightDataVC().currentPage();
        }
        auto& store = static_cast<gx::GXPorPropsMallView&>(*window);
        if (!store.currentItem() || store.dataVC().eventID() != menu || !store.propsMenuVC().selectedIndexPath())
            return nullptr;
        return store.dataVC().currentPage();
    }
};

// The page as its landscape or portrait class; null when it is neither.
template <class Landscape, class Portrait, class F>
bool onPage(platform::ui::View* page, F&& f) {
    if (auto* wide = dynamic_cast<Landscape*>(page)) return f(*wide);
    if (auto* tall = dynamic_cast<Portrait*>(page)) return f(*tall);
    return false;
}

// The daily gift's look lands on the loop's turn after the binding.
bool dayGiftLook(platform::ui::View* page) {
    if (auto* wide = dynamic_cast<gx::GXRightViewCell*>(page)) return !wide->dayGiftImage().currentBackgroundImageName().empty();
    if (auto* tall = dynamic_cast<gx::GXPorContentGiftCell*>(page)) return !tall->dayGiftImage().currentBackgroundImageName().empty();
    return false;
}

// The store menus the pages open on; the positions below index this list.
std::vector<gx::GXJHMenuItem> storeMenus() {
    return menuList({{"11", "资源柜"}, {"12", "福利转盘"}, {"13", "超级转盘"}, {"14", "赞助特权"}, {"15", "Bug转盘"}});
}

using StorePageShown = std::function<bool(platform::ui::View& page, Window& window)>;
// What the player does once the page is bound: taps, draws.
using StorePageAct = std::function<void(platform::ui::View& page, MallHost& host)>;

// The store of the screen's orientation opened on the menu at `position` of storeMenus(), drawn once
// that menu's page is bound, `act` has run on it and `shown` holds.
GalleryPage storePage(std::string name, std::size_t position, StorePageShown shown, StorePageAct act = {}) {
    return {std::move(name), [position, shown, act](Window& window, GalleryContext& context) {
                auto host = std::make_shared<MallHost>(context);
                context.keep.push_back(host);
                host->redDots({"11", "15"});
                const auto menus = storeMenus();
                const bool landscape = context.windows.screen().isLandscape();
                host->storeWindow = host->make(window, gx::MallMenuType::Store, landscape, menus, position);
                const StoreShown store{landscape, host->storeWindow.get()};
                context.ready = [mall = host.get(), store, menu = menus[position].menu_id, shown, act, &window,
                                 acted = false]() mutable {
                    auto* page = store.page(*mall, menu);
                    if (!page) return false;
                    if (!acted && act) {
                        act(*page, *mall);
                        acted = true;
                        return false;
                    }
                    return shown(*page, window);
                };
            }};
}

// A result pop-up over the window.
bool popUpShown(const Window& window) {
    for (const auto& view : window.subviews())
        if (view->kind() == gx::GXTurnTableGiftView::kKind) return true;
    return false;
}

std::vector<GalleryPage> storePages() {
    return {
        storePage("gx-store-cabinet", 0,
                  [](platform::ui::View& page, Window&) {
                      return dayGiftLook(&page) &&
                             onPage<gx::GXResourceCabinetCell, gx::GXPorResourceCabinetCell>(
                                 &page, [](auto& cabinet) { return !cabinet.countLabel().text().empty(); });
                  }),
        storePage("gx-store-sponsor", 3, [](platform::ui::View& page, Window&) { return dayGiftLook(&page); }),
        storePage("gx-store-bug-turntable", 4,
                  [](platform::ui::View& page, Window&) {
                      return onPage<gx::GXBugTurnTableCell, gx::GXPorBugTurnTableCell>(
                          &page, [](auto& bug) { return !bug.welfareNums().text().empty(); });
                  }),
        // The welfare wheel a few steps into a single draw. The spin runs here, not through a draw
        // the server answers: a draw's end refreshes the menu, and the window holds itself for a
        // second after that, past the services a gallery page keeps.
        storePage(
            "gx-store-welfare-spin", 1,
            [](platform::ui::View& page, Window&) {
                return onPage<gx::GXWelfareTurnTableCell, gx::GXPorWelfareTurnTableCell>(
                    &page, [](auto& wheel) { return wheel.wheel().currentTime() >= 3; });
            },
            [](platform::ui::View& page, MallHost&) {
                onPage<gx::GXWelfareTurnTableCell, gx::GXPorWelfareTurnTableCell>(&page, [](auto& wheel) {
                    wheel.wheel().lotteryActionWithStopTime(gx::kStopDrawOne, [] {}, nullptr);
                    return true;
                });
            }),
        // The bug wheel's result pop-up with "再抽一次" over its page, holding what a draw of three
        // prizes, one of them twice, expands to.
        storePage(
            "gx-store-turntable-result", 4, [](platform::ui::View&, Window& window) { return popUpShown(window); },
            [](platform::ui::View&, MallHost& host) {
                std::vector<gx::Items> won(3);
                won[0].name = "金币", won[0].amount = 2;
                won[1].name = "钻石", won[1].amount = 1;
                won[2].name = "虫王宝箱", won[2].amount = 1;
                auto pop = std::make_shared<gx::GXTurnTableGiftView>(host.mall.services.kit);
                pop->binData(gx::expandBugPrizes(won, gx::kMaxBugEntries, [](std::string_view) {}),
                             gx::GXTurnTableGiftView::kBugType);
                pop->show();
                host.keep = pop;
            }),
    };
}

}  // namespace

std::vector<GalleryPage> gxWindowPages() {
    const auto gifts = menuList({{"7", "限购礼包"}, {"1", "每日礼包"}, {"2", "限时礼包"}, {"6", "累充豪礼"}});
    // Every portrait gift page in the gifts window, by its position in this list.
    const auto porGifts = menuList({{"2", "限时礼包"}, {"3", "特权礼包"}, {"4", "赞助礼包"}, {"6", "累充豪礼"},
                                    {"8", "在线福利"}, {"10", "节日福利"}, {"7", "限购礼包"}});
    const auto discount = menuList({{"2", "限时礼包"}, {"3", "特权礼包"}, {"4", "赞助礼包"}, {"7", "限购礼包"}});
    std::vector<GalleryPage> pages{giftsWithTiers(), discountWindow(), landscapeStoreWindow(), portraitStoreWindow(),
            portraitWindow("gx-porgifts-menu7", gx::MallMenuType::Gifts, gifts, 0),
            portraitWindow("gx-porgifts-nopage", gx::MallMenuType::Gifts, gifts, 1),
            portraitWindow("gx-pordiscount-window", gx::MallMenuType::Discount,
                           menuList({{"2", "限时礼包"}, {"4", "赞助礼包"}, {"7", "限购礼包"}}), 2),
            portraitWindow("gx-porgifts-menu2", gx::MallMenuType::Gifts, porGifts, 0,
                           countingDown<gx::GXPorLimiltTimeGiftCell>()),
            portraitWindow("gx-porgifts-menu3", gx::MallMenuType::Gifts, porGifts, 1, giftLookShown),
            portraitWindow("gx-porgifts-menu4", gx::MallMenuType::Gifts, porGifts, 2,
                           countingDown<gx::GXPorPrivilegeCell>()),
            portraitWindow("gx-porgifts-menu6", gx::MallMenuType::Gifts, porGifts, 3,
                           countingDown<gx::GXPorTotalChargeCell>()),
            portraitWindow("gx-porgifts-menu8", gx::MallMenuType::Gifts, porGifts, 4, giftLookShown),
            portraitWindow("gx-porgifts-menu10", gx::MallMenuType::Gifts, porGifts, 5, giftLookShown),
            portraitWindow("gx-pordiscount-menu3", gx::MallMenuType::Discount, discount, 1, giftLookShown)};
    for (GalleryPage& page : storePages()) pages.push_back(std::move(page));
    return pages;
}

}  // namespace gallery
