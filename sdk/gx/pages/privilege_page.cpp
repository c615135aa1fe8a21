// The privilege gift page.
#include "sdk/gx/pages/privilege_page.h"

#include "sdk/gx/pages/gift_page_parts.h"
#include "sdk/gx/pages/privilege_child_cell.h"

#include "platform/foundation/property_list.h"
#include "platform/foundation/value_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

// Shows one privilege tier of menu 3, 4 or 5 with its props and the buttons its state allows. Free
// functions turn menu ids and tier flags into claim paths, states, texts and countdowns, and the
// page class applies them to its views. Each binding raises a counter, hides the optional
// controls, fits the title line, then lets VIPGiftLogic (menus 3 and 5) or sponsorLogic (menu 4)
// bring back what applies. Posted work and countdown ticks compare that counter and do nothing
// once a newer binding exists. Claims and ended countdowns leave the page as refresh events.
const Color kPrivilegeBrown = Color::rgb(0x79, 0x5E, 0x18);
const Color kPrivilegeDark = Color::rgb(0x55, 0x35, 0x3D);

}  // namespace

// The id is wrapped in a JSON string because integerOfValue reads JSON values; this puts the
// text-to-number rule in one place for the path and the layout choices.
std::int64_t privilegeMenuClass(const std::string& menuId) {
    const nlohmann::json text = menuId;
    return platform::integerOfValue(&text);
}

// An empty path marks a menu that has no privilege claim, and claimPrivilegeTier relies on it to
// send nothing.
std::string_view privilegeClaimPath(std::int64_t menuClass) {
    switch (menuClass) {
    case 3: return "/getprop/privilege";
    case 4: return "/getprop/privilege4";
    case 5: return "/getprop/privilege5";
    default: return "";
    }
}

platform::ui::AttributedString privilegeThresholdText(std::string_view amount, double fontSize) {
    const std::string text = "(累计充值" + std::string(amount) + "元领取)";
    platform::ui::TextAttributes style;
    style.fontName = "FZLanTingKanHei-R-GBK";
    style.fontSize = fontSize;
    style.color = kPrivilegeDark;
    platform::ui::AttributedString out(text, style);
    platform::ui::TextAttributes red;
    red.color = Color::rgb(0xE1, 0x29, 0x57);
    // Start and length are measured through AttributedString and not through std::string, whose
    // size counts UTF-8 bytes: the Chinese characters before the amount take three bytes each,
    // which could shift the red part off the number.
    out.addAttributes(red, {platform::ui::AttributedString("(累计充值").length(), platform::ui::AttributedString(amount).length()});
    return out;
}

// Also reveals the button, so a caller that wants it hidden has to hide it afterwards. `enabled`
// picks the picture and whether taps count; `outlined` picks only the title style.
void setPrivilegeButton(platform::ui::Button& button, platform::ui::ImageLibrary& images, bool enabled, bool outlined,
                        std::string_view title, double fontSize) {
    button.setHidden(false);
    button.setUserInteractionEnabled(enabled);
    button.setBackgroundImage(images, enabled ? "GXFUNSDK.bundle/gifts/time_btn_normal"
                                              : "GXFUNSDK.bundle/gifts/time_btn_disabled");
    button.setAttributedTitle(outlined ? outlinedTitle(title, fontSize) : plainTitle(title, fontSize, kPrivilegeBrown));
}

PrivilegeClaim privilegeClaimState(const List& tier) {
    // Claimed needs both flags. A tier with is_get set but is_open 0 falls through to Locked.
    if (tier.is_open != 0 && tier.is_get != 0) return PrivilegeClaim::Claimed;
    return tier.is_open != 0 ? PrivilegeClaim::Claimable : PrivilegeClaim::Locked;
}

SponsorState sponsorState(const List& tier) {
    const bool open = tier.is_open == 1;
    const bool bought = tier.is_buy == 1;
    // Tested first, because a claimed tier still has its open or bought flag set and would
    // otherwise look claimable. After that open wins over bought, and is_get alone, with neither
    // of them, ends as ForSale.
    if (tier.is_get == 1 && (open || bought)) return SponsorState::Claimed;
    if (open) return SponsorState::FreeClaim;
    return bought ? SponsorState::BoughtClaim : SponsorState::ForSale;
}

std::string sponsorCountdownKey(const std::string& menuId, const List& tier) { return menuId + "-" + tier.title + tier.ID; }

