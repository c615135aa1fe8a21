// The sponsor VIP page, its tiles and the entry binding that the portrait rows share.
#include "sdk/gx/store/sponsor_vip_page.h"

#include "sdk/gx/store/props_store_pages.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

// Builds and binds the view of one sponsor entry, used by landscape tiles and portrait rows alike,
// and runs the landscape page around it. The parts are built once on a host view; setModel() then
// fills the texts, starts or cancels the countdown, stacks the rewards and picks the buttons. Taps
// leave through blocks set by the page, which claims the rewards or sends an event. Countdown
// callbacks share a small state with the parts and hold it weakly. The landscape page keeps a
// fixed row of tiles and hides those without an entry.
GXSponsorEntryParts::GXSponsorEntryParts(const GXPageServices& services, bool portrait, platform::ui::View& host,
                                         const std::string& idPrefix)
    : services_(services), portrait_(portrait) {
    using platform::ui::TextAlignment;
    auto& images = services_.kit.images;
    const auto design = [this](double x, double y, double w, double h) { return Rect{S(x), S(y), S(w), S(h)}; };
    const Color brown = Color::rgb(183, 97, 12);

    // The portrait size is fixed, whatever the host's size; the landscape size is read from the
    // host once, here, and does not follow later changes.
    const Rect bg = portrait_ ? design(0, 0, 296, 120) : Rect{0, 0, host.frame().size.width, host.frame().size.height};
    descBg_ = makeView<platform::ui::ImageView>(bg);
    descBg_->setImage(images, portrait_ ? "GXFUNSDK.bundle/portrait/img_sponsorBg" : "GXFUNSDK.bundle/mall/img_sponsorBg");
    descBg_->setUserInteractionEnabled(true);
    host.addSubview(descBg_);

    propsName_ = propsLabel("FZLanTingHeiS-H-GB", S(10), brown, TextAlignment::Center, 0);
    propsName_->setAccessibilityId(idPrefix + ".name");
    propsImg_ = makeView<platform::ui::ImageView>(Rect{});
    ruleContent_ = propsLabel("FZLanTingHeiS-H-GB", S(9), brown, TextAlignment::Center, 0);
    ruleContent_->setAccessibilityId(idPrefix + ".tag");
    if (portrait_) {
        propsNameBg_ = makeView<platform::ui::ImageView>(design(2, 8, 100, 19));
        propsNameBg_->setImage(images, "GXFUNSDK.bundle/portrait/bg_propsname");
        descBg_->addSubview(propsNameBg_);
        propsName_->setFrame(design(0, 0, 100, 19));
        propsNameBg_->addSubview(propsName_);
        propsImgBg_ = makeView<platform::ui::ImageView>(design(12, 32, 77, 74));
        propsImgBg_->setImage(images, "GXFUNSDK.bundle/portrait/bg_propsImg");
        descBg_->addSubview(propsImgBg_);
        propsImg_->setFrame(design(20, 20, 39, 39));
        propsImgBg_->addSubview(propsImg_);
        ruleContent_->setFrame(design(0, 3, 78, 10));
        propsImgBg_->addSubview(ruleContent_);
    } else {
        propsName_->setFrame({S(5), S(12), bg.size.width - S(10), S(18)});
        descBg_->addSubview(propsName_);
        propsImg_->setFrame(design(36, 50, 32, 32));
        descBg_->addSubview(propsImg_);
        ruleContent_->setFrame(design(25, 36, 60, 12));
        descBg_->addSubview(ruleContent_);
    }

    // A landscape host S(226) high leaves 226 - 146 = 80 units for the rewards, from 96 to 176,
    // which ends above the buttons at 226 - 40 = 186.
    const Rect inner = portrait_ ? design(95, 32, 105, 78) : Rect{S(5), S(96), bg.size.width - S(10), bg.size.height - S(146)};
    scrollView_ = makeView<platform::ui::ScrollView>(inner);
    scrollView_->setRunLoop(&services_.kit.loop);
    scrollView_->setContentSize(inner.size);
    scrollView_->setAccessibilityId(idPrefix + ".rewards");
    descBg_->addSubview(scrollView_);
    const double sw = inner.size.width;
    getnowTitle_ = propsLabel("FZLanTingHeiS-H-GB", S(8), brown, TextAlignment::Left, 1);
    getnowTitle_->setFrame({S(2), S(5), sw - S(4), S(10)});
    getnowDesc_ = propsLabel("FZLanTingKanHei-R-GBK", S(8), Color::rgb(164, 100, 36), TextAlignment::Left, 0);
    getnowDesc_->setFrame({S(5), S(15), sw - S(10), S(10)});
    getdayTitle_ = propsLabel("FZLanTingHeiS-H-GB", S(8), brown, TextAlignment::Left, 1);
    getdayTitle_->setFrame({S(2), getnowDesc_->frame().maxY(), sw - S(4), S(10)});
    getdayDesc_ = propsLabel("FZLanTingKanHei-R-GBK", S(8), Color::rgb(164, 100, 36), TextAlignment::Left, 0);
    getdayDesc_->setFrame({S(5), getdayTitle_->frame().maxY(), sw - S(10), S(10)});
    for (const auto& label : {getnowTitle_, getnowDesc_, getdayTitle_, getdayDesc_}) scrollView_->addSubview(label);
    getnowDesc_->setAccessibilityId(idPrefix + ".now");
    getdayDesc_->setAccessibilityId(idPrefix + ".daily");

    const double buttonFont = portrait_ ? S(10) : S(7);
    countLabel_ = propsLabel("FZZhengHeiS-B-GB", buttonFont, Color::rgb(235, 46, 20), TextAlignment::Right, 1);
    countLabel_->setAccessibilityId(idPrefix + ".countdown");
    countLabel_->setHidden(true);
    // The countdown callbacks reach the label through this state, so they need no pointer to the
    // parts, which may be gone when a tick arrives.
    state_->countLabel = countLabel_;
    stateBtn_ = makeView<platform::ui::Button>(Rect{});
    stateBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/mall/btn_lottery_normal");
    stateBtn_->setFont("FZZhengHeiS-B-GB", buttonFont);
    stateBtn_->setTitleColor(Color::rgb(143, 62, 13));
    stateBtn_->setAccessibilityId(idPrefix + ".state");
    stateBtn_->setHidden(true);
    // The parts belong to the host, which owns the button, so they outlive its actions.
    for (const auto event : {platform::ui::ControlEvent::TouchUpInside, platform::ui::ControlEvent::TouchUpOutside})
        stateBtn_->addTarget(event, [this](auto&) { stateBtnClick(); });
    disableBtn_ = makeView<platform::ui::Button>(Rect{});
    disableBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/mall/btn_re_disable");
    disableBtn_->setFont("FZZhengHeiS-B-GB", buttonFont);
    disableBtn_->setTitleColor(Color::rgb(89, 89, 89));
    disableBtn_->setTitle("已领取");
    disableBtn_->setAccessibilityId(idPrefix + ".passive");
    disableBtn_->setHidden(true);
    // Added after the reward area so that they lie over it, with the countdown label on top.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::ui::View>>{disableBtn_, stateBtn_, countLabel_})
        descBg_->addSubview(view);
}

