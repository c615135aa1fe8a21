// The portrait menu strip and the gifts windows' tabs.
#include "sdk/gx/windows/portrait_gifts_menu.h"

#include "sdk/gx/windows/gifts_menu.h"

#include <nlohmann/json.hpp>

namespace gx {
namespace {

using platform::ui::Color;
using platform::ui::IndexPath;

constexpr const char* kTabFont = "YouSheBiaoTiHei";

}  // namespace

std::string portraitArt(std::string_view name) { return "GXFUNSDK.bundle/portrait/" + std::string(name); }

// The child views must exist before the closing setSelected(false), because that call writes to
// bgImage_ and menuLabel_. A call made from a constructor runs this class's own version.
GXPorGiftMenuCell::GXPorGiftMenuCell(const GXViewKit& kit, std::string reuseIdentifier)
    : PortraitMenuCell(kit, std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    bgImage_ = platform::ui::makeView<platform::ui::ImageView>({0, 0, kit_.P(55), kit_.P(36)});
    contentView().addSubview(bgImage_);
    menuLabel_ = platform::ui::makeView<platform::ui::Label>({0, kit_.P(15), kit_.P(55), kit_.P(18)});
    menuLabel_->setFont(kTabFont, kit_.P(12));
    menuLabel_->setAlignment(platform::ui::TextAlignment::Center);
    contentView().addSubview(menuLabel_);
    // The dot ends flush with the tab's right edge (45 + 10 = 55) and stays hidden until something
    // shows it.
    hintImage_ = platform::ui::makeView<platform::ui::ImageView>({kit_.P(45), kit_.P(5), kit_.P(10), kit_.P(10)});
    hintImage_->setImage(kit_.images, giftsArt("menu_hint"));
    hintImage_->setHidden(true);
    contentView().addSubview(hintImage_);
    setSelected(false);
}

// The item must not be null, as its fields are read unchecked. The title size is set on every bind
// because a reused cell would otherwise keep the 11 of menu "9" under another title.
void GXPorGiftMenuCell::bindDta(const MenuItemRef& item, int, const std::string& idPrefix) {
    takeItem(item, idPrefix);
    menuLabel_->setText(item->menu_name);
    menuLabel_->setFont(kTabFont, kit_.P(item->menu_id == "9" ? 11 : 12));
    // The look follows the selection the strip gives the tab.
    setSelected(selected());
}

void GXPorGiftMenuCell::setSelected(bool selected, bool animated) {
    PortraitMenuCell::setSelected(selected, animated);
    // The colour family comes from the bound menu, so a cell without an item falls back to brown.
    // A selected discount-style tab, for instance, takes "pagedis_menu_selected" with the dark
    // blue title, and any other selected tab takes "page_menu_selected".
    const bool blue = itemCell_ && isDiscountStyleMenu(itemCell_->menu_id);
    const std::string look = std::string(blue ? "pagedis_menu_" : "page_menu_") + (selected ? "selected" : "unselected");
    bgImage_->setImage(kit_.images, portraitArt(look));
    menuLabel_->setTextColor(blue ? (selected ? Color::rgb(6, 60, 118) : Color::rgb(87, 115, 130))
                                  : (selected ? Color::rgb(114, 68, 11) : Color::rgb(103, 81, 48)));
}

// The maker captures the kit by value because it is kept for creating cells later, when the
// constructor's reference parameter may be gone.
GXPorGiftsMenuView::GXPorGiftsMenuView(const GXViewKit& kit, const MallClient& client, std::string idPrefix)
    : PortraitMenuStrip(kit, client, std::move(idPrefix),
                        {GXPorGiftMenuCell::kKind,
                         [kit](const std::string& id) { return std::make_shared<GXPorGiftMenuCell>(kit, id); },
                         {kit.P(55), kit.P(36)}}) {}

// The collection view starts with an empty frame, and the window that places the strip gives it
// its size.
PortraitMenuStrip::PortraitMenuStrip(const GXViewKit& kit, const MallClient& client, std::string idPrefix,
                                     TabClass tabs)
    : MallMenu(kit, client, std::move(idPrefix), platform::ui::makeView<platform::ui::CollectionView>(platform::ui::Rect{})) {
    auto& strip = *collectionView();
    strip.setShowsHorizontalScrollIndicator(false);
    platform::ui::FlowLayout layout;
    layout.itemSize = tabs.itemSize;
    // In a horizontal flow the line spacing is the gap between neighbouring tabs. It is a plain 2
    // points, not scaled through the kit as the tab size is.
    layout.minimumLineSpacing = 2;
    layout.minimumInteritemSpacing = 0;
    layout.scrollDirection = platform::ui::ScrollDirection::Horizontal;
    strip.setLayout(layout);
    // Only the maker is moved out of tabs, so tabs.kind is still intact for the wire call below,
    // which has to name the kind registered here.
    strip.registerCell(tabs.kind, [make = std::move(tabs.make)](const std::string& id) {
        return std::static_pointer_cast<platform::ui::CollectionViewCell>(make(id));
    });
    wire(strip, tabs.kind);
}

// A path that yields no item changes nothing. Otherwise the tab is centred and selected first and
// reported last, so the strip already shows the new tab when the window hears of it.
void PortraitMenuStrip::didSelect(IndexPath path) {
    const MenuItemRef item = tapped(path);
    if (!item) return;
    collectionView()->scrollToItem(path, platform::ui::ScrollPosition::CenteredHorizontally, true);
    select(path);
    report(item, path.row);
}

}  // namespace gx