// `tick` is a factory, called once with the index of each tier that starts, so every countdown
// gets its own progress handler, while `finish` is shared. Returns the key started last, or an
// empty string if none started.
std::string startSponsorCountdowns(Countdown& countdown, const std::string& menuId, const std::vector<List>& tiers,
                                   const std::function<Countdown::Progress(std::size_t)>& tick,
                                   const Countdown::Finish& finish) {
    std::string last;
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        const List& counting = tiers[i];
        const std::int64_t refresh = clampServerSeconds(counting.refresh_time);
        // Only tiers that are neither open nor claimed and have time left are counted. The time is
        // clamped before the test, so the value tested is the one that is started.
        if (counting.is_open != 0 || counting.is_get != 0 || refresh <= 0) continue;
        last = sponsorCountdownKey(menuId, counting);
        countdown.time(static_cast<double>(refresh), tick(i), finish, last);
    }
    return last;
}

// The result tells whether a request was sent, not whether the reward was granted; that is known
// only when `claimed` runs. False means the menu has no claim path.
bool claimPrivilegeTier(const GXPageServices& services, GXJHPropsGiftsViewModel& viewModel, const std::string& menuId,
                        const List& tier, const SuperRoleModel& role, std::function<void()> claimed) {
    const std::string_view path = privilegeClaimPath(privilegeMenuClass(menuId));
    if (path.empty()) return false;
    const MallClient& client = services.client;
    viewModel.getprop(
        menuId, tier.ID, tier.ID, role, std::string(path),
        [&client, claimed = std::move(claimed)](const nlohmann::json&) {
            client.show("领取成功");
            if (claimed) claimed();
        },
        [](const std::string&) {});
    return true;
}

// Parts that are zero are left out, and seconds appear only when days, hours and minutes are all
// zero. 93784 seconds are 1 day, 2 hours, 3 minutes and 4 seconds and read "倒计时：1天2时3分"; 59 reads
// "倒计时：59秒" and 0 reads "倒计时：0秒".
std::string privilegeCountdownText(double seconds) {
    // Converting a double outside the range of int64 is undefined in C++, so the value is limited
    // before the cast. The fraction is dropped toward zero: 59.9 counts as 59.
    const double clamped = std::clamp(std::trunc(seconds), -9e15, 9e15);
    const auto n = static_cast<std::int64_t>(clamped);
    const std::int64_t days = n / 86400;
    // Total hours less those in whole days: 93784 / 3600 = 26, and 26 - 24 = 2. The minutes below
    // follow the same pattern with 1563 - 1560 = 3.
    const std::int64_t hours = n / 3600 - days * 24;
    const std::int64_t minutes = n / 60 - (n / 3600) * 60;
    const std::int64_t secs = n % 60;
    const std::string day = (n >= 86400 || n <= -86400) ? std::to_string(days) + "天" : "";
    const std::string hour = hours != 0 ? std::to_string(hours) + "时" : "";
    const std::string minute = minutes != 0 ? std::to_string(minutes) + "分" : "";
    if (!day.empty() || !hour.empty() || !minute.empty()) return "倒计时：" + day + hour + minute;
    return "倒计时：" + std::to_string(secs) + "秒";
}

std::string openRechargeText(const std::filesystem::path& propertyList) {
    const auto list = platform::readPropertyListFile(propertyList);
    // A file that cannot be read, or is no dictionary, gives a text that differs from "1", so the
    // callers leave the recharge button hidden.
    if (!list || !list->is_object()) return "(null)";
    return platform::textOfMember(*list, "openRecharge");
}

// The views are built right here, so the page can be bound as soon as it is constructed.
GXJHPrivilegeCell::GXJHPrivilegeCell(const GXPageServices& services, std::filesystem::path propertyList)
    : GXRightViewCell(services, std::string(kKind)), propertyList_(std::move(propertyList)) {
    drawIt();
}

