// The landscape gifts window on menu 3 with its tier list open, the super-discount window on its
// The landscape gifts window on menu 3 with its tier list open, the super-discount window on its
// limited-buy menu, the store of both orientations on its welfare turntable, and the portrait gifts
// and discount windows (the gifts window on menu 7 and on a menu without a page): the real windows
// over the fake game server on loopback, through the real transport, on a stand-in for the game's
// frame.
#include "tools/sdk-gallery/pages/gx_gallery_data.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/pages/portrait_limit_buy_page.h"
#include "sdk/gx/windows/portrait_gifts_window.h"
#include "sdk/gx/windows/portrait_store_window.h"
#include "sdk/gx/windows/store_window.h"
#include "sdk/gx/windows/window_maker.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"

#include <httplib.h>

#include <memory>
#include <thread>

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

// The fake game server with the gallery's menus, the request stack over it and a window's services;
// kept until the page is drawn.
struct MallHost {
    explicit MallHost(GalleryContext& context)
        : fake({fakemall::makeKey(), fakemall::makeKey()}), images(LARCH_GX_SDK_DIR, context.windows.screen().scale),
          fetcher(session, context.loop), net(fetcher, [](std::string) {}, {"g-100", "com.example.larch", "Gallery"}),
          countdown(context.loop), notifications(context.loop) {
        fake.install(server);
        // One request per connection: stopping then need not wait out idle keep-alive connections.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); });
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        client = std::make_unique<gx::MallClient>(net, gx::MallSettings{base, base, base, "", "", "g-100"},
                                                  [](std::string) {});
        fake.setReply("/boot/redlist", mallOk({{"list", {{{"menu_id", "2"}, {"red_status", 1}}, {{"menu_id", "7"}, {"red_status", 1}}}}}));
        json tiers = json::array();
        const char* titles[] = {"青铜特权", "白银特权", "黄金特权", "钻石特权"};
        for (int i = 0; i < 4; ++i)
            tiers.push_back({{"id", "3" + std::to_string(i)}, {"title", titles[i]}, {"total_money", std::to_string(30 * (i + 1))},
                             {"is_open", i < 2 ? 1 : 0}, {"is_get", i == 0 ? 1 : 0}, {"items", galleryProps(3 + i)}});
        fake.setReply("/newmenu/index?menu_id=3",
                      mallOk({{"menu_id", "3"}, {"title", "特权礼包"}, {"rule_1", "累计充值达到档位即可领取对应特权奖励。"},
                          {"menu_info", {{"total_money", "68"}, {"list", tiers}}}}));
        fake.setReply("/newmenu/index?menu_id=7",
                      mallOk({{"menu_id", "7"}, {"title", "限购礼包"}, {"rule_1", "达到等级即可解锁限购礼包，限时购买。"},
                          {"day_gift_get", 0},
                          {"menu_info",
                           {{"list",
                             {{{"good_id", "701"}, {"good_name", "新手礼包"}, {"money", "6"}, {"lost_time", 3725}, {"is_buy", 0},
                               {"items", galleryProps(4)}},
                              {{"good_id", "702"}, {"good_name", "进阶礼包"}, {"money", "30"}, {"lost_time", 86399},
                               {"is_buy", 1}, {"items", galleryProps(5)}}}}}}}));
    }
    ~MallHost() {
        if (window) window->removeFromSuperview();
        window.reset();
        if (porWindow) porWindow->removeFromSuperview();
        porWindow.reset();
        if (storeWindow) storeWindow->removeFromSuperview();
        storeWindow.reset();
        server.stop();
        if (serving.joinable()) serving.join();
    }
    // Opens the landscape window of the type on the page's window over a stand-in for the game.
    void open(Window& shown, GalleryContext& context, gx::MallMenuType type, std::vector<gx::GXJHMenuItem> menus,
              std::size_t position) {
        window = std::static_pointer_cast<gx::GXJHPropsGiftsView>(make(shown, context, type, true, menus, position));
    }
    // The portrait window likewise.
    void openPortrait(Window& shown, GalleryContext& context, gx::MallMenuType type,
                      std::vector<gx::GXJHMenuItem> menus, std::size_t position) {
        porWindow = std::static_pointer_cast<gx::GXJHPorPropsGiftsView>(make(shown, context, type, false, menus, position));
    }
    std::shared_ptr<gx::MallWindow> make(Window& shown, GalleryContext& context, gx::MallMenuType type, bool landscape,
                                         const std::vector<gx::GXJHMenuItem>& menus, std::size_t position) {
        auto game = makeView<View>(shown.bounds());
        game->setBackgroundColor(Color::hex(0x3D8BFF));
        shown.addSubview(game);
        auto host = makeView<View>(shown.bounds());
        host->setTouchesPassThrough(true);
        shown.addSubview(host);
        gx::PortraitPageTable portraitPages;
        gx::addPortraitLimitBuyPages(portraitPages);
        const gx::MallWindowMaker maker = gx::mallWindowMaker(
            {{{images, context.fonts, context.windows, context.loop, nullptr}, *client, countdown},
             notifications,
             [](const std::string&) {},
             gx::landscapeGiftPages({}),
             std::move(portraitPages)});
        const auto made = maker(type, landscape);
        gx::SuperRoleModel role;
        role.game_id = "g-100", role.service_id = "s-1", role.superrole_id = "sr-1", role.role_id = "r-1";
        made->setUserInfo(role);
        made->setMenuList(menus);
        made->showWithIndex(*host, position);
        return made;
    }
    bool idle() const { return session.activeCount() == 0; }

