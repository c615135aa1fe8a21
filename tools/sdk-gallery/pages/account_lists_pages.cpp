// The user centre's coupon centre, the voucher bills with the filter open and the welfare tab,
// filled from the fake account server on loopback through the real transport.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/accountlists/bills.h"
#include "sdk/hv/accountlists/coupon_centre.h"
#include "sdk/hv/community/activities.h"
#include "sdk/hv/community/gift_codes.h"
#include "sdk/hv/community/welfare_page.h"
#include "sdk/hv/community/welfare_tab.h"

#include "platform/ui/navigation_controller.h"

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

json coupon(int cid, const char* money, const char* threshold, const char* taken) {
    return {{"gamename", "星海传说"}, {"time", "2026.12.01-2026.12.31"}, {"cid", cid},
            {"coupon_money", money},  {"pay_money", threshold},          {"is_get", taken}};
}

}  // namespace

GalleryPage couponCentrePage() {
    return {"coupon-centre", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "account-lists");
                if (!host->ready()) return;
                host->fake.setReply(
                    "Sdkdetail/couponlists",
                    {{"a", 1},
                     {"c",
                      {{"data", json::array({coupon(1, "5", "30", "0"), coupon(2, "10", "98", "0"),
                                             coupon(3, "30", "328", "1"), coupon(4, "50", "648", "0")})}}}});
                auto page = std::make_shared<hv::HVSuCouponVC>(host->listContext());
                host->show(window, std::make_shared<NavigationController>(page));
                context.ready = [page, &window] {
                    if (page->dataSource.empty()) return false;
                    window.layoutIfNeeded();
                    return true;
                };
            }};
}

GalleryPage billsPage() {
    return {"bills-dropdown", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "account-lists");
                if (!host->ready()) return;
                json rows = json::array();
                const char* remarks[] = {"后台代充", "金币兑换", "渠道代充", "后台代充", "金币兑换"};
                for (int i = 0; i < 5; ++i)
                    rows.push_back({{"time", "2026-12-0" + std::to_string(i + 1) + " 10:2" + std::to_string(i)},
                                    {"money", std::to_string((i + 1) * 6)},
                                    {"remark", remarks[i]}});
                host->fake.setReply("Sdkhome/getdjqlog",
                                    {{"a", 1}, {"c", {{"lists", rows}, {"now_page", 1}, {"total_page", 1}}}});
                auto page = std::make_shared<hv::HVSuBillVC>(host->listContext(), hv::HVSuBillVC::Ledger::Vouchers);
                host->show(window, std::make_shared<NavigationController>(page));
                context.ready = [page, &window, opened = false]() mutable {
                    if (page->dataSource.empty()) return false;
                    window.layoutIfNeeded();
                    if (!opened) page->menu().toggle();
                    opened = true;
                    return true;
                };
            }};
}

// The welfare tab on one of its pages, its data from the fake server: the welfare page with the
// VIP table unfolded and the benefits text folded, the gift packs, or the activities.
GalleryPage welfareTabPage(std::string name, size_t index) {
    return {std::move(name), [index](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "welfare");
                if (!host->ready()) return;
                json vip = json::array();
                for (int level = 1; level <= 6; ++level)
                    vip.push_back({{"item1", "VIP" + std::to_string(level)}, {"item2", std::to_string(level * 500) + "元"}});
                host->fake.setReply("Sdkdetail/fuli",
                                    {{"a", 1},
                                     {"c",
                                      {{"fanli", "单日充值满100元返利10%，联系客服申请"},
                                       {"vipList", vip},
                                       {"box_content", "1. 每日登录领金币\n2. 周卡月卡双倍\n3. 节日限定礼包\n4. 首充翻倍\n5. 累充好礼"}}}});
                host->fake.setListRows("Sdkdetail/card",
                                       json::array({{{"id", "1"}, {"name", "新手礼包"}, {"status", false},
                                                     {"end_time", "2027-01-31"}, {"excerpt", "金币x1000，强化石x5"}},
                                                    {{"id", "2"}, {"name", "充值礼包"}, {"status", true}, {"code", "HOLV2026"},
                                                     {"card_context", "进入游戏设置-兑换码中使用"}}}));
                host->fake.setListRows("Sdkdetail/gameActivity",
                                       json::array({{{"flag", "热门"}, {"flag_color", "FF5A3C"}, {"post_title", "双旦狂欢，登录送时装"},
                                                     {"post_date", "2026-12-20"}, {"pic1", ""}, {"openurl", "http://127.0.0.1:9/a"}},
                                                    {{"flag", "新服"}, {"flag_color", "#6137E7"}, {"post_title", "新服开启冲级赛"},
                                                     {"post_date", "2026-12-18"}, {"pic1", ""}, {"openurl", "http://127.0.0.1:9/b"}}}));
                auto container = std::make_shared<hv::HVSuWelfareVC>(host->listContext());
                host->show(window, container);
                if (index > 0) {
                    ScrollView& pages = container->scrollView();
                    pages.setContentOffset({pages.bounds().size.width * static_cast<double>(index), 0});
                    container->scrollViewDidEndDecelerating(pages);
                }
                context.ready = [container, index, &window] {
                    auto* page = dynamic_cast<hv::AccountListPage*>(container->children().at(index).get());
                    if (!page || page->dataSource.empty()) return false;
                    window.layoutIfNeeded();
                    return true;
                };
            }};
}

}  // namespace gallery
