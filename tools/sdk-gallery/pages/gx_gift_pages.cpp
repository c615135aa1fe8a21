// The landscape gift pages in their content table, where the gifts window lays it, bound with the
// demo's menus: the sponsor privilege page (menu 4) with a tier counting down to its refresh, and
// the limited-buy page (menu 7).
#include "tools/sdk-gallery/pages/gift_table_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/pages/limit_buy_page.h"
#include "sdk/gx/pages/privilege_page.h"

using namespace platform::ui;

namespace gallery {
namespace {

GiftTableHost& showGiftPage(Window& window, GalleryContext& context, const std::string& menuId) {
    gx::GiftPageTable pages;
    gx::addPrivilegePages(pages, "");
    gx::addLimitBuyPages(pages);
    return showGiftTable(window, context, std::move(pages), menuId);
}

GalleryPage sponsorPage() {
    return {"gx-privilege-sponsor", [](Window& window, GalleryContext& context) {
                auto* host = &showGiftPage(window, context, "4");
                // Drawn once the countdown's first tick has written its text.
                context.ready = [host] {
                    const auto* page = dynamic_cast<const gx::GXJHPrivilegeCell*>(host->table->currentPage());
                    return page && !page->countLabel().text().empty() && host->settled();
                };
            }};
}

GalleryPage limitBuyPage() {
    return {"gx-limit-buy-page", [](Window& window, GalleryContext& context) {
                auto* host = &showGiftPage(window, context, "7");
                // Drawn once a pack still on sale has written its countdown.
                context.ready = [host] {
                    auto* page = dynamic_cast<gx::GXJHLimitBuyCell*>(host->table->currentPage());
                    if (!page) return false;
                    bool counting = false;
                    for (int row = 0; row < page->tableView().numberOfRows(0); ++row)
                        if (auto* pack = dynamic_cast<gx::GXLimitBuyChildCell*>(page->tableView().cellForRow({0, row})))
                            counting = counting || !pack->countLabel().text().empty();
                    return counting && host->settled();
                };
            }};
}

}  // namespace

std::vector<GalleryPage> gxGiftPages() { return {sponsorPage(), limitBuyPage()}; }

}  // namespace gallery
