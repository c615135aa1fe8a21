// The props-mall voucher pages of menu 9 (landscape page on landscape screens, portrait page on
// portrait ones), the search result, the records, the rules and the exchange dialog with its
// captcha and role drop-down, fed by the demo's mall on loopback through the real transport, with its
// games' pictures and the captcha it draws.
#include "tools/sdk-gallery/pages/demo_mall.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/core/menu_factory.h"
#include "sdk/gx/vouchers/day_welfare_cell.h"
#include "sdk/gx/vouchers/exchange_view.h"
#include "sdk/gx/vouchers/por_day_welfare_cell.h"
#include "sdk/gx/vouchers/voucher_list_popups.h"
#include "sdk/gx/vouchers/voucher_rule_view.h"

#include <memory>

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

// The demo's mall and the page services over it; kept until drawn.
struct VoucherHost {
    explicit VoucherHost(GalleryContext& context) : mall(context) {}
    // The demo's games, as the voucher server lists them.
    std::vector<gx::GXJHVoucherListModel> games() {
        // This reply is itself the array of games, while the records page below reads its array
        // from the reply's "records" key.
        return platform::mapRecords<gx::GXJHVoucherListModel>(mall.data("/serv/game/getList"),
                                                              gx::fieldsOf<gx::GXJHVoucherListModel>(), 64);
    }
    gx::MenuTable dayWelfareMenu() {
        gx::MenuTable menus;
        // When no model can be made the table stays empty and the page is still bound. The key has
        // to be the same "9" that showPage passes when it binds.
        if (auto model = gx::makeMenuModel("9", mall.data("/newmenu/index?menu_id=9"))) menus["9"] = std::move(*model);
        return menus;
    }
    DemoMall mall;
};

// The page of the screen's orientation filling the window's safe area, bound to menu 9.
gx::DayWelfareCorner& showPage(Window& window, GalleryContext& context, VoucherHost& host) {
    const Rect area = safeArea(context, window);
    if (context.windows.screen().isLandscape()) {
        auto page = gx::GXDayWelfareCell::make(host.mall.services, nullptr);
        page->setUserInfo(DemoMall::role());
        // Centres a column L(545) wide: in a safe area 800 wide starting at 44, with L(545) giving
        // 600, x is 44 + 200 / 2 = 144. A narrower area makes the offset negative, and the page
        // overhangs both sides equally.
        page->setFrame({area.minX() + (area.size.width - host.mall.services.kit.L(545)) / 2, area.minY(),
                        host.mall.services.kit.L(545), area.size.height});
        page->fitContent();
        window.addSubview(page);
        // Binding comes after the role, the frame, fitContent and the place in the window, so the
        // page has its user and its size when the menu's data arrives. The portrait branch keeps
        // the same order.
        page->bindPage("9", host.dayWelfareMenu(), 0);
        // The caller gets a reference to the page's corner and may hold it in a readiness test, so
        // the context has to keep the page alive.
        context.keep.push_back(page);
        return page->corner();
    }
    auto page = gx::GXPorDayWelfareCell::make(host.mall.services, nullptr);
    page->userInfo = DemoMall::role();
    page->setFrame(area);
    page->fitContent();
    window.addSubview(page);
    page->binDataWithEvent("9", host.dayWelfareMenu(), 0);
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
             // The readiness test below captures a raw pointer, so this entry is what holds the
             // mall while the page is polled.
             context.keep.push_back(host);
             backdrop(window);
             gx::DayWelfareCorner& corner = showPage(window, context, *host);
             context.ready = [&corner, &window, host = host.get()] {
                 if (corner.listArray().empty() || corner.exchangeCountLabel().hidden()) return false;
                 // Layout comes before the idle check because it can bind cells that ask for more
                 // pictures; checked first, the mall could look idle too early.
                 window.layoutIfNeeded();
                 return host->mall.idle();
             };
         }},
        {"gx-voucher-search",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             gx::DayWelfareCorner& corner = showPage(window, context, *host);
             // The click takes no text, so the field must be filled first.
             corner.searchField().setText("仙侠");
             corner.searchBtnClick();
             context.ready = [&window, host = host.get()] {
                 window.layoutIfNeeded();
                 // The result view is looked for by kind among the window's direct subviews. Until
                 // it is there the page is not ready, even with the mall idle.
                 for (const auto& view : window.subviews())
                     if (view->kind() == gx::GXSearResultView::kKind) return host->mall.idle();
                 return false;
             };
         }},
        {"gx-voucher-records",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             auto list = std::make_shared<gx::GXRecordListView>(host->mall.services.kit);
             list->bindListData(platform::mapRecords<gx::GXJHVoucherListModel>(
                 host->mall.data("/serv/gameShiftVoucher/getListBy")["records"], gx::fieldsOf<gx::GXJHVoucherListModel>(), 64));
             list->show();
             context.keep.push_back(list);
         }},
        {"gx-voucher-rules",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             auto rules = std::make_shared<gx::GXJHVoucherRuleView>(host->mall.services.kit);
             rules->show();
             context.keep.push_back(rules);
         }},
        {"gx-voucher-exchange",
         [](Window& window, GalleryContext& context) {
             auto host = std::make_shared<VoucherHost>(context);
             context.keep.push_back(host);
             backdrop(window);
             const auto games = host->games();
             // Calling front() on an empty list is undefined, so without games the page stops at
             // the backdrop.
             if (games.empty()) return;
             auto dialog = std::make_shared<gx::GXJHExchangeView>(gx::pageKit(host->mall.services, nullptr));
             dialog->postData(games.front(), DemoMall::role());
             dialog->show();
             // The fields are filled after postData and show, so neither call can overwrite the
             // sample text.
             dialog->roleNameField().setText("剑圣");
             dialog->codeField().setText("A7K2");
             context.keep.push_back(dialog);
             // The flag asked lives in the mutable lambda from one poll to the next. Polls return
             // false until the captcha is there; the first one after that presses the role button,
             // and later ones skip the press and wait for bgImage to show.
             context.ready = [dialog, &window, host = host.get(), asked = false]() mutable {
                 if (!dialog->captcha()) return false;
                 if (!asked) dialog->chooseRoleBtnClick();
                 asked = true;
                 if (dialog->bgImage().hidden()) return false;
                 window.layoutIfNeeded();
                 return host->mall.idle();
             };
         }},
    };
}

}  // namespace gallery
