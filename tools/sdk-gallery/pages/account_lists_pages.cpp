// The user centre's coupon centre and the voucher bills with the filter open, filled from the
// fake account server on loopback through the real transport.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/accountlists/bills.h"
#include "sdk/hv/accountlists/coupon_centre.h"

#include "platform/ui/navigation_controller.h"

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

hv::AccountListContext listContext(AccountHost& host) {
    return {*host.services, *host.vale, *host.transport, {}, "holvetbox", {}};
}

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
                auto page = std::make_shared<hv::HVSuCouponVC>(listContext(*host));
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
                auto page = std::make_shared<hv::HVSuBillVC>(listContext(*host), hv::HVSuBillVC::Ledger::Vouchers);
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

}  // namespace gallery
