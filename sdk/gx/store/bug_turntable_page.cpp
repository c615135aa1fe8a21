// The bug turntable page in both orientations.
#include "sdk/gx/store/bug_turntable_page.h"

#include "sdk/gx/store/wheel_tip.h"

#include "platform/ui/gesture_recognizer.h"

#include <algorithm>
#include <utility>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

// Walks the records in reply order and adds copies of amount 1 until one place is left under the
// cap. With cap 3 and amounts 2, 5 and 4, the result is two entries of the first prize and one of
// the second with amount 5. The log then reports 4 more of the last prize and 4 of later prizes.
std::vector<Items> expandBugPrizes(std::span<const Items> items, std::size_t cap,
                                   const std::function<void(std::string_view)>& log) {
    std::vector<Items> entries;
    // The cut below compares size + 1 with the cap, which a cap of 0 could never meet, so the list
    // would grow without limit.
    if (cap == 0) return entries;
    for (std::size_t r = 0; r < items.size(); ++r) {
        const Items& record = items[r];
        // A record with a zero or negative amount does not enter this loop and so takes no place
        // in the list.
        for (std::int64_t unit = 0; unit < record.amount; ++unit) {
            Items entry = record;
            entry.amount = 1;
            if (entries.size() + 1 == cap) {
                // The last place keeps the rest of its record; later records are not listed.
                entry.amount = record.amount - unit;
                entries.push_back(entry);
                std::int64_t unlisted = 0;
                // Amounts below 1 count as 0, so a negative record cannot lower the total of the
                // units left out.
                for (std::size_t later = r + 1; later < items.size(); ++later)
                    unlisted += std::max<std::int64_t>(0, items[later].amount);
                // A list that fills the cap exactly is not reported: amounts 2 and 1 with cap 3
                // end with an entry of amount 1 and nothing unlisted.
                if ((entry.amount > 1 || unlisted > 0) && log)
                    log("bug draw list cut at " + std::to_string(cap) + " entries; " + std::to_string(entry.amount - 1) +
                        " more of the last prize and " + std::to_string(unlisted) + " of later prizes not listed");
                return entries;
            }
            entries.push_back(entry);
        }
    }
    return entries;
}

// Builds the row's two controls once, without rule data. The text and button state come from
// setRule, and the claim needs the role given through setUserInfo.
GXBugDescView::GXBugDescView(const GXViewKit& kit, const MallClient& client) : kit_(kit), handleModel_(client) {
    const bool landscape = kit_.landscape();
    // The columns differ by orientation but meet without overlap: landscape text spans 8 to 130
    // with the button at 130, portrait text spans 8 to 150 with the button at 150.
    const auto S = [&](double x) { return landscape ? kit_.L(x) : kit_.P(x); };
    desc_ = makeView<platform::ui::Label>({S(8), 0, S(landscape ? 122 : 142), S(25)});
    desc_->setFont("FZLanTingKanHei-R-GBK", S(9));
    desc_->setTextColor(Color::rgb(164, 70, 56));
    desc_->setAlignment(platform::ui::TextAlignment::Left);
    desc_->setAccessibilityId("gx.bug.rule.desc");
    addSubview(desc_);
    getBtn_ = makeView<platform::ui::Button>({S(landscape ? 130 : 150), S(3), S(45), S(18)});
    getBtn_->setFont("FZZhengHeiS-B-GB", S(9));
    getBtn_->setTitle("领取");
    getBtn_->setTitleColor(Color::rgb(143, 62, 13));
    getBtn_->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/mall/btn_buggift_normal");
    // The row owns the button, so it outlives the action.
    for (const auto event : {platform::ui::ControlEvent::TouchUpInside, platform::ui::ControlEvent::TouchUpOutside})
        getBtn_->addTarget(event, [this](auto&) { getBtnClick(); });
    addSubview(getBtn_);
}