// The order matters: the countdown key is settled before a countdown starts, the rewards are laid
// out from top to bottom because the daily block hangs from the one above it, and the buttons come
// last.
void GXSponsorEntryParts::setModel(const RPList& entry) {
    model_ = entry;
    if (services_.kit.remoteImages) services_.kit.remoteImages->setImageWithURL(*propsImg_, entry.prop_img, "");
    propsName_->setText(entry.title);
    ruleContent_->setText(entry.rule_content);

    // Portrait rows use the landscape page's menu id too, so an entry has the same key in both
    // layouts.
    const std::string key = propsCountdownKey(GXSponsorVIPPropsCell::kMenu, entry);
    // A tile given another entry drops the time it showed for the earlier one.
    if (key != state_->timeKey) countLabel_->setText("");
    // Stored before startCountdown(), which takes its key from here; ticks under any other key are
    // ignored from now on.
    state_->timeKey = key;
    if (waitsForFreeActivation(entry)) {
        startCountdown(entry);
    } else {
        countLabel_->setHidden(true);
        // This stops a timer under the new entry's own key, for example after the entry was
        // bought. A timer of the tile's earlier entry is not stopped here; its ticks fail the key
        // check.
        services_.countdown.cancelTimer(key);
    }

    // A reused tile starts from the built layout, so the lists of its earlier entry leave no trace.
    const double sw = scrollView_->frame().size.width;
    scrollView_->setContentSize(scrollView_->frame().size);
    // Without immediate rewards the hidden text still gets a frame one line high, because the
    // daily heading is placed at its bottom edge, here 15 + 10 = 25 units.
    if (!showRewards(*getnowTitle_, *getnowDesc_, "立即领取", entry.free_items, S(5), S(15)))
        getnowDesc_->setFrame({S(5), S(15), sw - S(10), S(10)});
    getdayTitle_->setFrame({S(2), getnowDesc_->frame().maxY(), sw - S(4), S(10)});
    if (showRewards(*getdayTitle_, *getdayDesc_, "每日领取", entry.items, S(5), getdayTitle_->frame().maxY())) {
        const double width = portrait_ ? S(105) : sw;
        // The content ends where the daily text ends. With the heading's bottom at 35 units and a
        // text 40 units high that is 75, which still fits the portrait area of 78; a longer text
        // makes it scroll.
        scrollView_->setContentSize({width, getdayDesc_->frame().size.height + getdayTitle_->frame().maxY()});
    }
    showActions(entry);
}

