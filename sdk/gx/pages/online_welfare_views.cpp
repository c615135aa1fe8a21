// The online-welfare header column, grid row and slot table.
#include "sdk/gx/pages/online_welfare_views.h"

#include "sdk/gx/pages/base_page_cell.h"

#include <nlohmann/json.hpp>

namespace gx {

using platform::ui::Color;
using platform::ui::ControlEvent;

// Works out what a grid row shows from its pay rules, and draws the header columns and rows of the
// online-time grid. GXOWChildCell::binData passes the record through onlineRowSlots, then sets the
// claim button from claimable and fills the slots in rule order. The result points into the
// record's own items, so the record must outlive it. Taps leave the cell through the event handler
// and the tip host that the page sets; the cell itself sends no request.
OnlineRowSlots onlineRowSlots(const OTMenu_InfoList& row) {
    OnlineRowSlots out;
    size_t open = 0, claimed = 0;
    for (const OTPay_Rules& rule : row.pay_rules) {
        // A rule without items takes no slot and does not count towards the claim either.
        if (!rule.items) continue;
        // The mark belongs to the rule whose item the slot shows.
        if (out.slots.size() < static_cast<size_t>(kOnlineSlots)) out.slots.push_back({&*rule.items, rule.is_get != 0});
        // Counting goes on after the slots are full, so a reward with no slot can still make the
        // row claimable. Three open rules with two claimed give 3 > 2, so the button works; with
        // all three claimed it does not.
        if (rule.is_open == 1) {
            ++open;
            if (rule.is_get == 1) ++claimed;
        }
    }
    out.claimable = open > claimed;
    return out;
}

std::string onlineMinutesText(std::string_view seconds) {
    // The input is text in seconds, so "120" comes to 2 minutes. It is clamped before the
    // division.
    return std::to_string(clampServerSeconds(leadingInteger(seconds)) / 60);
}

GXOWMenuView::GXOWMenuView(const GXViewKit& kit) : kit_(kit) {
    marginBg_ = std::make_shared<platform::ui::View>();
    marginBg_->setBackgroundColor(Color::white());
    menuLabel_ = std::make_shared<platform::ui::Label>();
    menuLabel_->setNumberOfLines(0);
    menuLabel_->setAlignment(platform::ui::TextAlignment::Center);
    menuLabel_->setTextColor(Color::hex(0x7A5B40));
    addSubview(marginBg_);
    addSubview(menuLabel_);
}

void GXOWMenuView::layoutSubviews() {
    // Each layout starts again from the design size, so a title shrunk earlier grows back when its
    // text or the width allows it.
    const double size = kit_.landscape() ? kit_.L(11) : kit_.P(10);
    menuLabel_->setFont("YouSheBiaoTiHei", size);
    const platform::ui::Rect b = bounds();
    marginBg_->setFrame({0, 0, 2, b.size.height});
    menuLabel_->setFrame({2, 0, b.size.width - 2, b.size.height - 2});
    // A title whose broken lines overflow the column's height takes a smaller size on one line:
    // the narrow portrait column cannot hold "累充(元)" at its design size.
    const platform::ui::Size box = menuLabel_->frame().size;
    // A box without width has nothing to fit yet, and scaling by it would give a font size of zero
    // or less.
    if (box.width <= 0 || kit_.measure(*menuLabel_, menuLabel_->text(), box.width).height <= box.height) return;
    // Measured at a width no title reaches, so that no line wraps.
    const double oneLine = kit_.measure(*menuLabel_, menuLabel_->text(), 1e6).width;
    // Text width grows about in step with font size. A 45-wide title at size 10 in a 36-wide box
    // gets 10 * 36 / 45 = 8.
    if (oneLine > box.width) menuLabel_->setFont("YouSheBiaoTiHei", size * box.width / oneLine);
}

void GXOWMenuView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["title"] = menuLabel_->text();
}

// The two-argument form is the landscape row; portrait has to be asked for by the third argument.
GXOWChildCell::GXOWChildCell(const GXViewKit& kit, std::string reuseIdentifier)
    : GXOWChildCell(kit, std::move(reuseIdentifier), false) {}

