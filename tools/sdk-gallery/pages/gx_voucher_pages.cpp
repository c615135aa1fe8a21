// The props-mall voucher pages of menu 9 (landscape page on landscape screens, portrait page on
// portrait ones), the search result, the records, the rules and the exchange dialog with its
// captcha and role drop-down, fed by the fake mall server on loopback through the real transport.
#include "tools/sdk-gallery/pages/gx_gallery_data.h"
#include "tools/sdk-gallery/pages/loopback_serving.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/network_manager.h"
#include "sdk/gx/vouchers/day_welfare_cell.h"
#include "sdk/gx/vouchers/exchange_view.h"
#include "sdk/gx/vouchers/por_day_welfare_cell.h"
#include "sdk/gx/vouchers/voucher_list_popups.h"
#include "sdk/gx/vouchers/voucher_rule_view.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/foundation/base64.h"
#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

json voucherGames(int count) {
    const char* names[] = {"星海传说", "仙侠奇缘", "王者征途", "三国群英", "江湖风云", "剑舞九天", "神魔大陆"};
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", 10 + i}, {"gameName", names[i % 7]}, {"gameNameOld", std::string("原名") + names[i % 7]}});
    return list;
}

// The fake servers, the props-mall client over them and the page services; kept until drawn.
struct VoucherHost {
    explicit VoucherHost(GalleryContext& context) : fake({gameKey, gameKey}), fetcher(session, context.loop) {
        fake.install(server);
        port = serveOnLoopback(server, serving);
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        images = std::make_shared<ImageLibrary>(LARCH_GX_SDK_DIR, context.windows.screen().scale);
        net = std::make_unique<gx::NetworkManager>(fetcher, [](std::string) {},
                                                   gx::RequestIdentity{"g-100", "com.example.larch", "Gallery"});
        client = std::make_unique<gx::MallClient>(*net, gx::MallSettings{base, base, base, gameKey, gameKey, "g-100"},
                                                  [](std::string) {});
        countdown = std::make_unique<gx::Countdown>(context.loop);
        services = std::make_unique<gx::GXPageServices>(
            gx::GXPageServices{{*images, context.fonts, context.windows, context.loop, nullptr}, *client, *countdown});
        std::ifstream in(std::string(LARCH_GX_SDK_DIR) + "/GXFUNSDK.bundle/gifts/voucher_title@2x.png", std::ios::binary);
        const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        fake.setReply("/serv/imgVerifyCode/getVerifiCodeBase64",
                      mallOk({{"imgBase64", "data:image/png;base64," + platform::base64EncodeLines(png)}, {"uuid", "u-1"}}));
        fake.setReply("/serv/game/getList", mallOk(voucherGames(6)));
        fake.setReply("/serv/gameShiftVoucher/getListBy",
                      mallOk({{"records", json::array({{{"gameName", "星海传说"}, {"statusStr", "审核中"}}})}}));
    }
    ~VoucherHost() {
        server.stop();
        if (serving.joinable()) serving.join();
    }
    gx::SuperRoleModel role() const {
        gx::SuperRoleModel r;
        r.platform_id = "256", r.superrole_id = "sr-2", r.role_id = "r-3", r.service_id = "s-4", r.game_id = "g-100";
        return r;
    }

    std::string gameKey = fakemall::makeKey();
    fakemall::FakeMallServer fake;
    httplib::Server server;
    int port = 0;
    std::thread serving;
    platform::UrlSession session;
    platform::UrlFetcher fetcher;
    std::shared_ptr<ImageLibrary> images;
    std::unique_ptr<gx::NetworkManager> net;
    std::unique_ptr<gx::MallClient> client;
    std::unique_ptr<gx::Countdown> countdown;
    std::unique_ptr<gx::GXPageServices> services;
};

gx::MenuTable dayWelfareMenu() {
    gx::GXJHPropsModel model;
    model.rule_1 = "每日登录即可领取礼包，连续领取三天可获得128代金券";
    model.menu_info = gx::Menu_Info{2, "0", {}};
    return {{"9", model}};
}

// The page of the screen's orientation filling the window's safe area, bound to menu 9.
gx::DayWelfareCorner& showPage(Window& window, GalleryContext& context, VoucherHost& host) {
    const Rect area = safeArea(context, window);
    if (context.windows.screen().isLandscape()) {
        auto page = gx::GXDayWelfareCell::make(*host.services, nullptr);
        page->setUserInfo(host.role());
        page->setFrame({area.minX() + (area.size.width - host.services->kit.L(545)) / 2, area.minY(),
                        host.services->kit.L(545), area.size.height});
        page->fitContent();
        window.addSubview(page);
        page->bindPage("9", dayWelfareMenu(), 0);
        context.keep.push_back(page);
        return page->corner();
    }
    auto page = gx::GXPorDayWelfareCell::make(*host.services, nullptr);
    page->userInfo = host.role();
    page->setFrame(area);
    page->fitContent();
    window.addSubview(page);
    page->binDataWithEvent("9", dayWelfareMenu(), 0);
    context.keep.push_back(page);
    return page->corner();
}

void backdrop(Window& window) {
    auto back = makeView<View>(window.bounds());
    back->setBackgroundColor(Color::rgb(250, 235, 211));
    window.addSubview(back);
}

}  // namespace

std::vector<GalleryPage> gxVoucherPages() {
    return {
        {"gx-voucher-page",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             gx::DayWelfareCorner& corner = showPage(window, context, *host);
             context.ready = [&corner, &window] {
                 if (corner.listArray().empty() || corner.exchangeCountLabel().hidden()) return false;
                 window.layoutIfNeeded();
                 return true;
             };
         }},
        {"gx-voucher-search",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             gx::DayWelfareCorner& corner = showPage(window, context, *host);
             host->fake.setReply("/serv/game/getList", mallOk(voucherGames(3)));
             corner.searchField().setText("仙侠");
             corner.searchBtnClick();
             context.ready = [&window] {
                 for (const auto& view : window.subviews())
                     if (view->kind() == gx::GXSearResultView::kKind) return true;
                 return false;
             };
         }},
        {"gx-voucher-records",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             auto list = std::make_shared<gx::GXRecordListView>(host->services->kit);
             list->bindListData({{"", "星海传说", "", "1", "审核中"}, {"", "仙侠奇缘", "", "2", "已到账"}});
             list->show();
             context.keep.push_back(list);
         }},
        {"gx-voucher-rules",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             auto rules = std::make_shared<gx::GXJHVoucherRuleView>(host->services->kit);
             rules->show();
             context.keep.push_back(rules);
         }},
        {"gx-voucher-exchange",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             host->fake.setReply("/serv/superRole/getList",
                                 mallOk(json::array({{{"id", 1}, {"roleName", "剑圣无双"}}, {{"id", 2}, {"roleName", "仙子"}},
                                                 {{"id", 3}, {"roleName", "小兵甲"}}})));
             auto dialog = std::make_shared<gx::GXJHExchangeView>(gx::pageKit(*host->services, nullptr));
             dialog->postData({"原名星海传说", "星海传说", "", "10", ""}, host->role());
             dialog->show();
             dialog->roleNameField().setText("剑圣");
             dialog->codeField().setText("A7K2");
             context.keep.push_back(dialog);
             context.ready = [dialog, &window, asked = false]() mutable {
                 if (!dialog->captcha()) return false;
                 if (!asked) dialog->chooseRoleBtnClick();
                 asked = true;
                 if (dialog->bgImage().hidden()) return false;
                 window.layoutIfNeeded();
                 return true;
             };
         }},
    };
}

}  // namespace gallery
