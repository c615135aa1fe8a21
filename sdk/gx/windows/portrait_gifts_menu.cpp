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

GXPorGiftMenuCell::GXPorGiftMenuCell(const GXViewKit& kit, std::string reuseIdentifier)
    : PortraitMenuCell(std::move(reuseIdentifier)), kit_(kit) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    bgImage_ = platform::ui::makeView<platform::ui::ImageView>({0, 0, kit_.P(55), kit_.P(36)});
    contentView().addSubview(bgImage_);
    menuLabel_ = platform::ui::makeView<platform::ui::Label>({0, kit_.P(15), kit_.P(55), kit_.P(18)});
    menuLabel_->setFont(kTabFont, kit_.P(12));
    menuLabel_->setAlignment(platform::ui::TextAlignment::Center);
    contentView().addSubview(menuLabel_);
    hintImage_ = platform::ui::makeView<platform::ui::ImageView>({kit_.P(45), kit_.P(5), kit_.P(10), kit_.P(10)});
    hintImage_->setImage(kit_.images, giftsArt("menu_hint"));
    hintImage_->setHidden(true);
    contentView().addSubview(hintImage_);
    setSelected(false);
}

void GXPorGiftMenuCell::describe(nlohmann::json& out) const {
    CollectionViewCell::describe(out);
    if (itemCell_) out["menu_id"] = itemCell_->menu_id;
    out["redDot"] = !hintImage_->hidden();
}

void GXPorGiftMenuCell::bindDta(const MenuItemRef& item, const std::string& idPrefix) {
    itemCell_ = item;
    setAccessibilityId(idPrefix + ".menu." + item->menu_id);
    menuLabel_->setText(item->menu_name);
    for (const GXRedlistItem& dot : listArray)
        if (dot.menu_id == item->menu_id) hintImage_->setHidden(dot.red_status == 0);
    menuLabel_->setFont(kTabFont, kit_.P(item->menu_id == "9" ? 11 : 12));
    // The look follows the selection the strip gives the tab.
    setSelected(selected());
}

void GXPorGiftMenuCell::setSelected(bool selected, bool animated) {
    PortraitMenuCell::setSelected(selected, animated);
    const bool blue = itemCell_ && isDiscountStyleMenu(itemCell_->menu_id);
    const std::string look = std::string(blue ? "pagedis_menu_" : "page_menu_") + (selected ? "selected" : "unselected");
    bgImage_->setImage(kit_.images, portraitArt(look));
    menuLabel_->setTextColor(blue ? (selected ? Color::rgb(6, 60, 118) : Color::rgb(87, 115, 130))
                                  : (selected ? Color::rgb(114, 68, 11) : Color::rgb(103, 81, 48)));
}

GXPorGiftsMenuView::GXPorGiftsMenuView(const GXViewKit& kit, const MallClient& client, std::string idPrefix)
    : PortraitMenuStrip(kit, client, std::move(idPrefix),
                        {GXPorGiftMenuCell::kKind,
                         [kit](const std::string& id) { return std::make_shared<GXPorGiftMenuCell>(kit, id); },
                         {kit.P(55), kit.P(36)}}) {}

PortraitMenuStrip::PortraitMenuStrip(const GXViewKit& kit, const MallClient& client, std::string idPrefix,
                                     TabClass tabs)
    : kit_(kit), tabKind_(std::move(tabs.kind)), viewModel_(client), idPrefix_(std::move(idPrefix)),
      collectionView_(platform::ui::makeView<platform::ui::CollectionView>(platform::ui::Rect{})) {
    auto& strip = *collectionView_;
    strip.setAccessibilityId(idPrefix_ + ".menu");
    strip.setBackgroundColor(Color::clear());
    strip.setShowsHorizontalScrollIndicator(false);
    strip.setShowsVerticalScrollIndicator(false);
    platform::ui::FlowLayout layout;
    layout.itemSize = tabs.itemSize;
    layout.minimumLineSpacing = 2;
    layout.minimumInteritemSpacing = 0;
    layout.scrollDirection = platform::ui::ScrollDirection::Horizontal;
    strip.setLayout(layout);
    strip.registerCell(tabKind_, [make = std::move(tabs.make)](const std::string& id) {
        return std::static_pointer_cast<platform::ui::CollectionViewCell>(make(id));
    });
    strip.dataSource.numberOfItems = [this](platform::ui::CollectionView&, int) {
        return static_cast<int>(menuArray_.size());
    };
    strip.dataSource.cellForItem = [this](platform::ui::CollectionView& view,
                                          IndexPath path) -> std::shared_ptr<platform::ui::CollectionViewCell> {
        auto cell = std::static_pointer_cast<PortraitMenuCell>(view.dequeueReusableCell(tabKind_));
        if (path.row < 0 || path.row >= static_cast<int>(menuArray_.size())) return cell;
        cell->listArray = listArray_;
        cell->bindDta(menuArray_[static_cast<std::size_t>(path.row)], idPrefix_);
        return cell;
    };
    strip.delegate.didSelectItem = [this](platform::ui::CollectionView&, IndexPath path) { didSelect(path); };
}

PortraitMenuStrip::~PortraitMenuStrip() {
    alive_.reset();
    collectionView_->dataSource = {};
    collectionView_->delegate = {};
}

PortraitMenuCell* PortraitMenuStrip::cellAt(IndexPath path) const {
    return static_cast<PortraitMenuCell*>(collectionView_->cellForItem(path));
}

void PortraitMenuStrip::bindMeniWithArray(std::vector<MenuItemRef> items, int row) {
    menuArray_ = std::move(items);
    if (!menuArray_.empty()) {
        const std::weak_ptr<bool> alive = alive_;
        kit_.loop.post([this, alive, row] {
            if (alive.expired() || menuArray_.empty()) return;
            const int count = static_cast<int>(menuArray_.size());
            const int at = row >= 0 && row < count ? row : 0;
            collectionView_->reloadData();
            collectionView_->selectItem({0, at}, false, platform::ui::ScrollPosition::None);
            const MenuItemRef item = menuArray_[static_cast<std::size_t>(at)];
            if (selected_) selected_(item, at);
            selectedIndexPath_ = IndexPath{0, at};
        });
    }
    refreshRedList();
}

void PortraitMenuStrip::refreshRedList() {
    const std::weak_ptr<bool> alive = alive_;
    viewModel_.getBootRedlistStatus(
        userInfo_,
        [this, alive](const std::vector<GXRedlistItem>& list) {
            if (alive.expired()) return;
            listArray_ = list;
            collectionView_->reloadData();
            if (selectedIndexPath_)
                collectionView_->selectItem(*selectedIndexPath_, false, platform::ui::ScrollPosition::None);
        },
        [](const std::string&) {});
}

void PortraitMenuStrip::didSelect(IndexPath path) {
    refreshRedList();
    if (path.row < 0 || path.row >= static_cast<int>(menuArray_.size())) return;
    collectionView_->scrollToItem(path, platform::ui::ScrollPosition::CenteredHorizontally, true);
    selectedIndexPath_ = path;
    if (PortraitMenuCell* cell = cellAt(path)) cell->setSelected(true);
    if (selected_) selected_(menuArray_[static_cast<std::size_t>(path.row)], path.row);
}

}  // namespace gx