GXOWChildCell::GXOWChildCell(const GXViewKit& kit, std::string reuseIdentifier, bool portrait)
    : TableViewCell(std::move(reuseIdentifier)), kit_(kit), portrait_(portrait) {
    // Every design size below goes through S, so one body of code lays out both orientations.
    const auto S = [&](double x) { return portrait_ ? kit_.P(x) : kit_.L(x); };
    // Landscape and portrait: row width, title column, slot pitch, first slot x and slot width.
    const double width = portrait_ ? 325 : 458, column = portrait_ ? 38 : 48, pitch = portrait_ ? 50 : 64;
    const double slotX = portrait_ ? 36 : 54, slotWidth = portrait_ ? 50 : 62;
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::hex(0xF6DE9D));
    contentBg_ = platform::ui::makeView<platform::ui::View>({S(0), S(0), S(width), S(78)});
    titleBg_ = platform::ui::makeView<platform::ui::View>({S(0), S(0), S(column), S(78)});
    titleBg_->setBackgroundColor(Color::hex(0xFBCD55));
    titleLabel_ = platform::ui::makeView<platform::ui::Label>({S(0), S(0), S(column), S(78)});
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setAlignment(platform::ui::TextAlignment::Center);
    titleLabel_->setFont("YouSheBiaoTiHei", S(10));
    titleLabel_->setTextColor(Color::hex(0x675130));
    titleLabel_->setAccessibilityId("gx.online.row.title");
    contentView().addSubview(contentBg_);
    contentView().addSubview(titleBg_);
    titleBg_->addSubview(titleLabel_);
    for (int i = 0; i < kOnlineSlots; ++i) {
        // In landscape the dividers start at 48 and 112, the same steps as the page's header
        // columns, so the lines continue down the grid.
        auto divider = platform::ui::makeView<platform::ui::View>({S(column + pitch * i), S(0), S(2), S(76)});
        divider->setBackgroundColor(Color::white());
        divider->setHidden(true);
        dividers_.push_back(divider);
        contentBg_->addSubview(divider);
    }
    // All slots are made once and stay hidden; binData only shows, fills or hides them, so reuse
    // adds no views.
    for (int i = 0; i < kOnlineSlots; ++i) {
        auto slot = std::make_shared<GXJHPropsButton>(kit_);
        slot->setFrame({S(slotX + pitch * i), S(12), S(slotWidth), S(66)});
        slot->setUserInteractionEnabled(true);
        slot->setHidden(true);
        slot->setAccessibilityId("gx.online.row.slot." + std::to_string(i));
        // The slot lives and dies with this cell.
        slot->addTarget(ControlEvent::TouchUpInside, [this](platform::ui::Control& control) {
            // The cast holds because this target is added to GXJHPropsButton slots alone.
            clickFixedBtn(static_cast<const GXJHPropsButton&>(control));
        });
        slots_.push_back(slot);
        contentBg_->addSubview(slot);
    }
    if (portrait_) {
        getBtn_ = platform::ui::makeView<platform::ui::Button>({S(287), S(14), S(36), S(48)});
        getBtn_->setTitle("一键\n领取");
    } else {
        getBtn_ = platform::ui::makeView<platform::ui::Button>({S(373), S(25), S(75), S(26)});
        getBtn_->setTitle("一键领取");
    }
    getBtn_->setFont("YouSheBiaoTiHei", S(12));
    getBtn_->setAccessibilityId("gx.online.row.claim");
    getBtn_->addTarget(ControlEvent::TouchUpInside, [this](platform::ui::Control&) { getBtnClick(); });
    contentView().addSubview(getBtn_);
    auto underline = platform::ui::makeView<platform::ui::View>({S(0), S(76), S(width), S(2)});
    underline->setBackgroundColor(Color::white());
    contentView().addSubview(underline);
}

