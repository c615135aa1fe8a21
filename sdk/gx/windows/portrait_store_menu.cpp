// The portrait store's tab strip.
#include "sdk/gx/windows/portrait_store_menu.h"

#include "sdk/gx/windows/gifts_menu.h"

#include <nlohmann/json.hpp>

namespace gx {
namespace {

using platform::ui::Color;

constexpr const char* kMallTabFont = "FZLanTingHeiS-H-GB";

}  // namespace

GXPorMallMenuCell::GXPorMallMenuCell(const GXViewKit& kit, std::string reuseIdentifier)
    : PortraitMenuCell(kit, std::move(reuseIdentifier)) {
    setupChilds();
}

// The label gets no frame or font here, since both depend on the selection and come from the
// closing setSelected(false). That call therefore has to stay after the views are made.
void GXPorMallMenuCell::setupChilds() {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    bgImage_ = platform::ui::makeView<platform::ui::ImageView>({0, 0, kit_.P(96), kit_.P(41)});
    contentView().addSubview(bgImage_);
    menuLabel_ = std::make_shared<platform::ui::Label>();
    menuLabel_->setAlignment(platform::ui::TextAlignment::Center);
    contentView().addSubview(menuLabel_);
    hintImage_ = platform::ui::makeView<platform::ui::ImageView>({kit_.P(86), kit_.P(5), kit_.P(10), kit_.P(10)});
    hintImage_->setImage(kit_.images, giftsArt("menu_hint"));
    hintImage_->setHidden(true);
    contentView().addSubview(hintImage_);
    setSelected(false);
}

// Unlike the gifts tab, this one need not refresh its look after a bind, because art, colour and
// font depend on the selection alone and not on the menu.
void GXPorMallMenuCell::bindDta(const MenuItemRef& item, int, const std::string& idPrefix) {
    takeItem(item, idPrefix);
    menuLabel_->setText(item->menu_name);
}

// Both states set every property, so a deselected tab drops the larger title again. The title box
// keeps its height of 38 and only shifts: it spans 0 to 38 when selected and 2 to 40 otherwise,
// inside the 41 of the tab.
void GXPorMallMenuCell::setSelected(bool selected, bool animated) {
    PortraitMenuCell::setSelected(selected, animated);
    bgImage_->setImage(kit_.images, portraitArt(selected ? "pagemall_menu_selected" : "pagemall_menu_unselected"));
    menuLabel_->setTextColor(selected ? Color::rgb(155, 66, 17) : Color::rgb(113, 51, 39));
    menuLabel_->setFont(kMallTabFont, kit_.P(selected ? 19 : 17));
    menuLabel_->setFrame({0, selected ? 0 : kit_.P(2), kit_.P(96), kit_.P(38)});
}

// At a scale of 1, three tabs take 3 * 96 + 2 * 2 = 292 and fit the 309 the store window gives the
// strip, while four take 390 and scroll.
GXPorMallMenuView::GXPorMallMenuView(const GXViewKit& kit, const MallClient& client, std::string idPrefix)
    : PortraitMenuStrip(kit, client, std::move(idPrefix),
                        {GXPorMallMenuCell::kKind,
                         [kit](const std::string& id) { return std::make_shared<GXPorMallMenuCell>(kit, id); },
                         {kit.P(96), kit.P(41)}}) {}

}  // namespace gx
