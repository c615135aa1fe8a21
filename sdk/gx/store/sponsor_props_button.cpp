// The portrait cabinet's reward tile.
#include "sdk/gx/store/sponsor_props_button.h"

#include "sdk/gx/core/store_models.h"

namespace gx {

using platform::ui::Color;

// Lays out a framed reward icon with a count badge and a name. The constructor sets the art, fonts
// and starting frames; each setModel() call then fits the name's height and the badge's width to
// the item.
GXPorPropsBtn::GXPorPropsBtn(const GXViewKit& kit) : GXPropTile(kit) {
    const auto P = [this](double x) { return kit_.P(x); };
    iconBg().setImage(kit_.images, "GXFUNSDK.bundle/portrait/bg_propsicon");
    iconBg().setUserInteractionEnabled(false);
    iconBg().setFrame({P(3), 0, P(46), P(46)});
    icon().setFrame({0, 0, P(46), P(46)});
    num().setFrame({0, 0, P(18), P(10)});
    num().setBackgroundColor(Color::rgb(0, 0, 0, 0.3));
    maskingIcon().setHidden(true);
    name().setFrame({0, P(46), P(52), P(10)});
    for (platform::ui::Label* label : {&name(), &num()}) label->setFont("FZCuYuan-M03S", P(8));
}

void GXPorPropsBtn::setModel(const RPItems& item) {
    model_ = item;
    const auto P = [this](double x) { return kit_.P(x); };
    showItem(item);
    const double height = nameHeight(P(52), 2);
    const double badge = badgeWidth(P(52), setAmount(item, 44), P(6));
    name().setFrame({0, P(46), P(46), height});
    // The badge grows to the left while its right edge stays at 45 units: one 16 units wide starts
    // at 29.
    num().setFrame({P(45) - badge, P(34), badge, P(10)});
}

}  // namespace gx