// Fills one heading with its text and tells whether there was anything to show. For an empty list
// it hides both labels and leaves their frames alone, so the caller has to place whatever depends
// on them.
bool GXSponsorEntryParts::showRewards(platform::ui::Label& title, platform::ui::Label& desc, const char* heading,
                                      const std::vector<Items>& items, double x, double y) {
    title.setHidden(items.empty());
    desc.setHidden(items.empty());
    if (items.empty()) return false;
    title.setText(heading);
    const std::string text = propsRewardLines(items);
    desc.setText(text);
    const double sw = scrollView_->frame().size.width;
    const double height = services_.kit.measure(desc, text, sw - 30).height + 1;
    desc.setFrame({x, y, sw - S(10), height});
    return true;
}

platform::ui::AttributedString GXSponsorEntryParts::stateTitle(const std::string& text) const {
    platform::ui::TextAttributes style;
    style.fontName = "FZZhengHeiS-B-GB";
    style.fontSize = portrait_ ? S(10) : S(7);
    style.color = Color::rgb(143, 62, 13);
    style.shadow = platform::ui::TextShadow{{0, 1}, 0, Color::rgb(252, 232, 109)};
    return platform::ui::AttributedString(text, style);
}

void GXSponsorEntryParts::showActions(const RPList& entry) {
    // Everything is hidden first and each case shows only what it needs, so a reused tile keeps no
    // button of its earlier entry.
    countLabel_->setHidden(true);
    stateBtn_->setHidden(true);
    disableBtn_->setHidden(true);
    const double w = descBg_->frame().size.width;
    const double h = descBg_->frame().size.height;
    // In portrait, with 296 by 120 units, the single button starts at x = 216 and spans y = 47 to
    // 73, centred in height. In landscape it is centred in width.
    const Rect single = portrait_ ? Rect{w - S(80), h * 0.5 - S(13), S(68), S(26)}
                                  : Rect{w * 0.5 - S(22), h - S(40), S(44), S(16)};
    switch (propsEntryAction(entry)) {
    case PropsEntryAction::Claimed:
        disableBtn_->setHidden(false);
        disableBtn_->setFrame(single);
        disableBtn_->setTitle("已领取");
        break;
    case PropsEntryAction::Claim:
        stateBtn_->setHidden(false);
        stateBtn_->setFrame(single);
        stateBtn_->setAttributedTitle(stateTitle("一键领取"));
        break;
    case PropsEntryAction::Activate: {
        stateBtn_->setHidden(false);
        disableBtn_->setHidden(false);
        stateBtn_->setAttributedTitle(stateTitle(entry.money + "元激活"));
        disableBtn_->setTitle("免费激活");
        if (portrait_) {
            // In a row 120 units high the column reads from top to bottom: countdown at 25 to 37,
            // passive button at 40 to 66, paying button at 75 to 101.
            stateBtn_->setFrame({w - S(80), h - S(45), S(68), S(26)});
            disableBtn_->setFrame({w - S(80), h - S(80), S(68), S(26)});
            countLabel_->setFrame({w - S(80), S(25), S(68), S(12)});
        } else {
            stateBtn_->setFrame({S(6), h - S(40), S(44), S(16)});
            disableBtn_->setFrame({stateBtn_->frame().maxX() + S(5), h - S(40), S(44), S(16)});
            const Rect passive = disableBtn_->frame();
            // With the passive button at x = 55 to 99, the label spans -5 to 95 just above it. Its
            // text is right-aligned, so it ends near that button's right edge and has room to grow
            // to the left.
            countLabel_->setFrame({passive.minX() - S(60), passive.minY() - S(12), S(100), S(12)});
        }
        // Both buttons show for every entry not yet owned, but the countdown only while at least
        // one second of waiting is left.
        countLabel_->setHidden(!waitsForFreeActivation(entry));
        break;
    }
    }
}