// Keeps a copy of the rule, because getBtnClick later sends its ID, and derives text and button
// from it. With online_times "30" and get_nums 2 the text reads "在线30分钟：抽奖2次"; without
// online_times it reads "立即获得：抽奖2次".
void GXBugDescView::setRule(const BTRules& rule) {
    rule_ = rule;
    desc_->setText(rule.online_times ? "在线" + *rule.online_times + "分钟：抽奖" + std::to_string(rule.get_nums) + "次"
                                     : "立即获得：抽奖" + std::to_string(rule.get_nums) + "次");
    // There are three looks: open and not taken is enabled, open and taken is grey with "已领取", and
    // not open is grey with "领取". A rule that is not open keeps "领取" even when is_get is 1.
    const bool open = rule.is_open == 1;
    const bool taken = open && rule.is_get == 1;
    getBtn_->setEnabled(open && !taken);
    getBtn_->setTitle(taken ? "已领取" : "领取");
    getBtn_->setTitleColor(open && !taken ? Color::rgb(143, 62, 13) : Color::rgb(89, 89, 89));
    getBtn_->setBackgroundImage(kit_.images, open && !taken ? "GXFUNSDK.bundle/mall/btn_buggift_normal"
                                                            : "GXFUNSDK.bundle/mall/btn_buggift_disable");
}

// Sends the claim and, on success, raises a refresh event instead of editing the row itself. The
// page forwards that event, and the new state arrives with the next binding.
void GXBugDescView::getBtnClick() {
    // The request can outlast the row, since rebuildRules removes the rows at each binding with
    // prizes. The callback therefore holds a weak reference and does nothing once the row is gone.
    std::weak_ptr<View> weak = weak_from_this();
    handleModel_.getpropBugsnum(
        rule_.ID, userInfo_,
        [weak](const nlohmann::json&) {
            // The locked pointer also keeps the row alive while its handler runs, even if the
            // refresh leads to the rows being rebuilt.
            const auto self = weak.lock();
            if (!self) return;
            auto& row = static_cast<GXBugDescView&>(*self);
            if (row.eventHandler_) row.eventHandler_(GXSubviewEventRefresh, kBugMenu);
        },
        [](const std::string&) {});
}

// The wheel is created in the initializer list because drawIt calls buildRing on it. In portrait
// the base has to draw first, as this drawIt places its views into the base's content view and
// bottom panel.
template <class Base>
GXBugTurnTable<Base>::GXBugTurnTable(const GXPageServices& services, std::string kind)
    : Base(services, std::move(kind)),
      animator_(services.kit.loop, services.kit.windows),
      wheel_(std::make_unique<TurntableWheel>(services.kit, bugWheel())) {
    // The portrait base builds its views on request; the landscape one already has.
    if constexpr (kPortrait) Base::drawIt();
    drawIt();
}

// The choice is made at compile time, so P is looked up in the portrait base and L in the
// landscape one; neither base needs to offer both.
template <class Base>
double GXBugTurnTable<Base>::D(double x) const {
    if constexpr (kPortrait) return this->P(x);
    else return this->L(x);
}

// Hides a difference between the bases: the portrait one exposes the role as a data member, the
// landscape one through a function.
template <class Base>
const SuperRoleModel& GXBugTurnTable<Base>::role() const {
    if constexpr (kPortrait) return this->userInfo;
    else return this->userInfo();
}

