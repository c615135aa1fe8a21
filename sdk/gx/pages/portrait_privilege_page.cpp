// The portrait privilege page.
#include "sdk/gx/pages/portrait_privilege_page.h"

#include "sdk/gx/pages/gift_page_parts.h"
#include "sdk/gx/pages/privilege_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

// Shows the tiers of menus 3, 4 and 5 on one page class: a tier menu at the left, the chosen
// tier's contents at the right, and amounts or a countdown above. Binding copies the model into
// propsmodel_, resets the views, and fills the menu and the panel at currentindex_; a tap in the
// menu comes back through chooseTier, which moves currentindex_ and fills the panel again. Menus 3
// and 5 show charged amounts, while menu 4 runs countdowns. Delayed work holds the page weakly and
// checks a binding or run number, so results of an earlier binding or choice are dropped.
const Color kPorDark = Color::rgb(85, 53, 61);

}  // namespace

// Builds the background, the menu and the panel, and returns them for the caller to add to its own
// view. The caller must keep the menu and the panel as well as the background: the views hold only
// their tables, and the menu's destructor takes the callbacks off its table. `panelFrame` is in
// design units relative to the background.
PortraitTierViews makePortraitTierViews(const GXPageServices& services, const std::string& idPrefix,
                                        std::filesystem::path propertyList,
                                        GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow,
                                        const platform::ui::Rect& panelFrame) {
    const auto& kit = services.kit;
    const auto design = [&kit](double x, double y, double w, double h) { return Rect{kit.P(x), kit.P(y), kit.P(w), kit.P(h)}; };
    PortraitTierViews views;
    views.contentBg = makeView<platform::ui::ImageView>(design(25, 95, 320, 378));
    views.contentBg->setImage(kit.images, "GXFUNSDK.bundle/portrait/bg_privilegift");
    views.contentBg->setUserInteractionEnabled(true);
    views.contentBg->setAccessibilityId(idPrefix + ".panelBg");

    // The menu's left edge is rounded; the mask keeps the 372 units it was made for when the clip
    // grows to the menu's 378.
    views.menuClip = makeView<platform::ui::View>(design(3, 3, 43, 372));
    views.menuClip->setCornerMask(platform::ui::kCornerTopLeft | platform::ui::kCornerBottomLeft, kit.P(22));
    views.menuClip->setFrame(design(3, 3, 43, 378));
    views.menuClip->setAccessibilityId(idPrefix + ".menuClip");
    views.contentBg->addSubview(views.menuClip);

    views.menu = std::make_unique<GXPorPrivilegeMenuController>(kit, idPrefix + ".menu");
    // Placed relative to the clip, not the background, so its origin is 0, 0 and its size is the
    // clip's final size.
    views.menu->tableView()->setFrame(design(0, 0, 43, 378));
    views.menuClip->addSubview(views.menu->tableView());

    views.panel = std::make_unique<GXPorPrivilegeRightVc>(services, std::move(propertyList), idPrefix + ".panel",
                                                          std::move(totalChargeRow));
    views.panel->tableView()->setFrame(
        design(panelFrame.minX(), panelFrame.minY(), panelFrame.size.width, panelFrame.size.height));
    views.contentBg->addSubview(views.panel->tableView());
    return views;
}

// The property list and the row factory are kept as members because the panel that needs them is
// built later, in drawIt.
GXPorPrivilegeCell::GXPorPrivilegeCell(const GXPageServices& services, std::filesystem::path propertyList,
                                       GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow)
    : GXPorContentGiftCell(services, std::string(kKind)), propertyList_(std::move(propertyList)),
      totalChargeRow_(std::move(totalChargeRow)) {}

std::shared_ptr<GXPorPrivilegeCell> GXPorPrivilegeCell::make(const GXPageServices& services,
                                                             std::filesystem::path propertyList,
                                                             GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow) {
    auto cell = std::make_shared<GXPorPrivilegeCell>(services, std::move(propertyList), std::move(totalChargeRow));
    cell->drawIt();
    return cell;
}

