// The portrait store's turntable pages where the portrait store window lays its content row: the
// welfare wheel at rest and mid-spin, and the super wheel with its upright bar. No request leaves:
// the pages are bound with menus made here.
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/core/menu_factory.h"
#include "sdk/gx/store/portrait_turntable_pages.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"

#include <memory>

using namespace platform::ui;

namespace gallery {
namespace {

struct PortraitStoreHost {
    explicit PortraitStoreHost(GalleryContext& context)
        : images(LARCH_GX_SDK_DIR, context.windows.screen().scale), fetcher(session, context.loop),
          net(fetcher, [](std::string) {}, {"g-100", "com.example.larch", "Gallery"}),
          client(net, {"https://127.0.0.1", "https://127.0.0.1", "https://127.0.0.1", "", "", "g-100"}, [](std::string) {}),
          countdown(context.loop),
          services{{images, context.fonts, context.windows, context.loop, nullptr}, client, countdown} {
        // As the portrait store window does, the pages keep portrait units on a landscape screen.
        services.kit.landscapeLayout = false;
    }
    ImageLibrary images;
    platform::UrlSession session;
    platform::UrlFetcher fetcher;
    gx::NetworkManager net;
    gx::MallClient client;
    gx::Countdown countdown;
    gx::GXPageServices services;
    gx::MenuTable menus;
};

nlohmann::json wheelPrizes() {
    const char* names[] = {"金币", "钻石", "经验药水", "强化石", "神秘宝箱", "体力", "坐骑碎片", "时装"};
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 8; ++i) list.push_back({{"mid", std::to_string(700 + i)}, {"name", names[i]}, {"amount", (i + 1) * 10}});
    return list;
}

// The game behind, the store window's panel (letterboxed as the portrait store window is), and the
// page of the menu in its content row, bound.
template <class Page>
std::shared_ptr<Page> showPage(Window& window, GalleryContext& context, const std::string& menuId,
                               const nlohmann::json& menu) {
    auto host = std::make_shared<PortraitStoreHost>(context);
    context.keep.push_back(host);
    const Rect bounds = window.bounds();
    auto game = makeView<View>(bounds);
    game->setBackgroundColor(Color::hex(0x3D8BFF));
    window.addSubview(game);

    const auto& kit = host->services.kit;
    const double w = bounds.size.width, h = bounds.size.height;
    const Rect frame = h / w > 1.7 ? Rect{0, (h - w * 667 / 375) / 2, w, w * 667 / 375}
                                   : Rect{(w - h * 375 / 667) / 2, 0, h * 375 / 667, h};
    auto panel = makeView<View>({frame.minX(), frame.minY() + kit.P(42), kit.P(375), kit.P(545)});
    panel->setBackgroundColor(Color::rgb(255, 248, 232));
    panel->setCornerRadius(kit.P(12));
    window.addSubview(panel);

    auto page = std::make_shared<Page>(host->services);
    page->setFrame({0, kit.P(118), kit.P(375), kit.P(440)});
    page->contentView().setFrame({0, 0, kit.P(375), kit.P(440)});
    panel->addSubview(page);
    if (auto model = gx::makeMenuModel(menuId, menu)) host->menus[menuId] = std::move(*model);
    page->binDataWithEvent(menuId, host->menus, 0);
    return page;
}

// The daily gift's look comes on the loop's next turn.
bool dayGiftShown(const gx::GXPorContentMallCell& page) {
    return !page.dayGiftImage().currentBackgroundImageName().empty();
}

nlohmann::json welfareMenu() {
    return {{"menu_id", "12"},
            {"rule_2", "每充值6元获得一次抽奖机会，抽中的道具将发送至游戏邮箱。"},
            {"day_gift_get", 0},
            {"menu_info",
             {{"title", "福利转盘"},
              {"rule_content", "1. 单抽消耗一次次数。\n2. 五连抽消耗五次次数。\n3. 奖励以邮件发放。"},
              {"welfare_nums", 6},
              {"items", wheelPrizes()},
              {"rare_items", {{"mid", "799"}, {"name", "传说宝箱"}, {"amount", 1}, {"desc", "转盘中心大奖"}}}}}};
}

GalleryPage welfareTurntablePage() {
    return {"gx-por-welfare-turntable", [](Window& window, GalleryContext& context) {
                auto page = showPage<gx::GXPorWelfareTurnTableCell>(window, context, "12", welfareMenu());
                context.ready = [page] { return dayGiftShown(*page); };
            }};
}

GalleryPage welfareSpinPage() {
    return {"gx-por-welfare-spin", [](Window& window, GalleryContext& context) {
                auto page = showPage<gx::GXPorWelfareTurnTableCell>(window, context, "12", welfareMenu());
                // Caught a third of the way round: slot 3 lit.
                page->wheel().lotteryActionWithStopTime(gx::kStopDrawFive, [] {}, nullptr);
                context.ready = [page] { return page->wheel().currentTime() >= 3; };
            }};
}

GalleryPage superTurntablePage() {
    return {"gx-por-super-turntable", [](Window& window, GalleryContext& context) {
                const nlohmann::json menu = {
                    {"menu_id", "13"},
                    {"rule_2", "抽满十次可领取中心大奖。"},
                    {"day_gift_get", 1},
                    {"menu_info",
                     {{"title", "超级转盘"},
                      {"rule_content", "每次抽奖累计进度，进度满后点击右侧图标领取额外奖励。"},
                      {"super_welfare_nums", 2},
                      {"super_welfare_nums_use", 3},
                      {"extra_items_nums", 10},
                      {"select_extra_items", {{"mid", "899"}, {"name", "神兵"}, {"amount", 1}, {"desc", "额外奖励"}}},
                      {"items", wheelPrizes()}}}};
                auto page = showPage<gx::GXPorSuperTurnTableCell>(window, context, "13", menu);
                context.ready = [page] { return dayGiftShown(*page); };
            }};
}

}  // namespace

std::vector<GalleryPage> gxPortraitStorePages() {
    return {welfareTurntablePage(), welfareSpinPage(), superTurntablePage()};
}

}  // namespace gallery
