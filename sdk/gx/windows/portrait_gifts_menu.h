// The portrait menu strips: a horizontal strip of tabs over the page, each with its red dot. Every
// bind and every tap selects a tab, reports it to the window and asks for the red dots anew. The
// gifts strip's tabs have the blue look for the menus "2", "4" and "7" and a smaller title for menu
// "9"; the store's tabs are their own cell class.
#pragma once

#include "sdk/gx/windows/mall_menu.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx {

// "GXFUNSDK.bundle/portrait/" and the art name.
std::string portraitArt(std::string_view name);

// What a portrait strip's tab is: a cell bound to one menu entry with the strip's red dots.
using PortraitMenuCell = MenuCell<platform::ui::CollectionViewCell>;

class GXPorGiftMenuCell : public PortraitMenuCell {
public:
    static constexpr const char* kKind = "GXPorGiftMenuCell";
    // What `kit` names outlives the cell.
    GXPorGiftMenuCell(const GXViewKit& kit, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }

    void bindDta(const MenuItemRef& item, int row, const std::string& idPrefix) override;
    void setSelected(bool selected, bool animated = false) override;
};

class PortraitMenuStrip : public MallMenu {
public:
    // The strip's tab class: its name (the reuse identifier), its maker and the tab size in points.
    struct TabClass {
        std::string kind;
        std::function<std::shared_ptr<PortraitMenuCell>(const std::string& reuseIdentifier)> make;
        platform::ui::Size itemSize;
    };

    // What `kit` names and `client` outlive the strip. `idPrefix` names its tabs ("gx.porgifts").
    PortraitMenuStrip(const GXViewKit& kit, const MallClient& client, std::string idPrefix, TabClass tabs);

    // The window sets its frame and adds it.
    std::shared_ptr<platform::ui::CollectionView> collectionView() const {
        return std::static_pointer_cast<platform::ui::CollectionView>(list_);
    }

private:
    void didSelect(platform::ui::IndexPath path) override;
};

// The portrait gifts windows' strip: tabs of 55 by 36 design units.
class GXPorGiftsMenuView : public PortraitMenuStrip {
public:
    GXPorGiftsMenuView(const GXViewKit& kit, const MallClient& client, std::string idPrefix);
};

}  // namespace gx
