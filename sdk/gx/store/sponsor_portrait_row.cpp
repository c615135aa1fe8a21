// The portrait sponsor row.
#include "sdk/gx/store/sponsor_portrait_row.h"

namespace gx {

// Puts one sponsor entry into a table cell by building the shared entry parts, in their portrait
// form, on the cell's content view. Its description adds the entry's ID and countdown key to the
// base cell's.
GXPorSponsorItemsCell::GXPorSponsorItemsCell(const GXPageServices& services) : TableViewCell(std::string(kKind)) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(platform::ui::Color::clear());
    contentView().setBackgroundColor(platform::ui::Color::clear());
    parts_ = std::make_unique<GXSponsorEntryParts>(services, true, contentView(), "gx.porSponsor.row");
}

void GXPorSponsorItemsCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["entry"] = parts_->model().ID;
    out["timeKey"] = parts_->timeKey();
}

}  // namespace gx