void GXJHPrivilegeCell::drawIt() {
    const auto& kit = services().kit;
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };
    auto& content = contentView();

    const Rect title = titleLabel().frame();
    // A provisional frame: each binding with tiers measures the threshold text and places the
    // label again after the title.
    subtitleLabel_ = makeView<platform::ui::Label>(Rect{title.maxX() + L(5), title.maxY() - L(15), L(20), L(15)});
    subtitleLabel_->setFont("FZLanTingKanHei-R-GBK", L(10));
    subtitleLabel_->setTextColor(kPrivilegeDark);
    subtitleLabel_->setAlignment(platform::ui::TextAlignment::Left);
    subtitleLabel_->setAccessibilityId("gx.privilege.threshold");
    content.addSubview(subtitleLabel_);

    contentBg_ = makeView<platform::ui::ImageView>(design(15, 140, 474, 227));
    contentBg_->setImage(kit.images, "GXFUNSDK.bundle/gifts/bg_gifts_common");
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setAccessibilityId("gx.privilege.panel");
    content.addSubview(contentBg_);

    const Rect panel = contentBg_->frame();
    // The grid is 474 - 20 = 454 units wide. With no spacing, four tiles of 112 take 448, so a row
    // holds four; the height of 217 shows one row of 140 and part of the next, and the rest
    // scrolls.
    collectionView_ =
        makeView<platform::ui::CollectionView>(Rect{L(10), L(5), panel.size.width - L(20), panel.size.height - L(10)});
    platform::ui::FlowLayout layout;
    layout.itemSize = {L(112), L(140)};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    layout.scrollDirection = platform::ui::ScrollDirection::Vertical;
    collectionView_->setLayout(layout);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setBackgroundColor(Color::clear());
    collectionView_->setRunLoop(&kit.loop);
    collectionView_->setAccessibilityId("gx.privilege.tiles");
    // The page owns the grid, so it outlives the grid's callbacks.
    collectionView_->registerCell(std::string(GXPrivilegeChildCell::kKind), [this](const std::string&) {
        return std::make_shared<GXPrivilegeChildCell>(services().kit);
    });
    collectionView_->dataSource.numberOfItems = [this](platform::ui::CollectionView&, int) {
        return static_cast<int>(dataArrM_.size());
    };
    collectionView_->dataSource.cellForItem = [this](platform::ui::CollectionView& grid, platform::ui::IndexPath path) {
        auto tile = std::dynamic_pointer_cast<GXPrivilegeChildCell>(
            grid.dequeueReusableCell(std::string(GXPrivilegeChildCell::kKind)));
        // dataArrM_ may have been replaced since the grid asked for its count, so the row is
        // checked again before it is read. binType is not called, which keeps the tiles in their
        // landscape layout.
        if (tile && path.row >= 0 && static_cast<std::size_t>(path.row) < dataArrM_.size()) {
            tile->binData(dataArrM_[static_cast<std::size_t>(path.row)]);
            tile->setAccessibilityId("gx.privilege.tile." + std::to_string(path.row));
        }
        return std::static_pointer_cast<platform::ui::CollectionViewCell>(tile);
    };
    contentBg_->addSubview(collectionView_);

    moneyBg_ = makeView<platform::ui::ImageView>(design(321, 114, 159, 20));
    moneyBg_->setImage(kit.images, "GXFUNSDK.bundle/gifts/time_titlebg_right");
    moneyBg_->setUserInteractionEnabled(true);
    moneyBg_->setHidden(true);
    moneyBg_->setAccessibilityId("gx.privilege.moneyBg");
    content.addSubview(moneyBg_);

    moneyLabel_ = makeView<platform::ui::Label>(design(0, 0, 149, 20));
    moneyLabel_->setFont("FZCuYuan-M03S", L(12));
    moneyLabel_->setTextColor(Color::rgb(0xF2, 0x42, 0x42));
    moneyLabel_->setAlignment(platform::ui::TextAlignment::Right);
    moneyLabel_->setHidden(true);
    moneyLabel_->setAccessibilityId("gx.privilege.money");
    moneyBg_->addSubview(moneyLabel_);

    // The page owns its buttons, so it outlives their actions.
    getBtn_ = makeView<platform::ui::Button>(design(404, 74, 76, 26));
    getBtn_->setFont("YouSheBiaoTiHei", L(14));
    getBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { getBtnClick(); });
    getBtn_->setHidden(true);
    getBtn_->setAccessibilityId("gx.privilege.get");
    content.addSubview(getBtn_);

    const double buttonY = getBtn_->frame().minY();
    chargeBtn_ = makeView<platform::ui::Button>(Rect{L(318), buttonY, L(75), L(26)});
    chargeBtn_->setFont("YouSheBiaoTiHei", L(14));
    chargeBtn_->setAttributedTitle(outlinedTitle("充 值", L(14)));
    chargeBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { ChargebtnClick(); });
    chargeBtn_->setHidden(true);
    chargeBtn_->setAccessibilityId("gx.privilege.charge");
    content.addSubview(chargeBtn_);

    // Ends at 405 + 75 = 480, in line with the claim button (404 + 76) and the amount badge (321 +
    // 159). It covers part of the badge's area, which works because a binding reveals only one of
    // them: VIPGiftLogic the badge, sponsorLogic this button.
    buyBtn_ = makeView<platform::ui::Button>(design(405, 108, 75, 26));
    buyBtn_->setFont("YouSheBiaoTiHei", L(14));
    buyBtn_->setBackgroundImage(kit.images, "GXFUNSDK.bundle/gifts/time_btn_normal");
    buyBtn_->setTitleColor(Color::white());
    buyBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { buybtnClick(); });
    buyBtn_->setHidden(true);
    buyBtn_->setAccessibilityId("gx.privilege.buy");
    content.addSubview(buyBtn_);

    // Spans 197 to 397 and so runs across the recharge button at 318 to 393. Only menu 3 shows
    // that button and only menu 4 shows this label; keep them apart if either rule changes.
    countLabel_ = makeView<platform::ui::Label>(Rect{L(197), buttonY, L(200), L(26)});
    countLabel_->setFont("FZZhengHeiS-B-GB", L(10));
    countLabel_->setTextColor(Color::rgb(0xEB, 0x2E, 0x14));
    countLabel_->setAlignment(platform::ui::TextAlignment::Right);
    countLabel_->setHidden(true);
    countLabel_->setAccessibilityId("gx.privilege.countdown");
    content.addSubview(countLabel_);
}