// Builds the whole view tree once, in the constructor; binding later changes only texts, images,
// visibility and the rule rows. Several frames are computed from views placed earlier, so the
// order of ring, badge, panel and draw button matters.
template <class Base>
void GXBugTurnTable<Base>::drawIt() {
    const auto& kit = this->services().kit;
    const auto design = [this](double x, double y, double w, double h) { return Rect{D(x), D(y), D(w), D(h)}; };
    auto& content = this->contentView();

    Rect ringFrame = design(30, 5, 260, 269);
    if constexpr (!kPortrait) {
        this->cellContentImage().setImage(kit.images, "GXFUNSDK.bundle/mall/bg_conbug_turnable");
        ringFrame = design(12, 76, 260, 269);
    }
    turnableBg_ = makeView<platform::ui::ImageView>(ringFrame);
    turnableBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/turnable_bug");
    turnableBg_->setUserInteractionEnabled(true);
    turnableBg_->setAccessibilityId("gx.bug.ring");
    content.addSubview(turnableBg_);
    wheel_->buildRing(*turnableBg_);
    const Rect ring = turnableBg_->frame();

    // The hub is centred across the ring: it starts at 92 and is 77 wide, so its middle is at
    // 130.5 of the ring's 260.
    centerMasking_ = makeView<GXWheelHubView>(design(92, 92, 77, 77));
    centerMasking_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_turmable_cmasking");
    centerMasking_->setUserInteractionEnabled(true);
    turnableBg_->addSubview(centerMasking_);
    centerPropsBg_ = makeView<platform::ui::ImageView>({0, 0, D(77), D(77)});
    centerPropsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_bugwelfareitem");
    centerPropsBg_->setUserInteractionEnabled(true);
    centerMasking_->addSubview(centerPropsBg_);
    // This is added after the hub's background so that the prize is drawn on top of it. At 23 with
    // size 30 its middle is 38, close to the middle of the 77 hub.
    centerImg_ = makeView<platform::ui::ImageView>(design(23, 23, 30, 30));
    centerImg_->setUserInteractionEnabled(true);
    centerImg_->setAccessibilityId("gx.bug.center");
    centerImg_->addGestureRecognizer(
        std::make_shared<platform::ui::TapGestureRecognizer>([this](auto&) { tapCenterImg(); }));
    centerMasking_->addSubview(centerImg_);

    // The badge: landscape a wide plate with the count spelled out, portrait the key art with the
    // bare count beside the key.
    if constexpr (kPortrait) {
        // In design units the plate starts at 375 - 39 - 80 = 256 and ends at 336, which leaves 39
        // to the right edge. The label skips the first 26 for the key, leaving 54 for the number.
        welfareNumsBg_ = makeView<platform::ui::ImageView>({D(375) - D(39) - D(80), 5, D(80), D(27)});
        welfareNumsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_welfare_key");
        const Rect plate = welfareNumsBg_->bounds();
        welfareNums_ = makeView<platform::ui::Label>({D(26), 0, plate.size.width - D(26), plate.size.height});
    } else {
        const Rect area = this->cellContentImage().frame();
        // The badge begins where the ring ends, at 12 + 260 = 272 design units. The 10 below the
        // area's top is a plain offset that does not scale with the design.
        welfareNumsBg_ = makeView<platform::ui::ImageView>({ring.maxX(), area.minY() + 10, D(145), D(27)});
        welfareNumsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_welfare_nums");
        welfareNums_ = makeView<platform::ui::Label>(design(0, 0, 145, 27));
    }
    welfareNumsBg_->setAccessibilityId("gx.bug.numsBg");
    content.addSubview(welfareNumsBg_);
    welfareNums_->setFont("FZLanTingKanHei-R-GBK", D(12));
    welfareNums_->setTextColor(Color::rgb(164, 70, 56));
    welfareNums_->setAlignment(platform::ui::TextAlignment::Center);
    welfareNums_->setAccessibilityId("gx.bug.nums");
    welfareNumsBg_->addSubview(welfareNums_);

    if constexpr (kPortrait) {
        buggiftBg_ = makeView<platform::ui::ImageView>(design(40, 268, 208, 115));
        buggiftBg_->setImage(kit.images, "GXFUNSDK.bundle/portrait/frame_welfaregift");
    } else {
        // Stacked 8 units under the badge and aligned with the ring's right edge, so moving either
        // of them moves this panel and the draw button below too.
        buggiftBg_ = makeView<platform::ui::ImageView>(
            {ring.maxX(), welfareNumsBg_->frame().maxY() + D(8), D(180), D(152)});
        buggiftBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_buggift");
    }
    buggiftBg_->setUserInteractionEnabled(true);
    buggiftBg_->setAccessibilityId("gx.bug.panel");
    content.addSubview(buggiftBg_);
    const Rect panel = buggiftBg_->bounds();

    if constexpr (kPortrait) {
        lotteryBtn_ = makeView<platform::ui::Button>(design(255, 340, 74, 40));
    } else {
        const Rect area = this->cellContentImage().frame();
        // The button's height equals the distance taken from the area's bottom, so it sits flush
        // with that edge.
        lotteryBtn_ =
            makeView<platform::ui::Button>({buggiftBg_->frame().minX() + 52, area.maxY() - D(40), D(74), D(40)});
    }
    for (const unsigned state : {platform::ui::kControlNormal, platform::ui::kControlHighlighted})
        lotteryBtn_->setBackgroundImage(kit.images, "GXFUNSDK.bundle/mall/btn_lottery_click", state);
    lotteryBtn_->setAccessibilityId("gx.bug.draw");
    // The cell owns its button, so it outlives the action. In portrait the finger may lift outside.
    lotteryBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { lotteryBtnClick(); });
    if constexpr (kPortrait)
        lotteryBtn_->addTarget(platform::ui::ControlEvent::TouchUpOutside, [this](auto&) { lotteryBtnClick(); });
    content.addSubview(lotteryBtn_);

    bugGiftTitle_ = makeView<platform::ui::Label>({D(6), D(2), panel.size.width - D(8), D(18)});
    bugGiftTitle_->setFont("FZLanTingKanHei-R-GBK", D(12));
    bugGiftTitle_->setTextColor(Color::rgb(236, 107, 68));
    bugGiftTitle_->setAccessibilityId("gx.bug.title");
    buggiftBg_->addSubview(bugGiftTitle_);
    // Landscape, the list leaves the panel's foot of 65 to the notice and the mail bar.
    const double rulesRoom = panel.size.height - D(65) - D(18);
    // In design units the landscape list gets 152 - 65 - 18 = 69 and the portrait one 115 - 20 =
    // 95. Both start at 18, under the title.
    const double rulesHeight = kPortrait ? panel.size.height - D(20) : rulesRoom;
    scrollView_ = makeView<platform::ui::ScrollView>({0, D(18), panel.size.width, rulesHeight});
    scrollView_->setRunLoop(&kit.loop);
    // A starting value; rebuildRules replaces it with a height that follows the number of rows.
    scrollView_->setContentSize(panel.size);
    scrollView_->setAccessibilityId("gx.bug.rules");
    buggiftBg_->addSubview(scrollView_);

    // The notice and the mail bar: landscape in the panel under the rows, portrait on the bottom panel.
    platform::ui::View* notes = buggiftBg_.get();
    // The landscape parts stack without overlap: the notice runs from 97 to 119, the mail text
    // from 120 to 130 and the bar from 130 to 141, in a panel 152 high.
    Rect tipsFrame{D(8), D(18) + rulesRoom + D(10), panel.size.width - D(16), D(22)};
    Rect mailFrame{D(8), panel.size.height - D(22), panel.size.width - D(23), D(11)};
    // Parent and frames change together, because the portrait coordinates are relative to the
    // bottom panel and not to the gift panel.
    if constexpr (kPortrait) {
        notes = &this->bottomBg();
        tipsFrame = design(32, 30, 270, 20);
        mailFrame = design(60, 58, 155, 12);
    }
    // Adds the label to whatever notes points at when it is called, so the parent must be settled
    // before the first call.
    const auto tipLabel = [&](const Rect& frame, const char* text, const char* id) {
        auto label = makeView<platform::ui::Label>(frame);
        label->setFont("FZLanTingKanHei-R-GBK", D(9));
        label->setTextColor(Color::rgb(164, 70, 56));
        label->setText(text);
        label->setAccessibilityId(id);
        notes->addSubview(label);
        return label;
    };
    bugGiftTips_ = tipLabel(tipsFrame,
                            kPortrait ? "每隔15秒系统将为您自动领取一次奖励 请注意查收邮件"
                                      : "每隔15秒系统将为您自动领取一次奖励\n请注意查收邮件",
                            "gx.bug.tips");
    // Zero lifts the line limit, which the landscape text needs for its line break.
    bugGiftTips_->setNumberOfLines(0);
    bugGiftTips_->setAlignment(platform::ui::TextAlignment::Left);
    // Replaces the font and colour that tipLabel has just set; the mail text, made by the same
    // helper, keeps the defaults.
    if constexpr (kPortrait) {
        bugGiftTips_->setFont("FZZhengHeiS-B-GB", D(10));
        bugGiftTips_->setTextColor(Color::rgb(184, 93, 53));
    }
    mailBg_ = makeView<platform::ui::ImageView>(mailFrame);
    mailBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/progress_bug");
    // Keeps the fill inside the bar's bounds while its width is animated.
    mailBg_->setClipsToBounds(true);
    mailBg_->setHidden(true);
    mailBg_->setAccessibilityId("gx.bug.mail");
    notes->addSubview(mailBg_);
    // Starts with no width; animationMail widens it to the full bar and sets it back to zero after
    // each run.
    progressBg_ = makeView<platform::ui::ImageView>({0, 0, 0, mailBg_->bounds().size.height});
    progressBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/progress_bug_send");
    progressBg_->setAccessibilityId("gx.bug.mail.fill");
    mailBg_->addSubview(progressBg_);
    const Rect mail = mailBg_->frame();
    mailTips_ = tipLabel(kPortrait ? Rect{mail.minX(), mail.minY() - D(10), mail.size.width, D(10)}
                                   : Rect{0, mail.minY() - D(10), panel.size.width, D(10)},
                         "邮件发送中...", "gx.bug.mail.tips");
    mailTips_->setAlignment(platform::ui::TextAlignment::Center);
    mailTips_->setHidden(true);

    // Created in both orientations so that the accessor has an object to return, although only
    // landscape adds it to the content view.
    topTipRuleLabel_ = makeView<platform::ui::Label>(design(15, 60, 150, 10));
    topTipRuleLabel_->setNumberOfLines(0);
    topTipRuleLabel_->setFont("FZLanTingHeiS-H-GB", D(8));
    topTipRuleLabel_->setTextColor(Color::rgb(218, 214, 211));
    topTipRuleLabel_->setAccessibilityId("gx.bug.rule2");
    if constexpr (kPortrait) {
        // The portrait page shows no rule text: the store window's title area has it.
        this->bottomTips().setHidden(true);
    } else {
        // The base's label moves to 50 with height 10, so the first rule line ends where the
        // second one starts, at 60.
        this->topTipLabel().setFrame(design(15, 50, 150, 10));
        content.addSubview(topTipRuleLabel_);
    }
}

