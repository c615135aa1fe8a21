// The portrait gifts menu: a horizontal strip of tabs over the page, each with its red dot, the
// blue look for the menus "2", "4" and "7" and a smaller title for menu "9". Every bind and every
// tap selects a tab, reports it to the window and asks for the red dots anew.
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

class GXPorGiftMenuCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kKind = "GXPorGiftMenuCell";
    // What `kit` names outlives the cell.
    GXPorGiftMenuCell(const GXViewKit& kit, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // The strip's red-dot list, handed over before each binding.
    std::vector<GXRedlistItem> listArray;
    void bindDta(const MenuItemRef& item, const std::string& idPrefix);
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

class GXPorGiftsMenuView {
public:
    using Selected = std::function<void(const MenuItemRef& item, int row)>;

    // What `kit` names and `client` outlive the strip. `idPrefix` names its tabs ("gx.porgifts").
    GXPorGiftsMenuView(const GXViewKit& kit, const MallClient& client, std::string idPrefix);
    ~GXPorGiftsMenuView();
    GXPorGiftsMenuView(const GXPorGiftsMenuView&) = delete;
    GXPorGiftsMenuView& operator=(const GXPorGiftsMenuView&) = delete;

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
    GXPorGiftMenuCell* cellAt(platform::ui::IndexPath path) const;

    GXViewKit kit_;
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

}  // namespace gx
