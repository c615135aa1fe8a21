// The landscape gift pages in their content table, where the gifts window lays it: the sponsor
// privilege page (menu 4) with a tier counting down to its refresh, and the limited-buy page
// (menu 7). No request leaves: the pages are bound with menus made here.
#include "tools/sdk-gallery/pages/gx_gallery_data.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/core/menu_factory.h"
#include "sdk/gx/pages/limit_buy_page.h"
#include "sdk/gx/pages/privilege_page.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"

#include <memory>

using namespace platform::ui;

namespace gallery {
namespace {

// Everything a page is built with, kept with the gallery page.
struct GiftPageHost {
    explicit GiftPageHost(GalleryContext& context)
        : images(LARCH_GX_SDK_DIR, context.windows.screen().scale), fetcher(session, context.loop),
          net(fetcher, [](std::string) {}, {"g-100", "com.example.larch", "Gallery"}),
          client(net, {"https://127.0.0.1", "https://127.0.0.1", "https://127.0.0.1", "", "", "g-100"}, [](std::string) {}),
          countdown(context.loop),
          // The landscape window's pages keep its units on any screen, as the window makes them.
          services{{images, context.fonts, context.windows, context.loop, nullptr, true}, client, countdown} {}
    ImageLibrary images;
    platform::UrlSession session;
    platform::UrlFetcher fetcher;
    gx::NetworkManager net;
    gx::MallClient client;
    gx::Countdown countdown;
    gx::GXPageServices services;
    std::unique_ptr<gx::GXJHRightBaseController> table;
    gx::MenuTable menus;
};

// The game behind, the letterboxed window's panel, and the content table on it; the page bound
// with the menu.
GiftPageHost& showPage(Window& window, GalleryContext& context, const std::string& menuId, const nlohmann::json& menu,
                       int tier) {
    auto host = std::make_shared<GiftPageHost>(context);
    context.keep.push_back(host);
    const Rect bounds = window.bounds();
    auto game = makeView<View>(bounds);
    game->setBackgroundColor(Color::hex(0x3D8BFF));
    window.addSubview(game);

    const auto& kit = host->services.kit;
    const double w = bounds.size.width, h = bounds.size.height;
    const Rect frame = w / h > 1.7 ? Rect{(w - h * 667 / 375) / 2, 0, h * 667 / 375, h}
                                   : Rect{0, (h - w * 375 / 667) / 2, w, w * 375 / 667};
    auto panel = makeView<View>({frame.minX() + kit.L(78), frame.minY() + kit.L(8), kit.L(570), kit.L(367)});
    panel->setBackgroundColor(Color::rgb(255, 248, 232));
    panel->setCornerRadius(kit.L(12));
    window.addSubview(panel);

    gx::GiftPageTable pages;
    gx::addPrivilegePages(pages, "");
    gx::addLimitBuyPages(pages);
    host->table = std::make_unique<gx::GXJHRightBaseController>(host->services, std::move(pages));
    host->table->tableView()->setFrame({kit.L(25), 0, kit.L(545), kit.L(367)});
    panel->addSubview(host->table->tableView());
    if (auto model = gx::makeMenuModel(menuId, menu)) host->menus[menuId] = std::move(*model);
    host->table->bindViewWithEvent(menuId, host->menus, tier);
    return *host;
}

GalleryPage sponsorPage() {
    return {"gx-privilege-sponsor", [](Window& window, GalleryContext& context) {
                auto& host = showPage(window, context, "4", sponsorMenu(), 0);
                auto* table = host.table.get();
                // Drawn once the countdown's first tick has written its text.
                context.ready = [table] {
                    const auto* page = dynamic_cast<const gx::GXJHPrivilegeCell*>(table->currentPage());
                    return page && !page->countLabel().text().empty();
                };
            }};
}

GalleryPage limitBuyPage() {
    return {"gx-limit-buy-page", [](Window& window, GalleryContext& context) {
                const nlohmann::json menu = {
                    {"menu_id", "7"},
                    {"title", "限购礼包"},
                    {"rule_1", "达到等级即可解锁限购礼包，限时购买。"},
                    {"rule_2", "每个礼包限购一次，倒计时结束后礼包消失。"},
                    {"day_gift_get", 1},
                    {"menu_info",
                     {{"list",
                       {{{"good_id", "701"}, {"good_name", "新手礼包"}, {"money", "6"}, {"lost_time", 3725}, {"is_buy", 0},
                         {"items", galleryProps(4)}},
                        {{"good_id", "702"}, {"good_name", "进阶礼包"}, {"money", "30"}, {"lost_time", 86399}, {"is_buy", 1},
                         {"items", galleryProps(5)}},
                        {{"good_id", "703"}, {"good_name", "豪华礼包"}, {"money", "98"}, {"lost_time", 90061}, {"is_buy", 0},
                         {"items", galleryProps(2)}}}}}}};
                auto& host = showPage(window, context, "7", menu, 0);
                auto* table = host.table.get();
                context.ready = [table] {
                    auto* page = dynamic_cast<gx::GXJHLimitBuyCell*>(table->currentPage());
                    if (!page) return false;
                    auto* row = dynamic_cast<gx::GXLimitBuyChildCell*>(page->tableView().cellForRow({0, 0}));
                    return row && !row->countLabel().text().empty();
                };
            }};
}

}  // namespace

std::vector<GalleryPage> gxGiftPages() { return {sponsorPage(), limitBuyPage()}; }

}  // namespace gallery