// Takes this menu's model out of the table and spreads it over the page. Without prizes it shows
// the empty notice and stops, leaving the hidden parts with their former content; with prizes it
// refreshes badge, title, wheel, centre prize and rule rows.
template <class Base>
void GXBugTurnTable<Base>::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    // The bug page never offers the daily gift: always the received look.
    this->setDayGiftTaken(true);
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    // An absent entry and an entry holding another model type both give null here, and the page
    // then falls back to an empty model instead of keeping the old one.
    const auto* model = found == data.end() ? nullptr : std::get_if<GXBugTurnTableModel>(&found->second);
    model_ = model ? *model : GXBugTurnTableModel{};
    if constexpr (!kPortrait) {
        this->topTipLabel().setText(model_.rule_1);
        topTipRuleLabel_->setText(model_.rule_2);
    }

    // Either level may be missing in the model, so both are tested before the list is copied; a
    // missing one counts as an empty list.
    const BTList list = model_.menu_info && model_.menu_info->list ? *model_.menu_info->list : BTList{};
    const bool any = !list.items.empty();
    this->nosetLabel().setHidden(any);
    // Hiding these four is enough: the hub, the centre prize, the rule rows and the other views
    // inside them disappear with their parents.
    for (platform::ui::View* part : std::initializer_list<platform::ui::View*>{
             turnableBg_.get(), welfareNumsBg_.get(), lotteryBtn_.get(), buggiftBg_.get()})
        part->setHidden(!any);
    if (!any) return;
    const std::string count = std::to_string(list.bugs_nums);
    welfareNums_->setText(kPortrait ? count : "剩余抽奖次数: " + count);
    bugGiftTitle_->setText(list.title);
    wheel_->bindItems(list.items);
    rare_ = list.rare_items;
    const auto& kit = this->services().kit;
    // The centre image is loaded only when there is a rare prize and an image loader, as both are
    // optional.
    if (rare_ && kit.remoteImages) kit.remoteImages->setImageWithURL(*centerImg_, rare_->icon, "");
    rebuildRules(list.rules);
}

