// The landscape gift pages' content table over the demo's mall.
#include "tools/sdk-gallery/pages/gift_table_host.h"

#include "sdk/gx/core/menu_factory.h"

using namespace platform::ui;

namespace gallery {

// Lays a mall page out as its window would and binds the landscape content table to a menu read
// from the demo's server. showGiftTable() builds the host, the panel and the table in turn, then
// binds and lays out the cells. settled() lays out before asking idle(), because binding cells can
// start picture loads that the answer must count.
bool GiftTableHost::settled() const {
    if (table) table->tableView()->layoutIfNeeded();
    return mall.idle();
}

View& addMallPanel(Window& window, const gx::GXViewKit& kit, bool landscape) {
    const Rect bounds = window.bounds();
    auto game = makeView<View>(bounds);
    game->setBackgroundColor(Color::hex(0x3D8BFF));
    window.addSubview(game);
    const double w = bounds.size.width, h = bounds.size.height;
    // The box of the design's sides, centred: full height once the screen is more than 1.7 times
    // as long as high along the design's long side, full width otherwise.
    const double wide = landscape ? 667 : 375, tall = landscape ? 375 : 667;
    // Portrait turns the test round. A landscape window of 812 by 375 (ratio 2.17) gets a
    // full-height box 667 wide, 72.5 from the left; a portrait one of 375 by 812 gets a full-width
    // box 667 high, 72.5 from the top.
    const bool fullHeight = landscape ? w / h > 1.7 : h / w <= 1.7;
    const Rect box = fullHeight ? Rect{(w - h * wide / tall) / 2, 0, h * wide / tall, h}
                                : Rect{0, (h - w * tall / wide) / 2, w, w * tall / wide};
    auto panel = landscape ? makeView<View>({box.minX() + kit.L(78), box.minY() + kit.L(8), kit.L(570), kit.L(367)})
                           : makeView<View>({box.minX(), box.minY() + kit.P(42), kit.P(375), kit.P(545)});
    panel->setBackgroundColor(Color::rgb(255, 248, 232));
    panel->setCornerRadius(landscape ? kit.L(12) : kit.P(12));
    window.addSubview(panel);
    return *panel;
}

GiftTableHost& showGiftTable(Window& window, GalleryContext& context, gx::GiftPageTable pages, const std::string& menuId,
                             int tier) {
    auto host = std::make_shared<GiftTableHost>(context);
    // Keeps the host alive after this returns, since the caller's `ready` check holds only a plain
    // pointer to it.
    context.keep.push_back(host);
    const auto& kit = host->mall.services.kit;
    View& panel = addMallPanel(window, kit, true);
    host->table = std::make_unique<gx::GXJHRightBaseController>(host->mall.services, std::move(pages));
    host->table->tableView()->setFrame({kit.L(25), 0, kit.L(545), kit.L(367)});
    panel.addSubview(host->table->tableView());
    // With no model the menu is left out of `menus`, and the table is still bound.
    if (auto model = gx::makeMenuModel(menuId, host->mall.data("/newmenu/index?menu_id=" + menuId)))
        host->menus[menuId] = std::move(*model);
    host->table->bindViewWithEvent(menuId, host->menus, tier);
    host->table->tableView()->layoutVisibleCells();
    return *host;
}

}  // namespace gallery
