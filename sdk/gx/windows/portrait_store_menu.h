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

    void bindDta(const MenuItemRef& item, int row, const std::string& idPrefix) override;
    void setSelected(bool selected, bool animated = false) override;

private:
    void setupChilds();
};

class GXPorMallMenuView : public PortraitMenuStrip {
public:
    // What `kit` names and `client` outlive the strip. `idPrefix` names its tabs ("gx.porstore").
    GXPorMallMenuView(const GXViewKit& kit, const MallClient& client, std::string idPrefix);
};

}  // namespace gx