// The page as freshly built, so that nothing of the previous menu or tier carries over.
void GXJHPrivilegeCell::resetControls() {
    nosetLabel().setHidden(true);
    subtitleLabel_->setHidden(false);
    contentBg_->setHidden(false);
    moneyBg_->setHidden(true);
    moneyLabel_->setHidden(true);
    getBtn_->setHidden(true);
    chargeBtn_->setHidden(true);
    buyBtn_->setHidden(true);
    countLabel_->setHidden(true);
    // Emptied so that revealing the label before its first tick does not show the time of an
    // earlier tier.
    countLabel_->setText("");
}

void GXJHPrivilegeCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) {
    // Raised before anything else, so that ticks and posted work of the previous binding are stale
    // from here on.
    ++binding_;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXJHPropsModel>(&found->second);
    // Data that is missing or of another type binds an empty model, which ends in the view without
    // tiers below and not in the previous content.
    propsmodel_ = model ? *model : GXJHPropsModel{};
    // A named local, because `tiers` is a reference and needs something that lives through the
    // whole method when there is no menu_info.
    const std::vector<List> empty;
    const std::vector<List>& tiers = propsmodel_.menu_info ? propsmodel_.menu_info->list : empty;
    // A reload with fewer tiers than the picked row shows the first.
    currentindex_ = subViewIndex >= 0 && static_cast<std::size_t>(subViewIndex) < tiers.size() ? subViewIndex : 0;
    resetControls();

    topTipLabel().setText(propsmodel_.rule_1);
    ruleLabel().setText(propsmodel_.rule_2);
    ruleLabel().setFrame({L(30), L(92), L(280), L(40)});

    const bool taken = propsmodel_.day_gift_get != 0;
    std::weak_ptr<View> weak = weak_from_this();
    const std::uint64_t binding = binding_;
    // Queued before the check for tiers, so the daily gift is updated for an empty menu as well.
    // The counter check drops it if the page is bound again before the loop's next turn.
    services().kit.loop.post([weak, taken, binding] {
        const auto self = weak.lock();
        auto* page = static_cast<GXJHPrivilegeCell*>(self.get());
        if (page && page->binding_ == binding) page->setDayGiftTaken(taken);
    });

    if (tiers.empty()) {
        placeTitle(propsmodel_.title);
        nosetLabel().setHidden(false);
        contentBg_->setHidden(true);
        subtitleLabel_->setHidden(true);
        dataArrM_.clear();
        collectionView_->reloadData();
        return;
    }
    const List& tier = tiers[static_cast<std::size_t>(currentindex_)];
    const std::int64_t menuClass = privilegeMenuClass(menuId);

    // Has to match the wording privilegeThresholdText builds: this plain copy is what gets
    // measured, and a difference would make the label too wide or cut its text.
    const std::string threshold = "(累计充值" + tier.total_money + "元领取)";
    subtitleLabel_->setAttributedText(privilegeThresholdText(tier.total_money, L(10)));
    const double thresholdWidth = measureLine(*subtitleLabel_, threshold).width;
    // The title and the threshold after it keep left of the buttons on their line: the recharge
    // button's where it shows, else the claim button's.
    const bool recharge = menuClass == 3 && openRechargeText(propertyList_) == "1";
    // In design units: the title starts at 30 and stops 5 before the button, so menu 4 has 404 - 5
    // - 30 = 369, while menu 3 with recharge has 318 - 5 - 30 = 283, less 5 and the threshold's
    // width. Menu 4 gives nothing to the threshold because sponsorLogic hides it. A threshold
    // wider than the room would make this negative, hence the limit to 0 below.
    const double room = (recharge ? L(318) : L(404)) - L(5) - L(30) - (menuClass == 4 ? 0 : L(5) + thresholdWidth);
    const auto titleSize = placeTitle(menuClass == 4 ? propsmodel_.title : tier.title, std::max(0.0, room));

    // Measured in the label's own scaled font, so already in points: scaling it again cut the text
    // wherever a design unit is under a point.
    subtitleLabel_->setFrame({titleSize.width + L(35), titleLabel().frame().maxY() - L(18), thresholdWidth, L(15)});

    // menu_info needs no check here: the tier list was not empty, and it can only come from there.
    const std::string& total = propsmodel_.menu_info->total_money;
    moneyLabel_->setAttributedText(amountText(menuClass == 3 ? "已经充值：" : "累计充值：", total, "元", L(12)));

    dataArrM_ = tier.items;
    collectionView_->reloadData();

    // Any other menu class gets its title and tiles but no buttons, as resetControls has hidden
    // them.
    if (menuClass == 3 || menuClass == 5) VIPGiftLogic(tier);
    else if (menuClass == 4) sponsorLogic(tier);
}