void GXPorPrivilegeCell::drawIt() {
    GXPorContentGiftCell::drawIt();
    const auto& kit = services().kit;
    const auto design = [this](double x, double y, double w, double h) { return Rect{P(x), P(y), P(w), P(h)}; };
    auto& content = contentView();

    // The menu covers 3 to 46 across the background; the panel starts at 50 and is 270 wide, so it
    // ends at 320, the background's right edge.
    PortraitTierViews tier =
        makePortraitTierViews(services(), "gx.porprivilege", propertyList_, totalChargeRow_, {50, 0, 270, 378});
    contentBg_ = std::move(tier.contentBg);
    menuClip_ = std::move(tier.menuClip);
    propsMenuVC_ = std::move(tier.menu);
    rightDataVC_ = std::move(tier.panel);
    content.addSubview(contentBg_);
    // The page owns the menu and the panel, so it outlives their blocks.
    propsMenuVC_->selectBlock = [this](int row) { chooseTier(row); };
    rightDataVC_->setEventHandlerBlock([this](int type, const nlohmann::json& data) { sendEvent(type, data); });

    moneyBg_ = makeView<platform::ui::ImageView>(design(180, 36, 159, 16));
    moneyBg_->setImage(kit.images, "GXFUNSDK.bundle/gifts/time_titlebg_right");
    moneyBg_->setUserInteractionEnabled(true);
    moneyBg_->setHidden(true);
    moneyBg_->setAccessibilityId("gx.porprivilege.moneyBg");
    content.addSubview(moneyBg_);

    moneyLabel_ = makeView<platform::ui::Label>(design(0, 0, 157, 16));
    moneyLabel_->setFont("FZCuYuan-M03S", P(12));
    moneyLabel_->setTextColor(Color::rgb(242, 66, 66));
    moneyLabel_->setAlignment(platform::ui::TextAlignment::Right);
    moneyLabel_->setHidden(true);
    moneyLabel_->setAccessibilityId("gx.porprivilege.money");
    // The label sits inside the plate and has a hidden flag of its own, so both must be unhidden
    // for the amount to appear.
    moneyBg_->addSubview(moneyLabel_);

    // The title's frame is read after the base drawIt has set it. This place is provisional:
    // setsubtitleLabelText moves the label under the money plate.
    const Rect title = titleLabel().frame();
    subtitleLabel_ = makeView<platform::ui::Label>(Rect{title.maxX(), title.maxY() + P(2), P(20), P(15)});
    subtitleLabel_->setFont("FZLanTingKanHei-R-GBK", P(10));
    subtitleLabel_->setTextColor(kPorDark);
    subtitleLabel_->setAlignment(platform::ui::TextAlignment::Right);
    subtitleLabel_->setAccessibilityId("gx.porprivilege.threshold");
    content.addSubview(subtitleLabel_);

    countLabel_ = makeView<platform::ui::Label>(design(190, 35, 160, 15));
    countLabel_->setFont("FZZhengHeiS-B-GB", P(10));
    countLabel_->setTextColor(Color::rgb(235, 46, 20));
    countLabel_->setAlignment(platform::ui::TextAlignment::Right);
    countLabel_->setHidden(true);
    countLabel_->setAccessibilityId("gx.porprivilege.countdown");
    content.addSubview(countLabel_);

    // The page owns the badge, so it outlives its action.
    getBtn_ = makeView<platform::ui::Button>(design(280, 50, 70, 22));
    getBtn_->setFont("YouSheBiaoTiHei", P(13));
    getBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { getBtnClick(); });
    getBtn_->setHidden(true);
    getBtn_->setAccessibilityId("gx.porprivilege.badge");
    content.addSubview(getBtn_);
}

// Worked out from menuId_ at each call, so a bind has to store the new id before anything asks for
// the class.
std::int64_t GXPorPrivilegeCell::menuClass() const { return privilegeMenuClass(menuId_); }

// Gives null for a model without a list, a negative index or one past the end: with 3 tiers, index
// 2 is the last and 3 gives null. The pointer leads into propsmodel_, so it must not be kept past
// the next bind.
const List* GXPorPrivilegeCell::tierAt(int index) const {
    if (!propsmodel_.menu_info || index < 0) return nullptr;
    const auto& tiers = propsmodel_.menu_info->list;
    return static_cast<std::size_t>(index) < tiers.size() ? &tiers[static_cast<std::size_t>(index)] : nullptr;
}

void GXPorPrivilegeCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) {
    const std::uint64_t binding = beginBinding();
    // Stops the ticks of the previous binding from writing to the countdown label, even when the
    // new menu is 3 or 5 and sponsorLogicWithListModel is not called.
    ++sponsorRun_;
    menuId_ = menuId;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXJHPropsModel>(&found->second);
    // A missing entry or another model type is bound as an empty model, which ends in the empty
    // notice below and not in old tiers.
    propsmodel_ = model ? *model : GXJHPropsModel{};
    const std::size_t tiers = propsmodel_.menu_info ? propsmodel_.menu_info->list.size() : 0;
    // With 3 tiers, index 2 is kept, while 5 or -1 falls back to tier 0 and counts as past the
    // end. Without tiers it stays false, so no correction is sent for an empty list.
    const bool pastEnd = tiers > 0 && (subViewIndex < 0 || static_cast<std::size_t>(subViewIndex) >= tiers);
    currentindex_ = tiers > 0 && !pastEnd ? subViewIndex : 0;

    // The same cell serves every privilege menu: nothing of the previous binding carries over.
    nosetLabel().setHidden(true);
    contentBg_->setHidden(false);
    moneyBg_->setHidden(true);
    moneyLabel_->setHidden(true);
    subtitleLabel_->setHidden(false);
    subtitleLabel_->setText("");
    countLabel_->setHidden(true);
    countLabel_->setText("");
    getBtn_->setHidden(true);

    ruleLabel().setAttributedText(ruleParagraphText(propsmodel_.rule_2));
    titleLabel().setText(propsmodel_.title);
    setBottomTip(propsmodel_.rule_1);
    bottomTipLabel().setFrame({P(22), P(menuClass() == 4 ? 482 : 484), P(320), P(22)});

    // Queued before the test for tiers, so the daily gift is updated for an empty list too.
    queueDayGiftLook(propsmodel_.day_gift_get != 0);

    // Past this return menu_info is present and currentindex_ names an existing tier. The code
    // below depends on it, both where it dereferences tierAt and where VIPGiftLogic reads
    // menu_info.
    if (tiers == 0) {
        nosetLabel().setHidden(false);
        contentBg_->setHidden(true);
        return;
    }
    // The type goes first, because the menu counts and fills its rows by it as soon as the model
    // is set.
    propsMenuVC_->setDataType(menuClass());
    propsMenuVC_->setPropsModel(propsmodel_, currentindex_);
    rightDataVC_->setUserInfo(userInfo);
    rightDataVC_->bindViewWithPropsModel(propsmodel_, menuClass(), currentindex_);
    if (menuClass() == 3 || menuClass() == 5) VIPGiftLogic();
    else if (menuClass() == 4) sponsorLogicWithListModel(*tierAt(currentindex_), currentindex_);

    if (pastEnd) {
        // The window keeps the position for the next refresh; it is told after this binding, when
        // the content table has handed the page its blocks.
        services().kit.loop.post([weak = weak_from_this(), binding] {
            const auto self = weak.lock();
            // The cast of a null pointer stays null, so one test covers a page that is gone, and
            // isBinding covers a page bound again before this ran.
            auto* page = static_cast<GXPorPrivilegeCell*>(self.get());
            if (!page || !page->isBinding(binding)) return;
            if (const auto block = page->selectBlock) block(0);
        });
    }
}

// Runs when a menu row is tapped. A row the current model lacks is ignored. currentindex_ is set
// before the rest, so that the page, the panel and the listener told last agree on the tier.
void GXPorPrivilegeCell::chooseTier(int row) {
    const List* tier = tierAt(row);
    if (!tier) return;
    currentindex_ = row;
    if (menuClass() == 4) sponsorLogicWithListModel(*tier, row);
    else setsubtitleLabelText(tier->total_money);
    rightDataVC_->bindViewWithPropsModel(propsmodel_, menuClass(), row);
    if (const auto block = selectBlock) block(row);
}

// Fills the amounts for menus 3 and 5. Two totals are in play: the list's total_money goes on the
// plate, and the chosen tier's total_money goes into the line below as the sum needed to claim. It
// reads menu_info without a test, so it may run only after a bind that found tiers.
void GXPorPrivilegeCell::VIPGiftLogic() {
    moneyBg_->setHidden(false);
    moneyLabel_->setHidden(false);
    const std::string_view prefix = menuClass() == 3 ? "已经充值：" : "累计充值：";
    moneyLabel_->setAttributedText(amountText(prefix, propsmodel_.menu_info->total_money, "元", P(11)));
    if (const List* tier = tierAt(currentindex_)) setsubtitleLabelText(tier->total_money);
}

void GXPorPrivilegeCell::setsubtitleLabelText(const std::string& amount) {
    const std::string text = "(累计充值" + amount + "元领取)";
    // The plain text is set first and measured with the label's font, and the styled text then
    // replaces it for display.
    subtitleLabel_->setText(text);
    subtitleLabel_->setAttributedText(privilegeThresholdText(amount, P(9)));
    // Measured in the label's own font, so already in points.
    constexpr double kUnboundedWidth = 100000;
    // The very large limit keeps the text on one line, so the width is that of the whole string.
    const double width = services().kit.measure(*subtitleLabel_, text, kUnboundedWidth).width;
    const Rect badge = moneyBg_->frame();
    // Keeps the right edge in line with the plate's. At one point to a design unit the plate ends
    // at 180 + 159 = 339, so a text 100 wide starts at 239, and its top is at 36 + 16 + 2 = 54.
    subtitleLabel_->setFrame({badge.maxX() - width, badge.maxY() + P(2), width, P(12)});
}

