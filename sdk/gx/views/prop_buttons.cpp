// The prop tiles.
#include "sdk/gx/views/prop_buttons.h"

#include <nlohmann/json.hpp>

#include <string>

namespace gx {

using platform::ui::Color;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::makeView;
using platform::ui::Rect;
using platform::ui::TextAlignment;

namespace {

constexpr const char* kFrameArt = "GXFUNSDK.bundle/gifts/time_ptopsbg";
constexpr const char* kMaskArt = "GXFUNSDK.bundle/gifts/time_gift_masking";
constexpr const char* kAddArt = "GXFUNSDK.bundle/gifts/time_gift_add";
constexpr const char* kFont = "FZCuYuan-M03S";

}  // namespace

// Builds the parts without frames or name and badge fonts, which the derived constructors set.
// Icon, badge and mask are children of the frame image, so their positions count from its corner;
// the name is a child of the tile itself.
GXPropTile::GXPropTile(const GXViewKit& kit) : kit_(kit) {
    iconBg_ = std::make_shared<ImageView>();
    iconBg_->setAccessibilityId("gx.tile.frame");
    icon_ = std::make_shared<ImageView>();
    icon_->setAccessibilityId("gx.tile.icon");
    maskingIcon_ = std::make_shared<ImageView>();
    maskingIcon_->setImage(kit_.images, kMaskArt);
    maskingIcon_->setAccessibilityId("gx.tile.mask");
    name_ = std::make_shared<Label>();
    name_->setNumberOfLines(0);
    name_->setTextColor(Color::rgb(101, 80, 46));
    name_->setAlignment(TextAlignment::Center);
    name_->setAccessibilityId("gx.tile.name");
    num_ = std::make_shared<Label>();
    num_->setNumberOfLines(0);
    num_->setClipsToBounds(true);
    num_->setCornerRadius(2);
    num_->setTextColor(Color::white());
    num_->setBackgroundColor(Color::rgb(255, 255, 255, 0.3));
    num_->setAlignment(TextAlignment::Center);
    num_->setAccessibilityId("gx.tile.num");
    // The overlay lies above icon and badge.
    addSubview(iconBg_);
    iconBg_->addSubview(icon_);
    iconBg_->addSubview(num_);
    iconBg_->addSubview(maskingIcon_);
    addSubview(name_);
}

// Runs first in each binding: it sets the text that nameHeight measures, and it shows the badge
// again in case an empty slot had hidden it.
void GXPropTile::showItem(const Items& item) {
    num_->setHidden(false);
    // The loader drops a picture for an address this icon no longer shows.
    if (kit_.remoteImages) kit_.remoteImages->setImageWithURL(*icon_, item.icon, "");
    name_->setText(item.name);
}

// Measures the text and style the label has now, so the name must be set before the call. The
// margin is added as given, without scaling.
double GXPropTile::nameHeight(double width, double margin) const {
    return kit_.measure(*name_, name_->text(), width).height + margin;
}

// Setting and measuring in one step keeps the returned width in line with the text shown. A count
// wider than the box wraps, and the width is then that of its broken lines.
double GXPropTile::setAmount(const Items& item, double width) {
    num_->setText(std::to_string(item.amount));
    return kit_.measure(*num_, num_->text(), width).width;
}

// A tile without a record leaves out the "item" key.
void GXPropTile::describeItem(nlohmann::json& out, const Items* item) const {
    Button::describe(out);
    if (item) out["item"] = {{"name", item->name}, {"amount", item->amount}, {"icon", item->icon}};
}

// This tile has no states, so the frame art and the hidden mask are settled here once. Fonts and
// the frame's and icon's places are fixed here too; the bindings only move the name and the badge.
GXJHPropsButton::GXJHPropsButton(const GXViewKit& kit) : GXPropTile(kit) {
    const auto S = [&](double x) { return kit_.S(x); };
    iconBg().setImage(kit_.images, kFrameArt);
    maskingIcon().setHidden(true);
    iconBg().setFrame({S(8), S(0), S(40), S(40)});
    icon().setFrame({S(4), S(4), S(32), S(32)});
    num().setFrame({S(0), S(28), S(37), S(10)});
    maskingIcon().setFrame({S(0), S(0), S(40), S(40)});
    name().setFrame({S(0), S(40), S(50), S(10)});
    name().setFont(kFont, S(8));
    num().setFont(kFont, S(8));
}

// A null model is stored, but the tile goes on showing the last item's picture and texts.
void GXJHPropsButton::setModel(std::shared_ptr<const Items> model) {
    model_ = std::move(model);
    if (!model_) return;
    const auto S = [&](double x) { return kit_.S(x); };
    showItem(*model_);
    const double height = nameHeight(S(50), 5);
    const double amountWidth = setAmount(*model_, S(44));
    // The badge grows to the left. With a scale of 1 and a count 12 wide, it is 12 + 6 = 18 wide
    // and starts at 34 - 12 = 22, so it ends at 40, the frame's right edge.
    const double badge = badgeWidth(S(40), amountWidth, S(6));
    name().setFrame({0, S(40), S(56), height});
    num().setFrame({S(34) - amountWidth, S(28), badge, S(10)});
}

// Takes the same steps as setModel with portrait lengths. The frame and the icon keep the places
// the constructor gave them.
void GXJHPropsButton::bindModel(std::shared_ptr<const Items> model) {
    model_ = std::move(model);
    if (!model_) return;
    const auto P = [&](double x) { return kit_.P(x); };
    showItem(*model_);
    const double height = nameHeight(P(48), 5);
    // The count is measured in a fixed box and the badge keeps a fixed height, whatever the screen.
    const double amountWidth = setAmount(*model_, 44);
    const double badge = badgeWidth(P(40), amountWidth, P(6));
    name().setFrame({P(2), P(40), P(48), height});
    num().setFrame({P(34) - amountWidth, P(28), badge, 10});
}

void GXJHPropsButton::describe(nlohmann::json& out) const { describeItem(out, model_.get()); }

// The orientation at construction picks the frame, icon and mask sizes and the fonts: a 48-unit
// frame in landscape, 36 in portrait. The frame art waits for setModel, because it depends on the
// record's state.
GXJHFixButton::GXJHFixButton(const GXViewKit& kit) : GXPropTile(kit) {
    if (kit_.landscape()) {
        const auto L = [&](double x) { return kit_.L(x); };
        iconBg().setFrame({L(0), L(0), L(48), L(48)});
        icon().setFrame({L(8), L(8), L(32), L(32)});
        num().setFrame({L(0), L(38), L(48), L(10)});
        maskingIcon().setFrame({L(0), L(0), L(48), L(48)});
        name().setFrame({L(0), L(50), L(50), L(10)});
        name().setFont(kFont, L(8));
        num().setFont(kFont, L(8));
    } else {
        const auto P = [&](double x) { return kit_.P(x); };
        iconBg().setFrame({P(2), P(0), P(36), P(36)});
        icon().setFrame({P(3), P(2), P(30), P(30)});
        num().setFrame({P(0), P(28), P(36), P(10)});
        maskingIcon().setFrame({P(0), P(0), P(36), P(36)});
        name().setFrame({P(0), P(36), P(36), P(10)});
        name().setFont(kFont, P(8));
        num().setFont(kFont, P(6));
    }
}

// The order matters: the item is shown first, then measured and laid out, and the state comes last
// because it may hide parts again. A null record is stored and leaves the display as it was.
void GXJHFixButton::setModel(std::shared_ptr<Fixed_Gift> model) {
    model_ = std::move(model);
    if (!model_) return;
    // A tile may be bound again after state 4, so the mask is cleared here and only that state
    // brings it back.
    maskingIcon().setHidden(true);
    showItem(*model_);
    if (kit_.landscape()) {
        const auto L = [&](double x) { return kit_.L(x); };
        const double height = nameHeight(L(50), 1);
        // A count 10 wide gives a badge of 16 that starts at 46 - 16 = 30. Its right edge stays at
        // 46, inside the 48-unit frame, and at the cap of 44 it starts at 2.
        const double badge = badgeWidth(L(44), setAmount(*model_, L(44)), L(6));
        name().setFrame({0, L(50), L(50), height});
        num().setFrame({L(46) - badge, L(35), badge, L(10)});
    } else {
        const auto P = [&](double x) { return kit_.P(x); };
        const double height = nameHeight(P(40), 1);
        const double badge = badgeWidth(P(40), setAmount(*model_, P(44)), P(6));
        name().setFrame({0, P(40), P(40), height});
        num().setFrame({P(34) - badge, P(26), badge, P(10)});
    }
    // Undoes the hiding done for an empty slot; showItem has already done the same for the badge.
    icon().setHidden(false);
    switch (model_->state) {
    // The chooser sets its records to state 2, so its tiles take this plain framed look.
    case 1:
    case 2:
        iconBg().setImage(kit_.images, kFrameArt);
        break;
    case 4:
        iconBg().setImage(kit_.images, kFrameArt);
        maskingIcon().setHidden(false);
        break;
    default:
        // An empty optional slot: the add sign invites a choice; there is no prop to picture.
        iconBg().setImage(kit_.images, kAddArt);
        icon().setHidden(true);
        num().setHidden(true);
        break;
    }
}

// The name's height comes from the text setModel left in the label, so that call must come first.
// A later setModel in portrait would move the name and badge back to the smaller layout while the
// frame stayed large.
void GXJHFixButton::bindModel(const Fixed_Gift& model) {
    const auto P = [&](double x) { return kit_.P(x); };
    const double height = nameHeight(P(50), 1);
    name().setFrame({0, P(50), P(50), height});
    const double badge = badgeWidth(P(44), setAmount(model, 44), P(6));
    num().setFrame({P(46) - badge, P(35), badge, P(10)});
    iconBg().setFrame({P(0), P(0), P(48), P(48)});
    icon().setFrame({P(8), P(8), P(32), P(32)});
    maskingIcon().setFrame({P(0), P(0), P(48), P(48)});
    num().setFont(kFont, P(8));
    name().setFont(kFont, P(8));
}

void GXJHFixButton::describe(nlohmann::json& out) const {
    describeItem(out, model_.get());
    // The state is read from the shared record now, so a change made since the last setModel
    // appears here before the tile's look follows.
    if (model_) out["state"] = model_->state;
}

std::function<std::shared_ptr<platform::ui::View>(const Items& item)> propsButtonMaker(const GXViewKit& kit) {
    // The kit is captured by value, so the maker can outlive the kit passed in, but not the
    // libraries and window stack that the kit refers to.
    return [kit](const Items& item) -> std::shared_ptr<platform::ui::View> {
        auto tile = std::make_shared<GXJHPropsButton>(kit);
        // The tile owns its copy, so later changes to the caller's item do not reach it.
        tile->setModel(std::make_shared<const Items>(item));
        return tile;
    };
}

}  // namespace gx
