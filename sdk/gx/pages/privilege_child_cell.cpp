// The privilege prop tile.
#include "sdk/gx/pages/privilege_child_cell.h"

#include "platform/ui/remote_image_loader.h"

#include <string>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

// Builds one prop tile as nested views and fills it from a prop. The constructor lays it out for
// landscape, binData may then run any number of times as the tile is reused, and binType(1) moves
// the same views to the portrait layout. The name, icon plate and description sit on the card,
// while the picture and count sit on the plate, so their frames are relative to it.
GXPrivilegeChildCell::GXPrivilegeChildCell(const GXViewKit& kit)
    : CollectionViewCell(std::string(kKind)), kit_(kit) {
    setupChilds();
}

void GXPrivilegeChildCell::setupChilds() {
    const auto L = [this](double x) { return kit_.L(x); };
    backImg_ = makeView<platform::ui::ImageView>(Rect{0, 0, L(112), L(140)});
    backImg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/frame_props_common");
    backImg_->setUserInteractionEnabled(true);
    backImg_->setAccessibilityId("gx.privilege.tile.back");
    contentView().addSubview(backImg_);

    name_ = makeView<platform::ui::Label>(Rect{0, L(5), L(112), L(20)});
    name_->setNumberOfLines(0);
    name_->setTextColor(Color::rgb(0xA4, 0x64, 0x24));
    name_->setAlignment(platform::ui::TextAlignment::Center);
    name_->setFont("YouSheBiaoTiHei", L(12));
    name_->setAccessibilityId("gx.privilege.tile.name");
    backImg_->addSubview(name_);

    iconBg_ = makeView<platform::ui::ImageView>(Rect{L(32), L(35), L(50), L(50)});
    iconBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/time_ptopsbg");
    iconBg_->setUserInteractionEnabled(false);
    backImg_->addSubview(iconBg_);

    icon_ = makeView<platform::ui::ImageView>(Rect{L(7), L(7), L(35), L(35)});
    icon_->setAccessibilityId("gx.privilege.tile.icon");
    iconBg_->addSubview(icon_);

    num_ = makeView<platform::ui::Label>(Rect{0, L(36), L(43), L(10)});
    num_->setNumberOfLines(0);
    num_->setTextColor(Color::white());
    num_->setAlignment(platform::ui::TextAlignment::Right);
    num_->setFont("FZCuYuan-M03S", L(8));
    num_->setAccessibilityId("gx.privilege.tile.count");
    iconBg_->addSubview(num_);

    const double iconBottom = iconBg_->frame().maxY();
    // The description takes what the plate leaves: it starts at 35 + 50 = 85 and gets 140 - 85 - 7
    // = 48 design units of height. Moving the plate moves it too.
    giftContent_ = makeView<platform::ui::TextView>(Rect{L(8), iconBottom, L(105), L(140) - iconBottom - L(7)});
    giftContent_->setBackgroundColor(Color::clear());
    giftContent_->setTextColor(Color::rgb(0x7A, 0x5B, 0x40));
    giftContent_->setAlignment(platform::ui::TextAlignment::Left);
    giftContent_->setEditable(false);
    giftContent_->setFont("FZLanTingKanHei-R-GBK", L(11));
    giftContent_->setAccessibilityId("gx.privilege.tile.desc");
    backImg_->addSubview(giftContent_);
}

void GXPrivilegeChildCell::binData(const Items& item) {
    // Without an image loader the texts are still set, and the icon view keeps whatever it showed
    // before.
    if (kit_.remoteImages) kit_.remoteImages->setImageWithURL(*icon_, item.icon, "");
    name_->setText(item.name);
    num_->setText(std::to_string(item.amount));
    giftContent_->setText(item.desc);
}

// The switch is one-way: no value brings the landscape frames back, so a tile that is reused stays
// portrait. Repeating it with 1 sets the same frames again.
void GXPrivilegeChildCell::binType(int type) {
    if (type != 1) return;
    const auto P = [this](double x) { return kit_.P(x); };
    backImg_->setFrame({0, 0, P(130), P(154)});
    name_->setFrame({0, P(5), P(130), P(25)});
    iconBg_->setFrame({P(32), P(41), P(60), P(60)});
    icon_->setFrame({P(7), P(7), P(45), P(45)});
    num_->setFrame({0, P(45), P(53), P(10)});
    // Read after the plate's new frame is set; taken earlier it would give the landscape bottom.
    // Here the plate ends at 41 + 60 = 101, leaving 154 - 101 - 8 = 45 units.
    const double iconBottom = iconBg_->frame().maxY();
    giftContent_->setFrame({P(6), iconBottom, P(122), P(154) - iconBottom - P(8)});
    name_->setFont("YouSheBiaoTiHei", P(14));
    num_->setFont("FZCuYuan-M03S", P(10));
    giftContent_->setFont("FZLanTingKanHei-R-GBK", P(11));
}

}  // namespace gx
