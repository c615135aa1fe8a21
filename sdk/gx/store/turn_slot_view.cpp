// A turntable slot.
#include "sdk/gx/store/turn_slot_view.h"

#include "sdk/gx/store/wheel_tip.h"

namespace gx {
namespace {

// The slot's prize text's type, in design units, and the smallest it shrinks to.
constexpr double kNameFontSize = 9;
constexpr double kSmallestNameFontSize = 7;

}  // namespace

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

platform::ui::View* nthSuperview(platform::ui::View& view, int n) {
    platform::ui::View* at = &view;
    for (int i = 0; i < n && at; ++i) at = at->superview();
    return at;
}

GXPieceTurnView::GXPieceTurnView(const GXViewKit& kit) : kit_(kit) {
    const auto design = [this](double x, double y, double w, double h) {
        return Rect{kit_.S(x), kit_.S(y), kit_.S(w), kit_.S(h)};
    };
    maskingBg_ = makeView<platform::ui::ImageView>(design(30, 38, 32, 32));
    maskingBg_->setImage(kit_.images, "GXFUNSDK.bundle/mall/bg_item_bug");
    maskingBg_->setAccessibilityId("gx.slot.masking");
    addSubview(maskingBg_);

    iconBg_ = makeView<platform::ui::ImageView>(design(26, 34, 40, 40));
    iconBg_->setImage(kit_.images, "GXFUNSDK.bundle/mall/frame_item");
    iconBg_->setAccessibilityId("gx.slot.iconBg");
    addSubview(iconBg_);
    icon_ = makeView<platform::ui::ImageView>(design(6, 5, 28, 28));
    icon_->setAccessibilityId("gx.slot.icon");
    iconBg_->addSubview(icon_);

    // The name keeps clear of the neighbouring slots' frames; a long one shrinks its type instead.
    name_ = makeView<platform::ui::Label>(design(18, 15, 60, 13));
    platform::ui::TextStyle style = name_->style();
    style.fontSize = kit_.S(kNameFontSize);
    style.bold = true;
    style.color = Color::rgb(235, 247, 244);
    style.alignment = platform::ui::TextAlignment::Center;
    name_->setStyle(style);
    name_->setAccessibilityId("gx.slot.name");
    addSubview(name_);

    selectBtn_ = makeView<platform::ui::Button>(design(0, 0, 95, 118));
    selectBtn_->setAccessibilityId("gx.slot.select");
    // Only a highlight: spread over the whole slot, it would take the taps meant for the prize
    // buttons of the slots beside it.
    selectBtn_->setUserInteractionEnabled(false);
    addSubview(selectBtn_);
    arrow_ = makeView<platform::ui::ImageView>(design(36, 68, 21, 45));
    arrow_->setImage(kit_.images, kDefaultArrowArt);
    arrow_->setAccessibilityId("gx.slot.arrow");
    selectBtn_->addSubview(arrow_);

    tipsBtn_ = makeView<platform::ui::Button>(design(26, 0, 40, 74));
    tipsBtn_->setAccessibilityId("gx.slot.tips");
    // The slot owns the button, so it outlives the action.
    tipsBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { tapTurnView(); });
    addSubview(tipsBtn_);

    setLit(false);
}

void GXPieceTurnView::setItem(std::shared_ptr<const Items> item) {
    item_ = std::move(item);
    if (!item_) return;
    if (kit_.remoteImages) kit_.remoteImages->setImageWithURL(*icon_, item_->icon, "");
    setNameText(item_->name);
}

void GXPieceTurnView::setNameText(std::string text) {
    name_->setText(std::move(text));
    platform::ui::fitFontSize(*name_, kit_.fonts, kit_.S(kNameFontSize), kit_.S(kSmallestNameFontSize));
}

void GXPieceTurnView::setLit(bool lit) {
    selectBtn_->setSelected(lit);
    for (const unsigned state : {platform::ui::kControlNormal, platform::ui::kControlHighlighted}) {
        if (lit)
            selectBtn_->setBackgroundImage(kit_.images, kChooseArt, state);
        else
            selectBtn_->setBackgroundImage(std::shared_ptr<const platform::ui::Image>{}, state);
    }
    arrow_->setHidden(!lit);
}

void GXPieceTurnView::tapTurnView() {
    const bool landscape = kit_.landscape();
    // Landscape: the page cell (slot, ring, content view, cell). Portrait: the store window that
    // holds the wheel, so a tooltip near the page's edge is not clipped by it.
    platform::ui::View* container = landscape ? nthSuperview(*tipsBtn_, 4) : ancestorOfKind(*this, "GXPorPropsMallView");
    if (!container || !item_) return;
    showWheelTip(kit_, *container, *tipsBtn_, item_, type_, [this, landscape](Rect at, platform::ui::Size tip) {
        if (landscape) return landscapeTipOrigin(kit_, at, tip);
        double x = at.minX(), y = at.minY();
        const double bottom = kit_.P(667), right = kit_.P(375);
        if (y + tip.height > bottom) y = bottom - tip.height;
        if (x + tip.width > right) x = right - tip.width;
        return platform::ui::Point{x - kit_.P(20), y - kit_.P(20)};
    });
}

bool GXPieceTurnView::pointInside(platform::ui::Point p) const { return tipsBtn_->frame().contains(p); }

void GXPieceTurnView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["lit"] = lit();
    out["type"] = type_;
    if (item_) out["item"] = item_->name;
}

}  // namespace gx