// Drops the old rows and creates new ones, so no claim state survives in a row. Rows are
// recognised by kind, which leaves other subviews of the scroll view in place.
template <class Base>
void GXBugTurnTable<Base>::rebuildRules(const std::vector<BTRules>& rules) {
    // A copy of the list, because removing a view changes the scroll view's own list during the
    // loop.
    const auto old = scrollView_->subviews();
    for (const auto& view : old)
        if (view->kind() == GXBugDescView::kKind) view->removeFromSuperview();
    const double width = buggiftBg_->bounds().size.width;
    // The model layer caps the rule list, so the rows are bounded.
    for (std::size_t k = 0; k < rules.size(); ++k) {
        auto row = makeView<GXBugDescView>({0, D(25.0 * static_cast<double>(k)), width, D(25)}, this->services().kit,
                                           this->services().client);
        // The role has to be in the row before it can be tapped, since the claim sends it along
        // with the rule's ID.
        row->setUserInfo(role());
        row->setRule(rules[k]);
        row->setAccessibilityId("gx.bug.rule." + std::to_string(k));
        row->getBtn().setAccessibilityId("gx.bug.rule." + std::to_string(k) + ".get");
        // The page owns the rows through the scroll view, so a strong reference in the handler
        // would form a cycle and keep both alive.
        std::weak_ptr<platform::ui::View> weak = this->weak_from_this();
        row->setEventHandlerBlock([weak](int type, const nlohmann::json& data) {
            if (const auto self = weak.lock()) static_cast<GXBugTurnTable&>(*self).sendEvent(type, data);
        });
        scrollView_->addSubview(row);
    }
    // Ten units of space follow the last row. Three rows need 85 and fit the portrait list of 95
    // but not the landscape one of 69; four rows need 110 and exceed both.
    scrollView_->setContentSize({width, D(10) + D(25) * static_cast<double>(rules.size())});
}

