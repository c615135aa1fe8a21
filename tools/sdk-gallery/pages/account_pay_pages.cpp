// The account SDK's payment pages as the player sees them, each driven against the fake account
// server on loopback: the cashier with a coupon chosen, the coupon chooser over the cashier, the
// pay result notice over its cover (an order the coupon pays in full) and the top-up page.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/pay/cashier.h"
#include "sdk/hv/pay/coupons.h"
#include "sdk/hv/pay/top_up_page.h"

#include "platform/ui/hud.h"
#include "platform/ui/navigation_controller.h"

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

json coupon(int cid, const char* name, const char* threshold, const char* money, const char* usable, int gid) {
    return {{"cid", cid},         {"coupon_name", name}, {"pay_money", threshold}, {"coupon_money", money},
            {"av_time", "2027-01-31"}, {"av", usable},   {"gid", gid},             {"gamename", "星海传说"}};
}

// A 6-yuan order's cashier at 9 折 with every pay way and three coupons, the first of which pays
// `firstCouponMoney`.
struct CashierStage {
    std::shared_ptr<AccountHost> host;
    std::shared_ptr<hv::HVNewPayVC> cashier;

    CashierStage(Window& window, GalleryContext& context, const char* folder, const char* firstCouponMoney = "1") {
        host = AccountHost::create(context, folder);
        if (!host->ready()) return;
        host->fake.setReply("pay/getPayWayios",
                            {{"code", 1},
                             {"msg", "ok"},
                             {"data", json::array({{{"z", 2}}, {{"z", 1}}, {{"z", 3}}, {{"z", 4}}, {{"z", 5}}, {{"z", 6}}, {{"z", 10}}})},
                             {"discount", "0.9"},
                             {"ttb", "100"},
                             {"djq", "20.5"},
                             {"xingbi", 3}});
        host->fake.setReply("pay/getcoupons",
                            {{"code", 1},
                             {"data", json::array({coupon(77, "新人券", "5", firstCouponMoney, "1", 0),
                                                   coupon(78, "周末券", "3", "2", "1", 42),
                                                   coupon(79, "大额券", "98", "10", "0", 42)})}});
        host->show(window, std::make_shared<ViewController>());
        hv::HVNewPayVC::Order order{"role-1", "server-1", "6", "cp-data", "钻石", "一袋钻石"};
        cashier = hv::HVNewPayVC::loadToPayVC(host->payContext(), order, {}, {});
        host->hold(cashier);
    }
    explicit operator bool() const { return cashier != nullptr; }
    // The cashier stands, its pay ways in and nothing moving.
    bool settled() const {
        return cashier->view()->window() && !LoadingHud::find(*cashier->view()) && !host->app.animator().hasAnimations();
    }
    // The cashier's navigation presents the chooser.
    hv::HVCouponsVC* chooser() const {
        NavigationController* nav = cashier->navigationController();
        return nav ? dynamic_cast<hv::HVCouponsVC*>(nav->presentedViewController()) : nullptr;
    }
};

// Steps a page takes one after the other, each once its condition holds; ready after the last.
struct Steps {
    struct Step {
        std::function<bool()> when;
        std::function<void()> then;
    };
    std::vector<Step> steps;
    size_t next = 0;
    bool operator()() {
        while (next < steps.size() && steps[next].when()) steps[next++].then();
        return next == steps.size();
    }
};

void cashierPage(Window& window, GalleryContext& context, const char* folder, const char* couponMoney,
                 std::function<std::vector<Steps::Step>(std::shared_ptr<CashierStage>)> after) {
    auto stage = std::make_shared<CashierStage>(window, context, folder, couponMoney);
    if (!*stage) return;
    context.keep.push_back(stage);
    std::vector<Steps::Step> steps{{[stage] { return stage->settled(); }, [stage] { stage->cashier->goToCoupons(); }}};
    for (Steps::Step& step : after(stage)) steps.push_back(std::move(step));
    steps.push_back({[stage] { return !stage->host->app.animator().hasAnimations(); }, [&window] { window.layoutIfNeeded(); }});
    context.ready = Steps{std::move(steps)};
}

// The chooser lists its coupons.
bool couponsListed(const CashierStage& stage) {
    const hv::HVCouponsVC* chooser = stage.chooser();
    return chooser && !chooser->dataSource().empty() && !stage.host->app.animator().hasAnimations();
}

// The player picks the first coupon and the chooser leaves.
Steps::Step chooseFirstCoupon(const std::shared_ptr<CashierStage>& stage) {
    return {[stage] { return couponsListed(*stage); },
            [stage] { stage->chooser()->choose(stage->chooser()->dataSource().front()); }};
}

Steps::Step chooserGone(const std::shared_ptr<CashierStage>& stage) {
    return {[stage] { return !stage->chooser() && stage->settled(); }, [] {}};
}

}  // namespace

std::vector<GalleryPage> accountPayPages() {
    return {
        {"hv-cashier-coupon",
         [](Window& window, GalleryContext& context) {
             cashierPage(window, context, "hv-cashier", "1", [](std::shared_ptr<CashierStage> stage) {
                 return std::vector<Steps::Step>{chooseFirstCoupon(stage), chooserGone(stage)};
             });
         }},
        {"hv-coupon-chooser",
         [](Window& window, GalleryContext& context) {
             cashierPage(window, context, "hv-coupons", "1", [](std::shared_ptr<CashierStage> stage) {
                 return std::vector<Steps::Step>{{[stage] { return couponsListed(*stage); }, [] {}}};
             });
         }},
        {"hv-pay-notice",
         [](Window& window, GalleryContext& context) {
             // A coupon worth the whole order: the server asks for no payment and the notice says so.
             cashierPage(window, context, "hv-pay-notice", "6", [](std::shared_ptr<CashierStage> stage) {
                 return std::vector<Steps::Step>{
                     chooseFirstCoupon(stage),
                     {[stage] { return !stage->chooser() && stage->settled(); }, [stage] { stage->cashier->doPay(); }},
                     {[stage] { return stage->cashier->coverView().superview() != nullptr; }, [] {}},
                 };
             });
         }},
        {"hv-top-up",
         [](Window& window, GalleryContext& context) {
             auto host = AccountHost::create(context, "hv-top-up");
             if (!host->ready()) return;
             host->fake.setBalances("player01", "120", "0", "0");
             auto root = std::make_shared<ViewController>();
             host->show(window, root);
             auto page = std::make_shared<hv::HVSuPtbVC>(host->payContext());
             page->dataDic = {{"avatar", ""}, {"money", "7"}};
             host->hold(page);
             root->present(std::make_shared<NavigationController>(page), false);
             context.ready = [host, page, &window] {
                 if (page->ptbL().text() != "120" || host->app.animator().hasAnimations()) return false;
                 window.layoutIfNeeded();
                 return true;
             };
         }},
    };
}

}  // namespace gallery
