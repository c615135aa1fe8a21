// The limited-time, cumulative-charge, online-welfare and holiday-welfare pages in their content
// table, where the gifts window lays it, bound with the demo's menus; the limited-time page with
// its chooser open, and a page with the reward pop-up a daily gift shows.
#include "tools/sdk-gallery/pages/gift_table_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/pages/gift_pages_ii.h"
#include "sdk/gx/pages/holiday_page.h"
#include "sdk/gx/pages/limit_time_page.h"
#include "sdk/gx/pages/online_welfare_page.h"
#include "sdk/gx/pages/total_charge_page.h"
#include "sdk/gx/views/common_gift_view.h"

#include <memory>

using namespace platform::ui;

namespace gallery {
namespace {

GiftTableHost& showWelfarePage(Window& window, GalleryContext& context, const std::string& menuId) {
    gx::GiftPageTable pages;
    gx::addTimedAndWelfarePages(pages);
    return showGiftTable(window, context, std::move(pages), menuId);
}

// Drawn once the table is laid out and its pictures are in.
void readyWhenSettled(GalleryContext& context, GiftTableHost& host) {
    context.ready = [host = &host] { return host->settled(); };
}

GalleryPage limitTimeChooserPage() {
    return {"gx-limit-time-chooser", [](Window& window, GalleryContext& context) {
                auto& host = showWelfarePage(window, context, "2");
                auto* page = dynamic_cast<gx::GXLimiltTimeGiftCell*>(host.table->currentPage());
                auto* row = page ? dynamic_cast<gx::GXTimeLimitChildCell*>(page->tableView().cellForRow({0, 0})) : nullptr;
                if (!row) return;
                if (auto* slot = dynamic_cast<gx::GXJHFixButton*>(row->fixView().viewWithTag(gx::kFirstChoiceTag)))
                    row->clickFixedBtn(*slot);
                context.ready = [page, host = &host] { return !page->countLabel().text().empty() && host->settled(); };
            }};
}

GalleryPage totalChargePage() {
    return {"gx-total-charge-page", [](Window& window, GalleryContext& context) {
                auto& host = showWelfarePage(window, context, "6");
                auto* page = dynamic_cast<gx::GXTotalChargeCell*>(host.table->currentPage());
                context.ready = [page, host = &host] { return page && !page->countLabel().text().empty() && host->settled(); };
            }};
}

GalleryPage onlineWelfarePage() {
    return {"gx-online-welfare-page", [](Window& window, GalleryContext& context) {
                readyWhenSettled(context, showWelfarePage(window, context, "8"));
            }};
}

GalleryPage holidayWelfarePage() {
    return {"gx-holiday-welfare-page", [](Window& window, GalleryContext& context) {
                readyWhenSettled(context, showWelfarePage(window, context, "10"));
            }};
}

GalleryPage dailyGiftRewardPage() {
    return {"gx-daily-gift-reward", [](Window& window, GalleryContext& context) {
                auto& host = showWelfarePage(window, context, "10");
                // What a daily gift's success shows: the reward pop-up over the page, with the prizes
                // the demo's server gives.
                auto pop = std::make_shared<gx::GXCommonGiftView>(host.mall.services.kit);
                pop->binData(itemsOf(host.mall.data("/getprop/daymenu")["list"]));
                pop->show();
                readyWhenSettled(context, host);
                context.keep.push_back(pop);
            }};
}

}  // namespace

std::vector<GalleryPage> gxWelfarePages() {
    return {limitTimeChooserPage(), totalChargePage(), onlineWelfarePage(), holidayWelfarePage(), dailyGiftRewardPage()};
}

}  // namespace gallery
