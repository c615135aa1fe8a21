// The portrait store's tab strip: tabs of 96 by 41 design units, the selected one in its own art,
// colour and a larger title raised by 2; more than three tabs scroll sideways.
#pragma once

#include "sdk/gx/windows/portrait_gifts_menu.h"

namespace gx {

class GXPorMallMenuCell : public PortraitMenuCell {
public:
    static constexpr const char* kKind = "GXPorMallMenuCell";
    // What `kit` names outlives the cell.
    GXPorMallMenuCell(const GXViewKit& kit, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    void bindDta(const MenuItemRef& item, const std::string& idPrefix) override;
    void setSelected(bool selected, bool animated = false) override;

    const platform::ui::ImageView& bgImage() const { return *bgImage_; }
    const platform::ui::Label& menuLabel() const { return *menuLabel_; }
    const platform::ui::ImageView& hintImage() const { return *hintImage_; }
    const MenuItemRef& itemCell() const { return itemCell_; }

private:
    void setupChilds();

    GXViewKit kit_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<platform::ui::Label> menuLabel_;
    std::shared_ptr<platform::ui::ImageView> hintImage_;
    MenuItemRef itemCell_;
};

class GXPorMallMenuView : public PortraitMenuStrip {
public:
    // What `kit` names and `client` outlive the strip. `idPrefix` names its tabs ("gx.porstore").
    GXPorMallMenuView(const GXViewKit& kit, const MallClient& client, std::string idPrefix);
};

}  // namespace gx
