// The voucher recommendation row.
#include "sdk/gx/vouchers/voucher_recommend_cell.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Lays out a row of recommended voucher games and passes a tapped game up to the page. The row's
// constructor builds its fixed set of items once, all hidden, and `binData` afterwards only fills,
// shows or hides them. A tap runs through two blocks: the button calls `exchangeBtnClick`, which
// hands the item's model to the item's block, and that block, set in `binData`, calls the row's
// own.
GXVoucherRecoItemView::GXVoucherRecoItemView(const GXViewKit& kit) : kit_(kit) {
    const auto S = [&](double x) { return kit_.S(x); };
    contentBg_ = makeView<platform::ui::ImageView>({S(0), S(14), S(90), S(114)});
    contentBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/voucher_reco_bg.png");
    // The exchange button is a child of this card, so the card has to take touches for the button
    // to get them.
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setAccessibilityId("gx.voucherreco.item.card");
    icon_ = makeView<platform::ui::ImageView>({S(16), S(0), S(54), S(54)});
    icon_->setImage(kit_.images, kVoucherIconPlaceholder);
    icon_->setAccessibilityId("gx.voucherreco.item.icon");
    exchangeBtn_ = smallButton(kit_, {S(18), S(85), S(58), S(20)}, "兑 换", S(12));
    exchangeBtn_->setAccessibilityId("gx.voucherreco.item.exchange");
    // The item owns the button.
    exchangeBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { exchangeBtnClick(); });
    oldnameLabel_ = makeView<platform::ui::Label>({S(5), S(42), S(80), S(15)});
    oldnameLabel_->setFont("YouSheBiaoTiHei", S(12));
    oldnameLabel_->setAccessibilityId("gx.voucherreco.item.oldname");
    nameLabel_ = makeView<platform::ui::Label>({S(5), S(57), S(80), S(30)});
    nameLabel_->setFont("YouSheBiaoTiHei", S(10));
    nameLabel_->setAccessibilityId("gx.voucherreco.item.name");
    for (const auto& label : {oldnameLabel_, nameLabel_}) {
        label->setNumberOfLines(0);
        label->setAlignment(platform::ui::TextAlignment::Center);
        label->setTextColor(Color::rgb(127, 95, 69));
    }
    // The card goes in before the icon, which is therefore drawn above it where the two overlap,
    // from y 14 to y 54.
    addSubview(contentBg_);
    addSubview(icon_);
    contentBg_->addSubview(exchangeBtn_);
    contentBg_->addSubview(oldnameLabel_);
    contentBg_->addSubview(nameLabel_);
}

void GXVoucherRecoItemView::setModel(const GXJHVoucherListModel& model) {
    // The item keeps its own copy, so a later tap does not depend on the list it was bound from.
    model_ = model;
    loadVoucherIcon(kit_, *icon_, model.gameBigico);
    oldnameLabel_->setText(model.gameNameOld);
    nameLabel_->setText(model.gameName);
}

void GXVoucherRecoItemView::exchangeBtnClick() {
    if (!cellBlock || !model_) return;
    // Block and model are copied before the call, so both stay valid if the block binds this item
    // again or replaces `cellBlock`.
    const auto block = cellBlock;
    const GXJHVoucherListModel model = *model_;
    block(model);
}

GXVoucherRecommendCell::GXVoucherRecommendCell(const GXViewKit& kit) : TableViewCell(kReuseIdentifier) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    setAccessibilityId("gx.voucherreco");
    // The orientation is read only here; a row made for one orientation keeps its spacing.
    const bool land = kit.landscape();
    for (std::size_t i = 0; i < kItems; ++i) {
        // Landscape starts the items at 25, 135, 245 and 355, portrait at 15, 113, 211 and 309.
        // With items 90 wide the gaps are 20 and 8 units.
        const double x = land ? 25.0 + 110.0 * static_cast<double>(i) : 15.0 + 98.0 * static_cast<double>(i);
        auto item = makeView<GXVoucherRecoItemView>({kit.S(x), kit.S(0), kit.S(90), kit.S(124)}, kit);
        item->setHidden(true);
        item->setAccessibilityId("gx.voucherreco.item." + std::to_string(i));
        contentView().addSubview(item);
        listArray_.push_back(item);
    }
}

void GXVoucherRecommendCell::binData(std::span<const GXJHVoucherListModel> games) {
    // The loop runs over the items, not the games: two games show items 0 and 1 and hide 2 and 3,
    // and a fifth game is ignored.
    for (std::size_t i = 0; i < listArray_.size(); ++i) {
        auto& item = *listArray_[i];
        if (i >= games.size()) {
            // A hidden item keeps its former model and block until a game is bound to it again.
            item.setHidden(true);
            continue;
        }
        item.setHidden(false);
        item.setModel(games[i]);
        // The row owns its items; the row's block is read when the button fires.
        item.cellBlock = [this](const GXJHVoucherListModel& game) {
            // The local copy keeps the block alive while it runs, even if the call replaces the
            // row's `cellBlock`.
            if (const auto block = cellBlock) block(game);
        };
    }
}

}  // namespace gx
