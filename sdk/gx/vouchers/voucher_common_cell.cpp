// The voucher list row.
#include "sdk/gx/vouchers/voucher_common_cell.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Builds and lays out a voucher list row that can show either a game or a record. binData() keeps
// a copy of the entry, which a tap on the button passes to cellBlock; binRecData() fills the same
// labels and hides the button. Frames and fonts are set in layoutSubviews(), where the label width
// depends on whether the button is hidden.
GXVoucherCommonCell::GXVoucherCommonCell(const GXViewKit& kit) : TableViewCell(kReuseIdentifier), kit_(kit) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    setAccessibilityId("gx.vouchercell");

    contentBg_ = makeView<platform::ui::ImageView>({});
    contentBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/voucher_common_bg.png");
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setAccessibilityId("gx.vouchercell.background");
    icon_ = makeView<platform::ui::ImageView>({});
    icon_->setImage(kit_.images, kVoucherIconPlaceholder);
    icon_->setAccessibilityId("gx.vouchercell.icon");
    exchangeBtn_ = smallButton(kit_, {}, "兑 换", kit_.S(12));
    exchangeBtn_->setAccessibilityId("gx.vouchercell.exchange");
    // The cell owns the button.
    exchangeBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { exchangeBtnClick(); });
    oldnameLabel_ = makeView<platform::ui::Label>({});
    oldnameLabel_->setAccessibilityId("gx.vouchercell.oldname");
    nameLabel_ = makeView<platform::ui::Label>({});
    nameLabel_->setAccessibilityId("gx.vouchercell.name");
    for (const auto& label : {oldnameLabel_, nameLabel_}) {
        label->setNumberOfLines(0);
        label->setAlignment(platform::ui::TextAlignment::Left);
        label->setTextColor(Color::rgb(127, 95, 69));
    }
    contentView().addSubview(contentBg_);
    contentView().addSubview(icon_);
    // The button and labels are children of the background while the icon is not, so their x
    // positions count from the background's left edge. At scale 1 the labels' 66 is 86 across the
    // row in landscape and 76 in portrait, clear of the icon's end at 70.
    contentBg_->addSubview(exchangeBtn_);
    contentBg_->addSubview(oldnameLabel_);
    contentBg_->addSubview(nameLabel_);
}

void GXVoucherCommonCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto S = [&](double x) { return kit_.S(x); };
    const double W = contentView().bounds().size.width;
    // In portrait this leaves 10 units on both sides; in landscape the background starts at 20 and
    // reaches the right edge.
    contentBg_->setFrame({kit_.landscape() ? S(20) : S(10), S(0), W - S(20), S(60)});
    icon_->setFrame({S(30), S(10), S(40), S(40)});
    exchangeBtn_->setFrame({W - S(93), S(20), S(58), S(20)});
    // A long game name wraps clear of the exchange button (the labels would end 15 under it).
    const double nameWidth = exchangeBtn_->hidden() ? W - S(144) : W - S(93) - S(4) - S(66);
    oldnameLabel_->setFrame({S(66), S(16), nameWidth, S(15)});
    nameLabel_->setFrame({S(66), S(30), nameWidth, S(20)});
    oldnameLabel_->setFont("YouSheBiaoTiHei", S(12));
    nameLabel_->setFont("YouSheBiaoTiHei", S(10));
}

void GXVoucherCommonCell::binData(const GXJHVoucherListModel& model) {
    vlmodel_ = model;
    loadVoucherIcon(kit_, *icon_, model.gameBigico);
    oldnameLabel_->setText(model.gameNameOld);
    nameLabel_->setText(model.gameName);
}

void GXVoucherCommonCell::binRecData(const GXJHVoucherListModel& model) {
    loadVoucherIcon(kit_, *icon_, model.gameBigico);
    oldnameLabel_->setText(model.gameName);
    nameLabel_->setText(model.statusStr);
    // Neither binding shows the button again, so a table should use its cells for one kind of row
    // only.
    exchangeBtn_->setHidden(true);
    // The label width depends on the button's visibility, so hiding it calls for a new layout.
    setNeedsLayout();
}

void GXVoucherCommonCell::exchangeBtnClick() {
    // A row without a kept entry, such as one bound only as a record, ignores the call.
    if (!cellBlock || !vlmodel_) return;
    // Copied: the block may close the list that holds this row.
    const auto block = cellBlock;
    const GXJHVoucherListModel model = *vlmodel_;
    block(model);
}

}  // namespace gx
