// The landscape bug turntable page.
#include "sdk/gx/store/bug_turntable_page.h"

#include "sdk/gx/store/wheel_tip.h"

#include "platform/ui/gesture_recognizer.h"

#include <algorithm>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

std::vector<Items> expandBugPrizes(std::span<const Items> items, std::size_t cap,
                                   const std::function<void(std::string_view)>& log) {
    std::vector<Items> entries;
    if (cap == 0) return entries;
    for (std::size_t r = 0; r < items.size(); ++r) {
        const Items& record = items[r];
        for (std::int64_t unit = 0; unit < record.amount; ++unit) {
            Items entry = record;
            entry.amount = 1;
            if (entries.size() + 1 == cap) {
                // The last place keeps the rest of its record; later records are not listed.
                entry.amount = record.amount - unit;
                entries.push_back(entry);
                std::int64_t unlisted = 0;
                for (std::size_t later = r + 1; later < items.size(); ++later)
                    unlisted += std::max<std::int64_t>(0, items[later].amount);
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

GXBugDescView::GXBugDescView(const GXViewKit& kit, const MallClient& client) : kit_(kit), handleModel_(client) {
    const bool landscape = kit_.landscape();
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

void GXBugDescView::setRule(const BTRules& rule) {
    rule_ = rule;
    desc_->setText(rule.online_times ? "在线" + *rule.online_times + "分钟：抽奖" + std::to_string(rule.get_nums) + "次"
                                     : "立即获得：抽奖" + std::to_string(rule.get_nums) + "次");
    const bool open = rule.is_open == 1;
    const bool taken = open && rule.is_get == 1;
    getBtn_->setEnabled(open && !taken);
    getBtn_->setTitle(taken ? "已领取" : "领取");
    getBtn_->setTitleColor(open && !taken ? Color::rgb(143, 62, 13) : Color::rgb(89, 89, 89));
    getBtn_->setBackgroundImage(kit_.images, open && !taken ? "GXFUNSDK.bundle/mall/btn_buggift_normal"
                                                            : "GXFUNSDK.bundle/mall/btn_buggift_disable");
}

void GXBugDescView::getBtnClick() {
    std::weak_ptr<View> weak = weak_from_this();
    handleModel_.getpropBugsnum(
        rule_.ID, userInfo_,
        [weak](const nlohmann::json&) {
            const auto self = weak.lock();
            if (!self) return;
            auto& row = static_cast<GXBugDescView&>(*self);
            if (row.eventHandler_) row.eventHandler_(GXSubviewEventRefresh, GXBugTurnTableCell::kMenu);
        },
        [](const std::string&) {});
}

GXBugTurnTableCell::GXBugTurnTableCell(const GXPageServices& services)
    : GXPropsRightBaseCell(services, std::string(kKind)),
      animator_(services.kit.loop, services.kit.windows),
      wheel_(std::make_unique<TurntableWheel>(services.kit, bugWheel())) {
    drawIt();
}

void GXBugTurnTableCell::drawIt() {
    const auto& kit = services().kit;
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };
    auto& content = contentView();
    cellContentImage().setImage(kit.images, "GXFUNSDK.bundle/mall/bg_conbug_turnable");
    const Rect area = cellContentImage().frame();

    turnableBg_ = makeView<platform::ui::ImageView>(design(12, 76, 260, 269));
    turnableBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/turnable_bug");
    turnableBg_->setUserInteractionEnabled(true);
    turnableBg_->setAccessibilityId("gx.bug.ring");
    content.addSubview(turnableBg_);
    wheel_->buildRing(*turnableBg_);
    const Rect ring = turnableBg_->frame();

    centerMasking_ = makeView<platform::ui::ImageView>(design(92, 92, 77, 77));
    centerMasking_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_turmable_cmasking");
    centerMasking_->setUserInteractionEnabled(true);
    turnableBg_->addSubview(centerMasking_);
    centerPropsBg_ = makeView<platform::ui::ImageView>({0, 0, L(77), L(77)});
    centerPropsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_bugwelfareitem");
    centerPropsBg_->setUserInteractionEnabled(true);
    centerMasking_->addSubview(centerPropsBg_);
    centerImg_ = makeView<platform::ui::ImageView>(design(23, 23, 30, 30));
    centerImg_->setUserInteractionEnabled(true);
    centerImg_->setAccessibilityId("gx.bug.center");
    centerImg_->addGestureRecognizer(
        std::make_shared<platform::ui::TapGestureRecognizer>([this](auto&) { tapCenterImg(); }));
    centerMasking_->addSubview(centerImg_);

    welfareNumsBg_ = makeView<platform::ui::ImageView>({ring.maxX(), area.minY() + 10, L(145), L(27)});
    welfareNumsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_welfare_nums");
    welfareNumsBg_->setAccessibilityId("gx.bug.numsBg");
    content.addSubview(welfareNumsBg_);
    welfareNums_ = makeView<platform::ui::Label>(design(0, 0, 145, 27));
    welfareNums_->setFont("FZLanTingKanHei-R-GBK", L(12));
    welfareNums_->setTextColor(Color::rgb(164, 70, 56));
    welfareNums_->setAlignment(platform::ui::TextAlignment::Center);
    welfareNums_->setAccessibilityId("gx.bug.nums");
    welfareNumsBg_->addSubview(welfareNums_);

    buggiftBg_ = makeView<platform::ui::ImageView>(
        {ring.maxX(), welfareNumsBg_->frame().maxY() + L(8), L(180), L(152)});
    buggiftBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_buggift");
    buggiftBg_->setUserInteractionEnabled(true);
    buggiftBg_->setAccessibilityId("gx.bug.panel");
    content.addSubview(buggiftBg_);
    const Rect panel = buggiftBg_->bounds();

    lotteryBtn_ = makeView<platform::ui::Button>({buggiftBg_->frame().minX() + 52, area.maxY() - L(40), L(74), L(40)});
    for (const unsigned state : {platform::ui::kControlNormal, platform::ui::kControlHighlighted})
        lotteryBtn_->setBackgroundImage(kit.images, "GXFUNSDK.bundle/mall/btn_lottery_click", state);
    lotteryBtn_->setAccessibilityId("gx.bug.draw");
    lotteryBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { lotteryBtnClick(); });
    content.addSubview(lotteryBtn_);

    bugGiftTitle_ = makeView<platform::ui::Label>({L(6), L(2), panel.size.width - L(8), L(18)});
    bugGiftTitle_->setFont("FZLanTingKanHei-R-GBK", L(12));
    bugGiftTitle_->setTextColor(Color::rgb(236, 107, 68));
    bugGiftTitle_->setAccessibilityId("gx.bug.title");
    buggiftBg_->addSubview(bugGiftTitle_);
    scrollView_ = makeView<platform::ui::ScrollView>({0, L(18), panel.size.width, panel.size.height - L(65) - L(18)});
    scrollView_->setRunLoop(&kit.loop);
    scrollView_->setContentSize(panel.size);
    scrollView_->setAccessibilityId("gx.bug.rules");
    buggiftBg_->addSubview(scrollView_);

    const auto tipLabel = [&](const Rect& frame, const char* text, double size, const char* id) {
        auto label = makeView<platform::ui::Label>(frame);
        label->setFont("FZLanTingKanHei-R-GBK", L(size));
        label->setTextColor(Color::rgb(164, 70, 56));
        label->setText(text);
        label->setAccessibilityId(id);
        buggiftBg_->addSubview(label);
        return label;
    };
    bugGiftTips_ = tipLabel({L(8), scrollView_->frame().maxY() + L(10), panel.size.width - L(16), L(22)},
                            "每隔15秒系统将为您自动领取一次奖励\n请注意查收邮件", 9, "gx.bug.tips");
    bugGiftTips_->setNumberOfLines(0);
    mailBg_ = makeView<platform::ui::ImageView>({L(8), panel.size.height - L(22), panel.size.width - L(23), L(11)});
    mailBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/progress_bug");
    mailBg_->setClipsToBounds(true);
    mailBg_->setHidden(true);
    mailBg_->setAccessibilityId("gx.bug.mail");
    buggiftBg_->addSubview(mailBg_);
    progressBg_ = makeView<platform::ui::ImageView>({0, 0, 0, mailBg_->bounds().size.height});
    progressBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/progress_bug_send");
    progressBg_->setAccessibilityId("gx.bug.mail.fill");
    mailBg_->addSubview(progressBg_);
    mailTips_ = tipLabel({0, mailBg_->frame().minY() - L(10), panel.size.width, L(10)}, "邮件发送中...", 9,
                         "gx.bug.mail.tips");
    mailTips_->setAlignment(platform::ui::TextAlignment::Center);
    mailTips_->setHidden(true);

    topTipLabel().setFrame(design(15, 50, 150, 10));
    topTipRuleLabel_ = makeView<platform::ui::Label>(design(15, 60, 150, 10));
    topTipRuleLabel_->setNumberOfLines(0);
    topTipRuleLabel_->setFont("FZLanTingHeiS-H-GB", L(8));
    topTipRuleLabel_->setTextColor(Color::rgb(218, 214, 211));
    topTipRuleLabel_->setAccessibilityId("gx.bug.rule2");
    content.addSubview(topTipRuleLabel_);
}

void GXBugTurnTableCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    // The bug page never offers the daily gift: always the received look.
    setDayGiftTaken(true);
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXBugTurnTableModel>(&found->second);
    model_ = model ? *model : GXBugTurnTableModel{};
    topTipLabel().setText(model_.rule_1);
    topTipRuleLabel_->setText(model_.rule_2);

    const BTList list = model_.menu_info && model_.menu_info->list ? *model_.menu_info->list : BTList{};
    const bool any = !list.items.empty();
    nosetLabel().setHidden(any);
    for (platform::ui::View* part : std::initializer_list<platform::ui::View*>{
             turnableBg_.get(), welfareNumsBg_.get(), lotteryBtn_.get(), buggiftBg_.get()})
        part->setHidden(!any);
    if (!any) return;
    welfareNums_->setText("剩余抽奖次数: " + std::to_string(list.bugs_nums));
    bugGiftTitle_->setText(list.title);
    wheel_->bindItems(list.items);
    rare_ = list.rare_items;
    if (rare_ && services().kit.remoteImages) services().kit.remoteImages->setImageWithURL(*centerImg_, rare_->icon, "");
    rebuildRules(list.rules);
}

void GXBugTurnTableCell::rebuildRules(const std::vector<BTRules>& rules) {
    const auto old = scrollView_->subviews();
    for (const auto& view : old)
        if (view->kind() == GXBugDescView::kKind) view->removeFromSuperview();
    const double width = buggiftBg_->bounds().size.width;
    // The model layer caps the rule list, so the rows are bounded.
    for (std::size_t k = 0; k < rules.size(); ++k) {
        auto row = makeView<GXBugDescView>({0, L(25.0 * static_cast<double>(k)), width, L(25)}, services().kit,
                                           services().client);
        row->setUserInfo(userInfo());
        row->setRule(rules[k]);
        row->setAccessibilityId("gx.bug.rule." + std::to_string(k));
        std::weak_ptr<View> weak = weak_from_this();
        row->setEventHandlerBlock([weak](int type, const nlohmann::json& data) {
            if (const auto self = weak.lock()) static_cast<GXBugTurnTableCell&>(*self).sendEvent(type, data);
        });
        scrollView_->addSubview(row);
    }
    scrollView_->setContentSize({width, L(10) + L(25) * static_cast<double>(rules.size())});
}

void GXBugTurnTableCell::setDrawLive(bool live) {
    lotteryBtn_->setUserInteractionEnabled(live);
    if (popView_) popView_->sureBtn().setUserInteractionEnabled(live);
}

void GXBugTurnTableCell::lotteryBtnClick() {
    tempGiftArray_.clear();
    loadlotteryActionData();
}

void GXBugTurnTableCell::loadlotteryActionData() {
    setDrawLive(false);
    std::weak_ptr<View> weak = weak_from_this();
    const auto page = [weak] { return std::static_pointer_cast<GXBugTurnTableCell>(weak.lock()); };
    handleModel().getpropBugWelfare(
        kMenu, userInfo(),
        [page, client = &services().client](const std::vector<Items>& items) {
            const auto self = page();
            if (!self) return;
            auto entries = expandBugPrizes(items, kMaxBugEntries, [client](std::string_view line) { client->log(line); });
            // Nothing to show: no spin, no pop-up, and the draw is possible again.
            if (entries.empty()) {
                self->setDrawLive(true);
                return;
            }
            self->tempGiftArray_ = std::move(entries);
            self->wheel_->lotteryActionWithStopTime(kStopBug, [raw = self.get()] { raw->stopSpin(); }, self);
        },
        [page, show = services().client.shower()](const std::string& message) {
            if (const auto self = page()) self->setDrawLive(true);
            if (show) show(message);
        });
}

void GXBugTurnTableCell::stopSpin() {
    if (popView_) popView_->sureBtn().setUserInteractionEnabled(true);
    sendEvent(GXSubviewEventRefresh, kMenu);
    popView_ = std::make_shared<GXTurnTableGiftView>(services().kit);
    popView_->binData(tempGiftArray_, GXTurnTableGiftView::kBugType);
    std::weak_ptr<View> weak = weak_from_this();
    popView_->setCloseBlock([weak] {
        const auto self = weak.lock();
        if (!self) return;
        auto& page = static_cast<GXBugTurnTableCell&>(*self);
        page.lotteryBtn_->setUserInteractionEnabled(true);
        page.mailBg_->setHidden(false);
        page.mailTips_->setHidden(false);
        page.animationMail(kMailRuns);
    });
    popView_->setMoreBlock([weak] {
        if (const auto self = weak.lock()) static_cast<GXBugTurnTableCell&>(*self).loadlotteryActionData();
    });
    popView_->show();
}

void GXBugTurnTableCell::animationMail(int runs) {
    std::weak_ptr<View> weak = weak_from_this();
    animator_.animate(
        0.5, [this] { progressBg_->setFrame({0, 0, mailBg_->bounds().size.width, mailBg_->bounds().size.height}); },
        [weak, runs](bool) {
            const auto self = weak.lock();
            if (!self) return;
            auto& page = static_cast<GXBugTurnTableCell&>(*self);
            page.progressBg_->setFrame({0, 0, 0, page.mailBg_->bounds().size.height});
            if (runs - 1 >= 1) {
                page.animationMail(runs - 1);
                return;
            }
            page.mailBg_->setHidden(true);
            page.mailTips_->setHidden(true);
        });
}

void GXBugTurnTableCell::tapCenterImg() {
    platform::ui::View* cell = nthSuperview(*centerImg_, 4);
    if (!rare_ || !cell) return;
    showWheelTip(services().kit, *cell, *centerImg_, std::make_shared<const Items>(*rare_), 0,
                 [this](Rect at, platform::ui::Size tip) { return landscapeTipOrigin(services().kit, at, tip); });
}

}  // namespace gx
