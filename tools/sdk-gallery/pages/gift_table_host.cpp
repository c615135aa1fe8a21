// The landscape gift pages' content table over the demo's mall.
#include "tools/sdk-gallery/pages/gift_table_host.h"

#include "sdk/gx/core/menu_factory.h"

using namespace platform::ui;

namespace gallery {

bool GiftTableHost::settled() const {
    if (table) table->tableView()->layoutIfNeeded();
    return mall.idle();
}

GiftTableHost& showGiftTable(Window& window, GalleryContext& context, gx::GiftPageTable pages, const std::string& menuId,
                             int tier) {
    auto host = std::make_shared<GiftTableHost>(context);
    context.keep.push_back(host);
    const Rect bounds = window.bounds();
    auto game = makeView<View>(bounds);
    game->setBackgroundColor(Color::hex(0x3D8BFF));
    window.addSubview(game);

    const auto& kit = host->mall.services.kit;
    const double w = bounds.size.width, h = bounds.size.height;
    const Rect frame = w / h > 1.7 ? Rect{(w - h * 667 / 375) / 2, 0, h * 667 / 375, h}
                                   : Rect{0, (h - w * 375 / 667) / 2, w, w * 375 / 667};
    auto panel = makeView<View>({frame.minX() + kit.L(78), frame.minY() + kit.L(8), kit.L(570), kit.L(367)});
    panel->setBackgroundColor(Color::rgb(255, 248, 232));
    panel->setCornerRadius(kit.L(12));
    window.addSubview(panel);

    host->table = std::make_unique<gx::GXJHRightBaseController>(host->mall.services, std::move(pages));
    host->table->tableView()->setFrame({kit.L(25), 0, kit.L(545), kit.L(367)});
    panel->addSubview(host->table->tableView());
    if (auto model = gx::makeMenuModel(menuId, host->mall.data("/newmenu/index?menu_id=" + menuId)))
        host->menus[menuId] = std::move(*model);
    host->table->bindViewWithEvent(menuId, host->menus, tier);
    host->table->tableView()->layoutVisibleCells();
    return *host;
}

}  // namespace gallery