void GXOWChildCell::binData(std::shared_ptr<const OTMenu_InfoList> row) {
    // A null row leaves the last content on screen, but getBtnClick then sends nothing.
    row_ = std::move(row);
    if (!row_) return;
    platform::ui::TextAttributes whole;
    whole.fontName = "YouSheBiaoTiHei";
    whole.fontSize = portrait_ ? kit_.P(10) : kit_.L(10);
    whole.color = Color::hex(0x72440B);
    // The row's online_times is already in minutes and is shown as it stands, unlike the player's
    // total, which passes through onlineMinutesText.
    platform::ui::AttributedString title("累计在线\n" + row_->online_times + "分钟", whole);
    platform::ui::TextAttributes number;
    number.color = Color::hex(0xFB3535);
    // The offset 5 is the four characters of the first line plus the line break, so "30" colours
    // positions 5 and 6. The length is taken from an AttributedString because the range counts in
    // its units. Changing the text before the number means changing the 5.
    title.addAttributes(number, {5, platform::ui::AttributedString(row_->online_times).length()});
    titleLabel_->setAttributedText(std::move(title));

    // Also a row without rewards: a reused cell must not keep the slots and claim of its last row.
    const OnlineRowSlots shown = onlineRowSlots(*row_);
    // This is the only check of claimable; getBtnClick does not test it again.
    getBtn_->setUserInteractionEnabled(shown.claimable);
    if (portrait_) {
        getBtn_->setBackgroundImage(kit_.images, shown.claimable ? "GXFUNSDK.bundle/portrait/online_btn_normal"
                                                                 : "GXFUNSDK.bundle/portrait/online_btn_disabled");
        getBtn_->setTitleColor(shown.claimable ? Color::white() : Color::hex(0x555454));
    } else {
        getBtn_->setBackgroundImage(kit_.images, shown.claimable ? "GXFUNSDK.bundle/gifts/time_btn_normal"
                                                                 : "GXFUNSDK.bundle/gifts/time_btn_disabled");
        getBtn_->setTitleColor(shown.claimable ? Color::white() : Color::hex(0x795E18));
        // The standard small button: its white title is outlined, or it is lost on the normal art.
        getBtn_->setAttributedTitle(shown.claimable ? outlinedTitle("一键领取", kit_.L(12))
                                                    : plainTitle("一键领取", kit_.L(12), Color::hex(0x795E18)));
    }
    for (size_t i = 0; i < static_cast<size_t>(kOnlineSlots); ++i) {
        // A row with two items shows slots and dividers 0 and 1 and hides the rest, whatever the
        // cell showed before.
        const bool used = i < shown.slots.size();
        slots_[i]->setHidden(!used);
        dividers_[i]->setHidden(!used);
        if (!used) continue;
        // shown.slots points into the record in row_, so the slot gets its own copy, which stays
        // valid after the cell is bound to another row.
        auto item = std::make_shared<const Items>(*shown.slots[i].item);
        if (portrait_) slots_[i]->bindModel(std::move(item));
        else slots_[i]->setModel(std::move(item));
        // Set for both states, so a reused slot loses the claimed mark of its last row.
        slots_[i]->maskingIcon().setHidden(!shown.slots[i].claimed);
    }
}

void GXOWChildCell::getBtnClick() {
    if (!eventHandler_ || !row_) return;
    // Called through a copy, since the handler may lead to a new binding that replaces
    // eventHandler_ while it is still running.
    const auto handler = eventHandler_;
    handler(GXSubviewEventOnlineClaim, {{"good_id", row_->tid}});
}

void GXOWChildCell::clickFixedBtn(const GXJHPropsButton& slot) {
    // The host is asked for at each tap. Without a host, or for a slot with no item, the tap does
    // nothing.
    platform::ui::View* host = tipHost_ ? tipHost_() : nullptr;
    if (!host || !slot.model()) return;
    if (portrait_) showPortraitTip(kit_, *host, slot, slot.model(), 55);
    else showLandscapeTip(kit_, *host, slot, slot.model());
}

void GXOWChildCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    // A cell that has not been bound, or was bound to null, has no tid entry.
    if (row_) out["tid"] = row_->tid;
}

}  // namespace gx