void GXJHPrivilegeCell::setButton(platform::ui::Button& button, bool enabled, bool outlined, std::string_view title) {
    setPrivilegeButton(button, services().kit.images, enabled, outlined, title, L(14));
}

void GXJHPrivilegeCell::VIPGiftLogic(const List& tier) {
    const bool recharge = privilegeMenuClass(boundMenu()) == 3 && openRechargeText(propertyList_) == "1";
    chargeBtn_->setHidden(!recharge);
    moneyBg_->setHidden(false);
    moneyLabel_->setHidden(false);
    chargeBtn_->setBackgroundImage(services().kit.images, "GXFUNSDK.bundle/gifts/time_btn_normal");
    chargeBtn_->setTitleColor(Color::white());
    switch (privilegeClaimState(tier)) {
    case PrivilegeClaim::Claimed:
        setButton(*getBtn_, false, false, "已领取");
        // Overrides the visibility set at the top of the method: a claimed tier offers no
        // recharge, even where the property list allows it.
        chargeBtn_->setHidden(true);
        break;
    case PrivilegeClaim::Claimable: setButton(*getBtn_, true, true, "一键领取"); break;
    // The same wording as the claimable state; only the disabled picture, the plain title and the
    // ignored taps tell them apart.
    case PrivilegeClaim::Locked: setButton(*getBtn_, false, false, "一键领取"); break;
    }
}

