// The limited-time, cumulative-charge, online-welfare and holiday-welfare pages in their content
// table, where the gifts window lays it; the limited-time page with its chooser open, and a page
// with the reward pop-up a daily gift shows. No request leaves: the pages are bound with menus
// made here.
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
          services{{images, context.fonts, context.windows, context.loop, nullptr}, client, countdown} {}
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

nlohmann::json props(int count, int from = 0) {
    const char* names[] = {"金币", "钻石", "经验药水", "强化石", "神秘宝箱", "体力", "坐骑碎片"};
    nlohmann::json list = nlohmann::json::array();
    for (int i = from; i < from + count; ++i)
        list.push_back({{"mid", std::to_string(300 + i)}, {"name", names[i % 7]}, {"amount", (i + 1) * 20},
                        {"desc", std::string(names[i % 7]) + "，可在背包中使用。"}});
    return list;
}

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

nlohmann::json limitTimeMenu() {
    return {{"menu_id", "2"},
            {"title", "限时礼包"},
            {"rule_1", "每日零点刷新礼包，自选道具任选其一。"},
            {"rule_2", "活动规则：每个礼包每日限购一次。"},
            {"menu_info",
             {{"refresh_time", "3700"},
              {"list",
               {{{"good_id", "201"}, {"gift_name", "自选礼包"}, {"gift_money", "30"}, {"is_buy", 0}, {"is_all_fixed", 1},
                 {"optional_num", 2}, {"fixed_gift", props(2)}, {"optional_gift", props(5, 2)}},
                {{"good_id", "202"}, {"gift_name", "超值礼包"}, {"gift_money", "68"}, {"is_buy", 1}, {"is_all_fixed", 0},
                 {"optional_num", 0}, {"fixed_gift", props(3)}, {"optional_gift", props(1, 4)}}}}}}};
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
                nlohmann::json activities = nlohmann::json::array();
                const char* titles[] = {"首充豪礼", "累充返利", "周末狂欢"};
                for (int a = 0; a < 3; ++a) {
                    nlohmann::json tiers = nlohmann::json::array();
                    for (int t = 0; t < 3; ++t)
                        tiers.push_back({{"full_id", std::to_string(600 + 10 * a + t)}, {"title", "累计充值" + std::to_string(100 * (t + 1)) + "元"},
                                         {"total_money", std::to_string(100 * (t + 1))}, {"is_open", t < 2 ? 1 : 0},
                                         {"is_get", t == 0 ? 1 : 0}, {"items", props(3 + t, t)}});
                    activities.push_back({{"id", std::to_string(60 + a)}, {"title", titles[a]},
                                          {"content", "活动期间累计充值达到档位即可领取对应奖励。"},
                                          {"total_money", "258"}, {"refresh_time", a == 0 ? 90061 : 0}, {"list", tiers}});
                }
                const nlohmann::json menu = {{"menu_id", "6"}, {"title", "累计充值"}, {"rule_1", "累计充值领好礼，每档限领一次。"},
                                             {"menu_info", {{"total_money", "258"}, {"list", activities}}}};
                auto& host = showPage(window, context, "6", menu);
                auto* page = dynamic_cast<gx::GXTotalChargeCell*>(host.table->currentPage());
                context.ready = [page] { return page && !page->countLabel().text().empty(); };
            }};
}

GalleryPage onlineWelfarePage() {
    return {"gx-online-welfare-page", [](Window& window, GalleryContext& context) {
                nlohmann::json titles = nlohmann::json::array();
                for (int i = 0; i < 4; ++i) titles.push_back({{"id", i}, {"title", std::to_string(6 * (i + 1)) + "元"}});
                nlohmann::json rows = nlohmann::json::array();
                for (int r = 0; r < 3; ++r) {
                    nlohmann::json rules = nlohmann::json::array();
                    for (int i = 0; i < 4; ++i)
                        rules.push_back({{"pid", i}, {"is_open", r == 0 || i == 0 ? 1 : 0}, {"is_get", r == 0 ? 1 : 0},
                                         {"items", props(1, i + r)[0]}});
                    rows.push_back({{"tid", std::to_string(80 + r)}, {"online_times", std::to_string(30 * (r + 1))}, {"pay_rules", rules}});
                }
                const nlohmann::json menu = {{"menu_id", "8"}, {"title", "在线福利"}, {"rule_1", "在线越久，奖励越多。"},
                                             {"rule_2", "累计在线并充值达到条件即可一键领取。"}, {"day_gift_get", 1},
                                             {"menu_info", {{"total_money", "18"}, {"online_times", "5400"},
                                                            {"horizontal_title", titles}, {"list", rows}}}};
                showPage(window, context, "8", menu);
            }};
}

nlohmann::json holidayMenu() {
    nlohmann::json tiers = nlohmann::json::array();
    const char* names[] = {"福满堂", "金玉缘", "吉星照", "鸿运来"};
    for (int t = 0; t < 4; ++t)
        tiers.push_back({{"id", std::to_string(1000 + t)}, {"title", names[t]}, {"total_money", std::to_string(98 * (t + 1))},
                         {"is_open", t < 2 ? 1 : 0}, {"is_get", t == 0 ? 1 : 0}, {"items", props(2 + t, t)}});
    return {{"menu_id", "10"}, {"title", "春节福利"}, {"rule_1", "节日期间累计充值，领取节日专属奖励。"},
            {"menu_info", {{"list", {{"id", "10"}, {"title", "新春献礼"}, {"contents", "活动期间充值即可领取对应档位的福袋。"},
                                     {"start_time", "01.28"}, {"end_time", "02.04"}, {"prop_list", tiers}}}}}};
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