// Starts the countdowns for the tiers of menu 4 and shows the state of the chosen one. Raising
// sponsorRun_ first makes the ticks of earlier choices return without effect, so two tiers don't
// write to the one label in turn. The three views are hidden here and come back only where the
// chosen tier calls for them.
void GXPorPrivilegeCell::sponsorLogicWithListModel(const List& chosen, int chosenIndex) {
    const std::uint64_t run = ++sponsorRun_;
    subtitleLabel_->setHidden(true);
    countLabel_->setHidden(true);
    getBtn_->setHidden(true);

    std::weak_ptr<View> weak = weak_from_this();
    const std::string menuId = menuId_;
    // Makes the progress callback for tier `i`. It holds a copy of the chosen tier, since it can
    // run after propsmodel_ has been replaced. With tier 1 chosen, the callbacks of tiers 0 and 2
    // leave the label alone and the one of tier 1 writes the time left. If the chosen tier is both
    // bought and open, a callback hides the label instead.
    const auto tick = [weak, run, chosen, chosenIndex](std::size_t i) -> Countdown::Progress {
        return [weak, run, chosen, chosenIndex, i](double remaining) {
            const auto self = weak.lock();
            auto* page = static_cast<GXPorPrivilegeCell*>(self.get());
            if (!page || page->sponsorRun_ != run) return;
            if (chosen.is_buy == 1 && chosen.is_open == 1) {
                page->countLabel_->setHidden(true);
            } else if (remaining > 0 && static_cast<std::size_t>(chosenIndex) == i) {
                page->countLabel_->setHidden(false);
                page->countLabel_->setText(privilegeCountdownText(remaining));
            }
        };
    };
    const std::string started = startSponsorCountdowns(
        services().countdown, menuId, propsmodel_.menu_info->list, tick, [weak, menuId](const std::string&) {
            // The refresh carries the menu id captured at the start, so it names the menu the
            // countdown belonged to even if the page now shows another.
            if (const auto self = weak.lock())
                static_cast<GXPorPrivilegeCell&>(*self).sendEvent(GXSubviewEventRefresh, {{"menu_id", menuId}});
        });
    // An empty result leaves the previous key in place, so timeKey_ holds the last key that was
    // returned.
    if (!started.empty()) timeKey_ = started;

    // A tier neither open nor bought shows the badge in its disabled art with touches off, as a
    // notice of what is to come.
    if (chosen.is_open == 0 && chosen.is_buy == 0) {
        getBtn_->setHidden(false);
        getBtn_->setUserInteractionEnabled(false);
        getBtn_->setBackgroundImage(services().kit.images, "GXFUNSDK.bundle/gifts/time_btn_disabled");
        getBtn_->setAttributedTitle(plainTitle("免费领取", P(14), Color::rgb(121, 94, 24)));
    }
    if (chosen.is_buy == 1) {
        // The chosen tier's own countdown, whichever key was started last.
        services().countdown.cancelTimer(sponsorCountdownKey(menuId, chosen));
        countLabel_->setHidden(true);
    }
}

// The claim uses the id of the latest bind, since one page serves several menus.
void GXPorPrivilegeCell::dayGiftImageClick() { claimDayGift(menuId_); }

void GXPorPrivilegeCell::getBtnClick() {
    const List* tier = tierAt(currentindex_);
    if (!tier) return;
    std::weak_ptr<View> weak = weak_from_this();
    const std::string menuId = menuId_;
    claimPrivilegeTier(services(), viewModel(), menuId, *tier, userInfo, [weak, menuId] {
        if (const auto self = weak.lock()) static_cast<GXPorPrivilegeCell&>(*self).sendEvent(GXSubviewEventRefresh, menuId);
    });
}

void GXPorPrivilegeCell::describe(nlohmann::json& out) const {
    GXPorContentGiftCell::describe(out);
    out["menu"] = menuId_;
    out["currentindex"] = currentindex_;
    out["timeKey"] = timeKey_;
}

void addPortraitPrivilegePages(PortraitPageTable& pages, std::filesystem::path propertyList,
                               GXPorPrivilegeRightVc::TotalChargeRow totalChargeRow) {
    // The three menus share one page class and kind. Each factory keeps its own copies of the path
    // and the row factory, so it can build pages after this function has returned.
    for (int menu : {3, 4, 5})
        pages.add(menu, GXPorPrivilegeCell::kKind, [propertyList, totalChargeRow](const GXPageServices& services) {
            return GXPorPrivilegeCell::make(services, propertyList, totalChargeRow);
        });
}

}  // namespace gx
