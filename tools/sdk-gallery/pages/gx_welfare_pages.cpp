// The limited-time, cumulative-charge, online-welfare and holiday-welfare pages in their content
// table, where the gifts window lays it; the limited-time page with its chooser open, and a page
// with the reward pop-up a daily gift shows. No request leaves: the pages are bound with menus
// made here.
#include "tools/sdk-gallery/pages/gx_gallery_data.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/core/menu_factory.h"
#include "sdk/gx/pages/gift_pages_ii.h"
#include "sdk/gx/pages/holiday_page.h"
#include "sdk/gx/pages/limit_time_page.h"
#include "sdk/gx/pages/online_welfare_page.h"
#include "sdk/gx/pages/total_charge_page.h"
#include "sdk/gx/views/common_gift_view.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"

#include <memory>

using namespace platform::ui;

namespace gallery {
namespace {

struct WelfarePageHost {
    explicit WelfarePageHost(GalleryContext& context)
        : images(LARCH_GX_SDK_DIR, context.windows.screen().scale), fetcher(session, context.loop),
          net(fetcher, [](std::string) {}, {"g-100", "com.example.larch", "Gallery"}),
          client(net, {"https://127.0.0.1", "https://127.0.0.1", "https://127.0.0.1", "", "", "g-100"}, [](std::string) {}),
          countdown(context.loop),
          // The pages stand where the landscape window lays them, in its units on any screen.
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
WelfarePageHost& showPage(Window& window, GalleryContext& context, const std::string& menuId, const nlohmann::json& menu) {
    auto host = std::make_shared<WelfarePageHost>(context);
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
    gx::addTimedAndWelfarePages(pages);
    host->table = std::make_unique<gx::GXJHRightBaseController>(host->services, std::move(pages));
    host->table->tableView()->setFrame({kit.L(25), 0, kit.L(545), kit.L(367)});
    panel->addSubview(host->table->tableView());
    if (auto model = gx::makeMenuModel(menuId, menu)) host->menus[menuId] = std::move(*model);
    host->table->bindViewWithEvent(menuId, host->menus, 0);
    host->table->tableView()->layoutVisibleCells();
    return *host;
}

GalleryPage limitTimeChooserPage() {
    return {"gx-limit-time-chooser", [](Window& window, GalleryContext& context) {
                auto& host = showPage(window, context, "2", limitTimeMenu());
                auto* page = dynamic_cast<gx::GXLimiltTimeGiftCell*>(host.table->currentPage());
                auto* row = page ? dynamic_cast<gx::GXTimeLimitChildCell*>(page->tableView().cellForRow({0, 0})) : nullptr;
                if (!row) return;
                if (auto* slot = dynamic_cast<gx::GXJHFixButton*>(row->fixView().viewWithTag(gx::kFirstChoiceTag)))
                    row->clickFixedBtn(*slot);
                context.ready = [page] { return !page->countLabel().text().empty(); };
            }};
}

GalleryPage totalChargePage() {
    return {"gx-total-charge-page", [](Window& window, GalleryContext& context) {
                auto& host = showPage(window, context, "6", totalChargeMenu());
                auto* page = dynamic_cast<gx::GXTotalChargeCell*>(host.table->currentPage());
                context.ready = [page] { return page && !page->countLabel().text().empty(); };
            }};
}

GalleryPage onlineWelfarePage() {
    return {"gx-online-welfare-page", [](Window& window, GalleryContext& context) {
                showPage(window, context, "8", onlineWelfareMenu());
            }};
}

GalleryPage holidayWelfarePage() {
    return {"gx-holiday-welfare-page", [](Window& window, GalleryContext& context) {
                showPage(window, context, "10", holidayMenu());
            }};
}

GalleryPage dailyGiftRewardPage() {
    return {"gx-daily-gift-reward", [](Window& window, GalleryContext& context) {
                auto& host = showPage(window, context, "10", holidayMenu());
                // What a daily gift's success shows: the reward pop-up over the page.
                std::vector<gx::Items> won(2);
                won[0].name = "金币";
                won[0].amount = 100;
                won[1].name = "钻石";
                won[1].amount = 5;
                auto pop = std::make_shared<gx::GXCommonGiftView>(host.services.kit);
                pop->binData(won);
                pop->show();
                context.keep.push_back(pop);
            }};
}

}  // namespace

std::vector<GalleryPage> gxWelfarePages() {
    return {limitTimeChooserPage(), totalChargePage(), onlineWelfarePage(), holidayWelfarePage(), dailyGiftRewardPage()};
}

}  // namespace gallery
