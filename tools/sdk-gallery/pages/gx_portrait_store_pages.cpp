// The portrait store's turntable pages where the portrait store window lays its content row, bound
// with the demo's menus: the welfare wheel at rest and mid-spin, and the super wheel with its
// upright bar.
#include "tools/sdk-gallery/pages/demo_mall.h"
#include "tools/sdk-gallery/pages/gift_table_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/core/menu_factory.h"
#include "sdk/gx/store/portrait_turntable_pages.h"

#include <memory>

using namespace platform::ui;

namespace gallery {
namespace {

struct PortraitStoreHost {
    // As the portrait store window does, the pages keep portrait units on a landscape screen.
    explicit PortraitStoreHost(GalleryContext& context) : mall(context, false) {}
    DemoMall mall;
    gx::MenuTable menus;
};

// The game behind, the store window's panel (letterboxed as the portrait store window is), and the
// page of the menu in its content row, bound; drawn once its pictures are in and `shown` holds.
template <class Page>
std::shared_ptr<Page> showPage(Window& window, GalleryContext& context, const std::string& menuId,
                               std::function<bool(Page&)> shown) {
    auto host = std::make_shared<PortraitStoreHost>(context);
    context.keep.push_back(host);
    const auto& kit = host->mall.services.kit;
    View& panel = addMallPanel(window, kit, false);
    auto page = std::make_shared<Page>(host->mall.services);
    page->setFrame({0, kit.P(118), kit.P(375), kit.P(440)});
    page->contentView().setFrame({0, 0, kit.P(375), kit.P(440)});
    panel.addSubview(page);
    if (auto model = gx::makeMenuModel(menuId, host->mall.data("/newmenu/index?menu_id=" + menuId)))
        host->menus[menuId] = std::move(*model);
    page->binDataWithEvent(menuId, host->menus, 0);
    context.ready = [page, shown, host = host.get(), &window] {
        window.layoutIfNeeded();
        return host->mall.idle() && shown(*page);
    };
    return page;
}

// The daily gift's look comes on the loop's next turn.
bool dayGiftShown(const gx::GXPorContentMallCell& page) {
    return !page.dayGiftImage().currentBackgroundImageName().empty();
}

GalleryPage welfareTurntablePage() {
    return {"gx-por-welfare-turntable", [](Window& window, GalleryContext& context) {
                showPage<gx::GXPorWelfareTurnTableCell>(window, context, "12",
                                                        [](gx::GXPorWelfareTurnTableCell& page) { return dayGiftShown(page); });
            }};
}

GalleryPage welfareSpinPage() {
    return {"gx-por-welfare-spin", [](Window& window, GalleryContext& context) {
                // Caught a third of the way round: slot 3 lit.
                showPage<gx::GXPorWelfareTurnTableCell>(window, context, "12",
                                                        [spun = false](gx::GXPorWelfareTurnTableCell& page) mutable {
                                                            if (!spun) page.wheel().lotteryActionWithStopTime(gx::kStopDrawFive, [] {}, nullptr);
                                                            spun = true;
                                                            return page.wheel().currentTime() >= 3;
                                                        });
            }};
}

GalleryPage superTurntablePage() {
    return {"gx-por-super-turntable", [](Window& window, GalleryContext& context) {
                showPage<gx::GXPorSuperTurnTableCell>(window, context, "13",
                                                      [](gx::GXPorSuperTurnTableCell& page) { return dayGiftShown(page); });
            }};
}

}  // namespace

std::vector<GalleryPage> gxPortraitStorePages() {
    return {welfareTurntablePage(), welfareSpinPage(), superTurntablePage()};
}

}  // namespace gallery
