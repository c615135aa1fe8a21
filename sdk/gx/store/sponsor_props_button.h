// The reward tile of the portrait resource cabinet's grids: a framed icon with its count in a
// badge at the bottom right and the name below, 52 by 65 portrait design units. It only displays.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/views/prop_buttons.h"

namespace gx {

class GXPorPropsBtn : public GXPropTile {
public:
    static constexpr std::string_view kKind = "GXPorPropsBtn";

    explicit GXPorPropsBtn(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // Shows the item; the badge is 6 units wider than its count measured within 44 points, at
    // most 52 units.
    void setModel(const RPItems& item);
    const RPItems& model() const { return model_; }

    void describe(nlohmann::json& out) const override { describeItem(out, &model_); }

private:
    RPItems model_;
};

}  // namespace gx