// Starts the entry's countdown under the key that setModel() has just stored. The callbacks copy
// the key and ID and hold the state weakly, so they do nothing once the parts are destroyed.
void GXSponsorEntryParts::startCountdown(const RPList& entry) {
    const std::string key = state_->timeKey;
    std::weak_ptr<State> weak = state_;
    services_.countdown.time(
        static_cast<double>(freeActivationSeconds(entry)),
        [weak, key](double remaining) {
            const auto state = weak.lock();
            // The tile may have been given another entry since the countdown began; a differing
            // key keeps the old time off the new entry.
            if (!state || state->timeKey != key) return;
            if (const auto label = state->countLabel.lock()) label->setText(freeActivationText(remaining));
        },
        [weak, id = entry.ID](const std::string&) {
            // The end of a countdown is not compared with the current key: it asks for a refresh
            // even if the tile shows another entry by then.
            const auto state = weak.lock();
            if (state && state->handler) state->handler(GXSubviewEventRefresh, id);
        },
        key);
}

void GXSponsorEntryParts::stateBtnClick() {
    // The same two flags as in propsEntryAction() decide: an owned entry goes to the claim block,
    // any other to the buying block. A block that was not set is skipped.
    const bool owned = model_.is_open == 1 || model_.is_buy == 1;
    const EntryBlock& block = owned ? eventpropsBlock_ : eventbuypropsBlock_;
    if (block) block(model_);
}

GXSponsorItemsView::GXSponsorItemsView(const GXPageServices& services, const std::string& idPrefix) {
    // The frame must be set before the parts are built, since the landscape parts take their size
    // from the host.
    setFrame({0, 0, services.kit.L(108), services.kit.L(226)});
    parts_ = std::make_unique<GXSponsorEntryParts>(services, false, *this, idPrefix);
}

void GXSponsorItemsView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["entry"] = parts_->model().ID;
    out["timeKey"] = parts_->timeKey();
}

GXSponsorVIPPropsCell::GXSponsorVIPPropsCell(const GXPageServices& services)
    : GXPropsRightBaseCell(services, std::string(kKind)) {
    drawIt();
}

