// The search result and record list pop-ups.
#include "sdk/gx/vouchers/voucher_list_popups.h"

#include <nlohmann/json.hpp>

#include "sdk/gx/vouchers/voucher_common_cell.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Builds the shell shared by the search and record pop-ups and binds their rows. bindListData()
// stores the entries, switches the empty-list text and reloads, after which the table's callbacks
// read listArray_ and leave each cell to the subclass's bindRow(). Search rows get a block that
// closes the pop-up and passes the game on; record rows get none.
GXVoucherListPopup::GXVoucherListPopup(const GXViewKit& kit, const Look& look) : GXVoucherPopup(kit, look.idPrefix) {
    backBg_ = popupArt(kit_, look.frameArt, {S(0), S(26), S(320), S(260)}, idPrefix() + ".background");
    closeBtn_ = makeCloseButton({S(280), S(20), S(36), S(36)});
    tableView_ = voucherTable({S(0), S(65), S(300), S(170)}, S(78));
    tableView_->setAccessibilityId(idPrefix() + ".table");
    tableView_->registerCell(GXVoucherCommonCell::kReuseIdentifier,
                             [kit = kit_](const std::string&) { return std::make_shared<GXVoucherCommonCell>(kit); });
    tableView_->dataSource.numberOfRows = [this](auto&, int) { return static_cast<int>(listArray_.size()); };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView& table,
                                               platform::ui::IndexPath path) -> std::shared_ptr<platform::ui::TableViewCell> {
        auto cell = std::dynamic_pointer_cast<GXVoucherCommonCell>(
            table.dequeueReusableCell(GXVoucherCommonCell::kReuseIdentifier));
        if (cell && path.row >= 0 && static_cast<std::size_t>(path.row) < listArray_.size())
            bindRow(*cell, static_cast<std::size_t>(path.row));
        return cell;
    };
    // The table is 170 units tall, so two rows of 66 fit in full and a third shows in part.
    tableView_->delegate.heightForRow = [this](auto&, auto) { return S(66); };

    const platform::ui::Rect e = look.emptyFrame;
    nolistLabel_ = makeView<platform::ui::Label>({S(e.minX()), S(e.minY()), S(e.size.width), S(e.size.height)});
    nolistLabel_->setAttributedText(iconText(kit_, "GXFUNSDK.bundle/gifts/voucher_reco_icon",
                                             {S(0), S(-20), S(46), S(46)}, look.emptyText));
    nolistLabel_->setTextColor(Color::rgb(136, 98, 69));
    nolistLabel_->setFont("FZLanTingKanHei-R-GBK", S(12));
    nolistLabel_->setAlignment(platform::ui::TextAlignment::Left);
    nolistLabel_->setAccessibilityId(idPrefix() + ".empty");

    // The frame art goes in first because the close button and table overlap it and have to lie on
    // top.
    addSubview(backBg_);
    addSubview(closeBtn_);
    addSubview(tableView_);
    addSubview(nolistLabel_);
}

void GXVoucherListPopup::bindListData(std::vector<GXJHVoucherListModel> list) {
    listArray_ = std::move(list);
    // The text shows exactly when the new list is empty, so binding entries later hides it again.
    nolistLabel_->setHidden(!listArray_.empty());
    tableView_->reloadData();
}

// The height matches the frame art, which starts at 26 and is 260 tall: 26 + 260 = 286.
void GXVoucherListPopup::show() { showOnKeyWindow({S(320), S(286)}, Color::clear()); }

void GXVoucherListPopup::describe(nlohmann::json& out) const {
    GXVoucherPopup::describe(out);
    out["entries"] = listArray_.size();
}

GXSearResultView::GXSearResultView(const GXViewKit& kit)
    : GXVoucherListPopup(kit, {"gx.voucher.search", "GXFUNSDK.bundle/gifts/voucher_search_frame", kEmptyText,
                               {50, 120, 255, 46}}) {}

void GXSearResultView::bindRow(GXVoucherCommonCell& cell, std::size_t i) {
    cell.binData(listArray()[i]);
    // The pop-up holds the table and the table its cells, so a strong pointer in the block would
    // form a cycle and keep the pop-up alive.
    std::weak_ptr<View> weak = weak_from_this();
    cell.cellBlock = [weak](const GXJHVoucherListModel& game) {
        // The locked pointer keeps the pop-up alive through its own dismissal, so viewreBlock can
        // still be read afterwards. The game is the copy made in exchangeBtnClick(), so it does
        // not depend on the list either.
        const auto self = weak.lock();
        if (!self) return;
        auto& popup = static_cast<GXSearResultView&>(*self);
        popup.dissmiss();
        if (const auto block = popup.viewreBlock) block(game);
    };
}

GXRecordListView::GXRecordListView(const GXViewKit& kit)
    : GXVoucherListPopup(kit, {"gx.voucher.records", "GXFUNSDK.bundle/gifts/voucher_record_frame", kEmptyText,
                               {80, 140, 200, 46}}) {}

void GXRecordListView::bindRow(GXVoucherCommonCell& cell, std::size_t i) {
    cell.binRecData(listArray()[i]);
    // Record rows have no action, so any block left on the cell is cleared.
    cell.cellBlock = nullptr;
}

}  // namespace gx