// Switches both places a draw can start from, the page's button and the sureBtn of the latest
// pop-up, if there is one. It changes touch handling and leaves the enabled state alone.
template <class Base>
void GXBugTurnTable<Base>::setDrawLive(bool live) {
    lotteryBtn_->setUserInteractionEnabled(live);
    if (popView_) popView_->sureBtn().setUserInteractionEnabled(live);
}

// Empties the previous result before a new draw. A draw started from the pop-up skips this step,
// so there the old list stays until a reply with prizes replaces it.
template <class Base>
void GXBugTurnTable<Base>::lotteryBtnClick() {
    tempGiftArray_.clear();
    loadlotteryActionData();
}

// Runs one draw: lock the buttons, ask the server, expand the reply, spin, and let stopSpin show
// the result. The replies that lead to no spin unlock the buttons at once; after a spin the page's
// button stays locked until the pop-up is closed.
template <class Base>
void GXBugTurnTable<Base>::loadlotteryActionData() {
    // Must come before the request, or a second tap could start another draw while the first is
    // waiting for its reply.
    setDrawLive(false);
    std::weak_ptr<platform::ui::View> weak = this->weak_from_this();
    // Locks the page anew in each callback, so a request in flight does not keep the page alive.
    const auto page = [weak] { return std::static_pointer_cast<GXBugTurnTable>(weak.lock()); };
    this->handleModel().getpropBugWelfare(
        kMenu, role(),
        [page, client = &this->services().client](const std::vector<Items>& items) {
            const auto self = page();
            if (!self) return;
            // The cap bounds the list: an amount of 1,000,000 becomes 500 entries, the last with
            // amount 999,501. The client pointer is used only after the page was found alive.
            auto entries = expandBugPrizes(items, kMaxBugEntries, [client](std::string_view line) { client->log(line); });
            // Nothing to show: no spin, no pop-up, and the draw is possible again.
            if (entries.empty()) {
                self->setDrawLive(true);
                return;
            }
            // Filled before the spin starts, because stopSpin reads this list when the wheel
            // stops.
            self->tempGiftArray_ = std::move(entries);
            self->wheel_->lotteryActionWithStopTime(kStopBug, [raw = self.get()] { raw->stopSpin(); }, self);
        },
        [page, show = this->services().client.shower()](const std::string& message) {
            // The message function was captured when the request was made, so the message can be
            // shown even if the page is gone by now.
            if (const auto self = page()) self->setDrawLive(true);
            if (show) show(message);
        },
        [page, show = this->services().client.shower()](const std::string& message) {
            // Taken without a prize, as on the other wheels: the reload, the message, the button back.
            if (const auto self = page()) {
                self->setDrawLive(true);
                self->sendEvent(GXSubviewEventRefresh, kMenu);
            }
            if (show && !message.empty()) show(message);
        });
}

