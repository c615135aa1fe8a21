// The portrait menu strips: a horizontal strip of tabs over the page, each with its red dot. Every
// bind and every tap selects a tab, reports it to the window and asks for the red dots anew. The
// gifts strip's tabs have the blue look for the menus "2", "4" and "7" and a smaller title for menu
// "9"; the store's tabs are their own cell class.
#pragma once

#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/views/view_kit.h"
#include "sdk/gx/windows/mall_window.h"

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
class PortraitMenuCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    // The strip's red-dot list, handed over before each binding.
    std::vector<GXRedlistItem> listArray;
    virtual void bindDta(const MenuItemRef& item, const std::string& idPrefix) = 0;
};

class GXPorGiftMenuCell : public PortraitMenuCell {
public:
    static constexpr const char* kKind = "GXPorGiftMenuCell";
    // What `kit` names outlives the cell.
    GXPorGiftMenuCell(const GXViewKit& kit, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    void bindDta(const MenuItemRef& item, const std::string& idPrefix) override;
    void setSelected(bool selected, bool animated = false) override;

    const platform::ui::ImageView& bgImage() const { return *bgImage_; }
    const platform::ui::Label& menuLabel() const { return *menuLabel_; }
    const platform::ui::ImageView& hintImage() const { return *hintImage_; }

private:
    GXViewKit kit_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<platform::ui::Label> menuLabel_;
    std::shared_ptr<platform::ui::ImageView> hintImage_;
    MenuItemRef itemCell_;
};

class PortraitMenuStrip {
public:
    using Selected = std::function<void(const MenuItemRef& item, int row)>;
    // The strip's tab class: its name (the reuse identifier), its maker and the tab size in points.
    struct TabClass {
        std::string kind;
        std::function<std::shared_ptr<PortraitMenuCell>(const std::string& reuseIdentifier)> make;
        platform::ui::Size itemSize;
    };

    // What `kit` names and `client` outlive the strip. `idPrefix` names its tabs ("gx.porgifts").
    PortraitMenuStrip(const GXViewKit& kit, const MallClient& client, std::string idPrefix, TabClass tabs);
    ~PortraitMenuStrip();
    PortraitMenuStrip(const PortraitMenuStrip&) = delete;
    PortraitMenuStrip& operator=(const PortraitMenuStrip&) = delete;

    // The window sets its frame and adds it.
    const std::shared_ptr<platform::ui::CollectionView>& collectionView() const { return collectionView_; }
    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    void setCellMenuSelectedBlock(Selected block) { selected_ = std::move(block); }

    // Takes the tabs; when there are any, the next loop turn reloads, selects `row` (the first when
    // the list lacks it) and reports it. The red dots are asked for at once in any case.
    void bindMeniWithArray(std::vector<MenuItemRef> items, int row);
    void refreshRedList();

    const std::vector<MenuItemRef>& menuArray() const { return menuArray_; }
    const std::vector<GXRedlistItem>& listArray() const { return listArray_; }
    std::optional<platform::ui::IndexPath> selectedIndexPath() const { return selectedIndexPath_; }

private:
    void didSelect(platform::ui::IndexPath path);
    PortraitMenuCell* cellAt(platform::ui::IndexPath path) const;

    GXViewKit kit_;
    std::string tabKind_;
    GXJHPropsGiftsViewModel viewModel_;
    std::string idPrefix_;
    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    std::vector<MenuItemRef> menuArray_;
    std::vector<GXRedlistItem> listArray_;
    Selected selected_;
    SuperRoleModel userInfo_;
    std::optional<platform::ui::IndexPath> selectedIndexPath_;
    // Lets queued steps and replies see whether the strip is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The portrait gifts windows' strip: tabs of 55 by 36 design units.
class GXPorGiftsMenuView : public PortraitMenuStrip {
public:
    GXPorGiftsMenuView(const GXViewKit& kit, const MallClient& client, std::string idPrefix);
};

}  // namespace gx