    fakemall::FakeMallServer fake;
    httplib::Server server;
    int port = 0;
    std::thread serving;
    ImageLibrary images;
    platform::UrlSession session;
    platform::UrlFetcher fetcher;
    gx::NetworkManager net;
    std::unique_ptr<gx::MallClient> client;
    gx::Countdown countdown;
    platform::NotificationCenter notifications;
    std::shared_ptr<gx::GXJHPropsGiftsView> window;
    std::shared_ptr<gx::GXJHPorPropsGiftsView> porWindow;
    std::shared_ptr<gx::MallWindow> storeWindow;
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
                host->open(window, context, gx::MallMenuType::Gifts,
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
                host->open(window, context, gx::MallMenuType::Discount,
                           menuList({{"2", "限时礼包"}, {"4", "赞助礼包"}, {"7", "限购礼包"}}), 2);
                auto* mall = host.get();
                context.ready = [mall] {
                    auto& shown = *mall->window;
                    return mall->idle() && shown.currentItem() && shown.rightDataVC().eventID() == "7" &&
                           shown.propsMenuVC().selectedIndexPath().has_value();
                };
            }};
}

// A portrait window of the type opened at the position, drawn once that menu's page is bound.
GalleryPage portraitWindow(std::string name, gx::MallMenuType type, std::vector<gx::GXJHMenuItem> menus,
                           std::size_t position) {
    return {std::move(name), [type, menus = std::move(menus), position](Window& window, GalleryContext& context) {
                auto host = std::make_shared<MallHost>(context);
                context.keep.push_back(host);
                host->openPortrait(window, context, type, menus, position);
                auto* mall = host.get();
                const std::string menu = menus[position].menu_id;
                context.ready = [mall, menu] {
                    auto& shown = *mall->porWindow;
                    return mall->idle() && shown.currentItem() && shown.lastMenu() && shown.dataVC().eventID() == menu &&
                           shown.propsMenuView().selectedIndexPath().has_value();
                };
            }};
}

// The landscape store on its welfare turntable, with red dots on two menus.
GalleryPage landscapeStoreWindow() {
    return {"gx-store-window", [](Window& window, GalleryContext& context) {
                auto host = std::make_shared<MallHost>(context);
                context.keep.push_back(host);
                host->fake.setReply("/boot/redlist", mallOk({{"list", {{{"menu_id", "12"}, {"red_status", 1}},
                                                                       {{"menu_id", "15"}, {"red_status", 1}}}}}));
                host->fake.setReply("/newmenu/index?menu_id=12",
                                    mallOk({{"menu_id", "12"}, {"rule_1", "每充值一次可获得一次抽奖机会。"}, {"day_gift_get", 0},
                                            {"menu_info",
                                             {{"title", "福利转盘"}, {"rule_content", "单笔充值满6元即可获得一次抽奖次数。"},
                                              {"welfare_nums", 3}, {"items", galleryProps(8)},
                                              {"rare_items", galleryProps(1)[0]}}}}));
                host->storeWindow = host->make(window, context, gx::MallMenuType::Store, true,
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
                host->fake.setReply("/boot/redlist", mallOk({{"list", {{{"menu_id", "12"}, {"red_status", 1}},
                                                                       {{"menu_id", "15"}, {"red_status", 1}}}}}));
                host->fake.setReply("/newmenu/index?menu_id=12",
                                    mallOk({{"menu_id", "12"}, {"rule_1", "每充值一次可获得一次抽奖机会，奖励直接发放到角色邮箱。"},
                                            {"rule_2", "单笔充值满6元即可获得一次抽奖次数。"}, {"day_gift_get", 0},
                                            {"menu_info",
                                             {{"title", "福利转盘"}, {"rule_content", "单笔充值满6元即可获得一次抽奖次数。"},
                                              {"welfare_nums", 3}, {"items", galleryProps(8)},
                                              {"rare_items", galleryProps(1)[0]}}}}));
                host->storeWindow = host->make(window, context, gx::MallMenuType::Store, false,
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

}  // namespace

std::vector<GalleryPage> gxWindowPages() {
    const auto gifts = menuList({{"7", "限购礼包"}, {"1", "每日礼包"}, {"2", "限时礼包"}, {"6", "累充豪礼"}});
    return {giftsWithTiers(), discountWindow(), landscapeStoreWindow(), portraitStoreWindow(),
            portraitWindow("gx-porgifts-menu7", gx::MallMenuType::Gifts, gifts, 0),
            portraitWindow("gx-porgifts-nopage", gx::MallMenuType::Gifts, gifts, 1),
            portraitWindow("gx-pordiscount-window", gx::MallMenuType::Discount,
                           menuList({{"2", "限时礼包"}, {"4", "赞助礼包"}, {"7", "限购礼包"}}), 2)};
}

}  // namespace gallery