// Ends the spin: asks for a reload so the draws left are current, then shows the prizes in a new
// pop-up. The page's draw button is not released here; the close block does that.
template <class Base>
void GXBugTurnTable<Base>::stopSpin() {
    // This is still the pop-up of the previous draw, whose button setDrawLive locked; it is
    // released before the page lets go of that pop-up.
    if (popView_) popView_->sureBtn().setUserInteractionEnabled(true);
    this->sendEvent(GXSubviewEventRefresh, kMenu);
    popView_ = std::make_shared<GXTurnTableGiftView>(this->services().kit);
    popView_->binData(tempGiftArray_, GXTurnTableGiftView::kBugType);
    std::weak_ptr<platform::ui::View> weak = this->weak_from_this();
    // The page owns the pop-up and the pop-up owns its blocks, so they hold the page weakly to
    // avoid a cycle. Both are set before show, so they are in place when the pop-up appears.
    popView_->setCloseBlock([weak] {
        const auto self = weak.lock();
        if (!self) return;
        auto& page = static_cast<GXBugTurnTable&>(*self);
        page.lotteryBtn_->setUserInteractionEnabled(true);
        page.mailBg_->setHidden(false);
        page.mailTips_->setHidden(false);
        // Three runs of half a second keep the mail bar visible for about 1.5 seconds.
        page.animationMail(kMailRuns);
    });
    popView_->setMoreBlock([weak] {
        if (const auto self = weak.lock()) static_cast<GXBugTurnTable&>(*self).loadlotteryActionData();
    });
    popView_->show();
}

// Plays the fill once and lets its completion start the next run with a lower count. Started with
// 3 it continues with 2 and 1, then hides the bar and its text. A count of 0 or less still plays
// once, because the count is checked after the run.
template <class Base>
void GXBugTurnTable<Base>::animationMail(int runs) {
    std::weak_ptr<platform::ui::View> weak = this->weak_from_this();
    animator_.animate(
        0.5, [this] { progressBg_->setFrame({0, 0, mailBg_->bounds().size.width, mailBg_->bounds().size.height}); },
        [weak, runs](bool) {
            const auto self = weak.lock();
            if (!self) return;
            auto& page = static_cast<GXBugTurnTable&>(*self);
            // Back to zero width before the next run; otherwise that run would start with a full
            // bar and show no movement.
            page.progressBg_->setFrame({0, 0, 0, page.mailBg_->bounds().size.height});
            if (runs - 1 >= 1) {
                page.animationMail(runs - 1);
                return;
            }
            page.mailBg_->setHidden(true);
            page.mailTips_->setHidden(true);
        });
}

// Opens the tip for the rare prize, and does nothing when the binding brought none.
template <class Base>
void GXBugTurnTable<Base>::tapCenterImg() {
    // Four levels up leads from the image through hub, ring and content view to the view around
    // them. Adding or removing a layer in drawIt means changing this number.
    platform::ui::View* cell = nthSuperview(*centerImg_, 4);
    if (!rare_ || !cell) return;
    // The tip receives its own copy of the prize, so a later binding that replaces rare_ does not
    // change a tip already open.
    showWheelTip(this->services().kit, *cell, *centerImg_, std::make_shared<const Items>(*rare_), 0,
                 [this](Rect at, platform::ui::Size tip) { return tipOriginAbove(at, tip, D(367), D(55)); });
}

// The member templates are defined in this source file, so other sources link against these two
// instantiations. Another base class would need a line here and a matching extern line in the
// header.
template class GXBugTurnTable<GXPropsRightBaseCell>;
template class GXBugTurnTable<GXPorContentMallCell>;

}  // namespace gx