// Countdowns are started for all waiting tiers, not just the shown one, before the buttons are set
// for the shown tier's state.
void GXJHPrivilegeCell::sponsorLogic(const List& tier) {
    subtitleLabel_->setHidden(true);
    const std::string& menuId = boundMenu();
    const auto& tiers = propsmodel_.menu_info->list;
    std::weak_ptr<View> weak = weak_from_this();
    const std::uint64_t binding = binding_;
    // Called with a tier's index, this returns that tier's progress handler. The handlers hold the
    // page weakly, so a countdown that outlives the page does nothing.
    const auto tick = [weak, binding](std::size_t i) -> Countdown::Progress {
        return [weak, binding, i](double remaining) {
            const auto self = weak.lock();
            auto* page = static_cast<GXJHPrivilegeCell*>(self.get());
            if (!page || page->binding_ != binding) return;
            const List* selected = page->selectedTier();
            if (!selected) return;
            if (selected->is_buy == 1 && selected->is_open == 1) {
                page->countLabel_->setHidden(true);
                return;
            }
            // Only the shown tier's own countdown writes the label. If tiers 0 and 2 are counting
            // and row 2 is shown, the ticks of tier 0 stop here.
            if (remaining > 0 && static_cast<std::size_t>(page->currentindex_) == i) {
                page->countLabel_->setHidden(false);
                page->countLabel_->setText(privilegeCountdownText(remaining));
            }
        };
    };
    const std::string started = startSponsorCountdowns(
        services().countdown, menuId, tiers, tick, [weak, menuId](const std::string&) {
            const auto self = weak.lock();
            if (self) static_cast<GXJHPrivilegeCell&>(*self).sendEvent(GXSubviewEventRefresh, {{"menu_id", menuId}});
        });
    // When no countdown starts, the member keeps the key from an earlier binding.
    if (!started.empty()) timeKey_ = started;

    switch (sponsorState(tier)) {
    case SponsorState::Claimed:
        setButton(*getBtn_, false, false, "已领取");
        chargeBtn_->setHidden(true);
        break;
    case SponsorState::FreeClaim:
        // Another tier's countdown keeps running: it refreshes the page when it ends.
        setButton(*getBtn_, true, true, "免费领取");
        break;
    case SponsorState::BoughtClaim: setButton(*getBtn_, true, true, "立即领取"); break;
    case SponsorState::ForSale:
        // The claim button stays visible but disabled beside the buy button, whose price is the
        // tier's total_money.
        setButton(*getBtn_, false, false, "免费领取");
        buyBtn_->setHidden(false);
        buyBtn_->setUserInteractionEnabled(true);
        buyBtn_->setAttributedTitle(outlinedTitle("¥" + tier.total_money + "购买", L(14)));
        countLabel_->setHidden(clampServerSeconds(tier.refresh_time) < 1);
        break;
    }
}

// The pointer leads into propsmodel_ and is good only until the next binding. Null means there is
// no list or it is empty, and the button handlers then do nothing.
const List* GXJHPrivilegeCell::selectedTier() const {
    if (!propsmodel_.menu_info) return nullptr;
    const auto& tiers = propsmodel_.menu_info->list;
    const auto index = static_cast<std::size_t>(currentindex_);
    return index < tiers.size() ? &tiers[index] : nullptr;
}

void GXJHPrivilegeCell::getBtnClick() {
    const List* tier = selectedTier();
    if (!tier) return;
    // Copied for the block, which may run after the page has been bound to another menu; the
    // refresh then still names the menu that was claimed.
    const std::string menuId = boundMenu();
    std::weak_ptr<View> weak = weak_from_this();
    // The returned bool is not used: for a menu without a claim path the tap simply sends nothing.
    claimPrivilegeTier(services(), viewModel(), menuId, *tier, userInfo(), [weak, menuId] {
        if (const auto self = weak.lock()) static_cast<GXJHPrivilegeCell&>(*self).sendEvent(GXSubviewEventRefresh, menuId);
    });
}

void GXJHPrivilegeCell::buybtnClick() {
    const List* tier = selectedTier();
    if (!tier) return;
    // The nested braces make an object with a single member, whose key is the menu id and whose
    // value is the tier's record.
    sendEvent(GXSubviewEventPrivilegeBuy, {{boundMenu(), tierRecordJson(*tier)}});
}

void GXJHPrivilegeCell::ChargebtnClick() { sendEvent(GXSubviewEventRecharge, "charge"); }

void GXJHPrivilegeCell::dayGiftImageClick() { claimDayGift(boundMenu()); }

void GXJHPrivilegeCell::describe(nlohmann::json& out) const {
    GXRightViewCell::describe(out);
    out["currentindex"] = currentindex_;
    out["timeKey"] = timeKey_;
}

// One class serves all three menus; the menu id given at each binding picks the layout and claim
// path. The path is captured by value, so every maker keeps its own copy after this call returns.
void addPrivilegePages(GiftPageTable& pages, std::filesystem::path propertyList) {
    for (int menu : {3, 4, 5})
        pages.add(menu, GXJHPrivilegeCell::kKind, [propertyList](const GXPageServices& services) {
            return std::make_shared<GXJHPrivilegeCell>(services, propertyList);
        });
}

}  // namespace gx