void GXSponsorVIPPropsCell::drawIt() {
    cellContentImage().setHidden(true);
    scrollView_ = makeView<platform::ui::ScrollView>(Rect{L(15), L(88), L(445), L(226)});
    scrollView_->setRunLoop(&services().kit.loop);
    scrollView_->setContentSize({445, 226});
    scrollView_->setAccessibilityId("gx.sponsor.tiles");
    contentView().addSubview(scrollView_);
    // The rule text stands right below the tiles, not over their lower edge.
    ruleContent_ = makeView<platform::ui::Label>(Rect{L(20), scrollView_->frame().maxY(), L(445), L(26)});
    ruleContent_->setFont("FZZhengHeiS-B-GB", L(8));
    ruleContent_->setTextColor(Color::rgb(231, 146, 92));
    ruleContent_->setAlignment(platform::ui::TextAlignment::Left);
    ruleContent_->setNumberOfLines(0);
    ruleContent_->setAccessibilityId("gx.sponsor.rule");
    contentView().addSubview(ruleContent_);
    // The tile area and the rule were added after the no-data label and would otherwise lie over
    // it.
    contentView().bringSubviewToFront(nosetLabel());

    welfarecellArray_.clear();
    for (std::size_t i = 0; i < kTiles; ++i) {
        auto tile = std::make_shared<GXSponsorItemsView>(services(), "gx.sponsor.tile." + std::to_string(i));
        // Tiles stand side by side without gaps: tile 0 starts at 0, tile 1 at 108 and tile 2 at
        // 216.
        tile->setFrame({L(108.0 * static_cast<double>(i)), 0, L(108), L(226)});
        tile->setAccessibilityId("gx.sponsor.tile." + std::to_string(i));
        // The page owns the tiles and so outlives their blocks.
        auto& parts = tile->parts();
        parts.setEventpropsBlock([this](const RPList& entry) { claim(entry); });
        parts.setEventbuypropsBlock(
            [this](const RPList& entry) { sendEvent(GXSubviewEventActivate, propsEntryJson(entry)); });
        parts.setEventHandlerBlock(
            [this](int, const nlohmann::json&) { sendEvent(GXSubviewEventRefresh, model_.menu_id); });
        // Tiles stay hidden until a binding has an entry for them.
        tile->setHidden(true);
        scrollView_->addSubview(tile);
        welfarecellArray_.push_back(std::move(tile));
    }
}

void GXSponsorVIPPropsCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXResourcesPropsModel>(&found->second);
    // Missing data or another model type gives an empty model, which clears the texts and brings
    // up the no-data label.
    model_ = model ? *model : GXResourcesPropsModel{};
    queueDayGiftLook(model_.day_gift_get != 0);
    topTipLabel().setText(model_.rule_1);
    ruleContent_->setText(model_.rule_2);

    const std::vector<RPList> none;
    // This refers to the model's own list without copying it, or to the empty list above, which
    // therefore has to live until the end of the method.
    const std::vector<RPList>& list = model_.menu_info ? model_.menu_info->list : none;
    nosetLabel().setHidden(!list.empty());
    scrollView_->setHidden(list.empty());
    for (std::size_t i = 0; i < welfarecellArray_.size(); ++i) {
        // Entries beyond the number of tiles are not shown. A tile beyond the list is hidden but
        // not rebound, so it still holds its earlier entry.
        welfarecellArray_[i]->setHidden(i >= list.size());
        if (i < list.size()) welfarecellArray_[i]->setModel(list[i]);
    }
}

void GXSponsorVIPPropsCell::claim(const RPList& entry) {
    // Unlike the tiles' blocks, the reply is not tied to the page's life, so it holds the page
    // weakly and is dropped when the page is gone.
    std::weak_ptr<View> weak = weak_from_this();
    claimPropsEntry(viewModel(), services(), userInfo(), model_.menu_id, entry, "/getprop/supportpower", [weak](const std::string& menuId) {
        if (const auto self = weak.lock()) static_cast<GXSponsorVIPPropsCell&>(*self).sendEvent(GXSubviewEventRefresh, menuId);
    });
}

void GXSponsorVIPPropsCell::dayGiftImageClick() { claimDayGift(model_.menu_id); }

}  // namespace gx
