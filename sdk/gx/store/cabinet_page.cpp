// The landscape resource cabinet page and its slots.
#include "sdk/gx/store/cabinet_page.h"

#include "sdk/gx/store/props_store_pages.h"

#include <algorithm>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;
using platform::ui::TextAlignment;

namespace {

// Builds the landscape page that offers up to four resource entries in a grid of slots beside a
// detail panel, and holds the steps the portrait page shares with it. Data goes from the menu
// table through binDataWithEvent into the slots; binding runs the tap handler for the selected
// slot, so a refresh and a tap fill the panel by one path. The state button later acts on the
// entry copied by that handler and on the title it wears at that moment. Slot selection and the
// countdown key kept in a slot decide which timer may write to the single countdown label.
platform::ui::TextStyle boldSystem(double size, Color color) {
    platform::ui::TextStyle style;
    style.fontSize = size;
    style.bold = true;
    style.color = color;
    style.alignment = TextAlignment::Center;
    return style;
}

// The portrait slot's white texts with a coloured shadow one point down.
platform::ui::AttributedString slotText(const std::string& text, double size, Color shadow) {
    platform::ui::TextAttributes style;
    style.fontName = "FZZhengHeiS-B-GB";
    style.fontSize = size;
    style.color = Color::rgb(255, 255, 255);
    style.shadow = platform::ui::TextShadow{{0, 1}, 0, shadow};
    return platform::ui::AttributedString(text, style);
}

}  // namespace

GXResourceBtn::GXResourceBtn(const GXPageServices& services, const std::string& idPrefix, bool portrait)
    : kit_(services.kit), portrait_(portrait) {
    // Places are given in design units and scaled by kit_.P or kit_.L according to the
    // orientation. The lambda relies on kit_ and portrait_, which the initialiser list sets before
    // the body runs.
    const auto design = [this](double x, double y, double w, double h) {
        const auto S = [this](double v) { return portrait_ ? kit_.P(v) : kit_.L(v); };
        return Rect{S(x), S(y), S(w), S(h)};
    };
    const std::string art = portrait_ ? "GXFUNSDK.bundle/portrait/" : "GXFUNSDK.bundle/mall/";
    setBackgroundImage(kit_.images, art + "bg_reitem_normal");
    // The selected state has its own art, so setSelected alone moves the highlight between slots.
    setBackgroundImage(kit_.images, art + "bg_reitem_select", platform::ui::kControlSelected);
    icon_ = makeView<platform::ui::ImageView>(portrait_ ? design(25, 15, 40, 40) : design(28, 12, 40, 40));
    addSubview(icon_);
    name_ = makeView<platform::ui::Label>(portrait_ ? design(0, 55, 98, 20) : design(0, 52, 95, 30));
    // Only the landscape labels get a style here; the portrait ones receive font, colour and
    // shadow with each attributed text in setModel.
    if (!portrait_) name_->setStyle(boldSystem(kit_.L(10), Color::rgb(183, 97, 12)));
    name_->setAlignment(TextAlignment::Center);
    name_->setNumberOfLines(0);
    name_->setAccessibilityId(idPrefix + ".name");
    addSubview(name_);
    money_ = makeView<platform::ui::Label>(portrait_ ? design(0, 72, 95, 22) : design(0, 80, 95, 20));
    if (!portrait_) money_->setStyle(boldSystem(kit_.L(12), Color::rgb(255, 253, 248)));
    money_->setAlignment(TextAlignment::Center);
    money_->setAccessibilityId(idPrefix + ".money");
    addSubview(money_);
    // The badge is added last so that it lies over the picture and the texts. In portrait it
    // starts two units above the slot's top edge.
    propGetImg_ = makeView<platform::ui::ImageView>(portrait_ ? design(48, -2, 45, 12) : design(0, 0, 47.5, 47.5));
    propGetImg_->setImage(kit_.images, art + "getforfreetips");
    propGetImg_->setAccessibilityId(idPrefix + ".badge");
    propGetImg_->setHidden(true);
    addSubview(propGetImg_);
}

// Keeps its own copy of the entry, because a later tap reads the entry from the slot and not from
// the bound list. The key is derived again on each bind, which is how a running tick notices that
// the slot has moved on to another entry.
void GXResourceBtn::setModel(const RPList& entry) {
    model_ = entry;
    timeKey_ = propsCountdownKey(GXResourceCabinetCell::kMenu, entry);
    if (kit_.remoteImages) kit_.remoteImages->setImageWithURL(*icon_, entry.prop_img, "");
    // The badge needs both flags: is_open 1 with prop_get 0 shows it, while is_open 1 with
    // prop_get 1, or any other is_open, hides it.
    propGetImg_->setHidden(!(entry.is_open == 1 && entry.prop_get == 0));
    if (portrait_) {
        name_->setAttributedText(slotText(entry.title, kit_.P(11), Color::rgb(183, 97, 12)));
        money_->setAttributedText(slotText(entry.money + "元", kit_.P(12), Color::rgb(126, 30, 24)));
    } else {
        name_->setText(entry.title);
        money_->setText(entry.money + "元");
    }
}

// Adds the bound entry's id and countdown key to what the base button reports, so a dump tells
// which entry a slot holds.
void GXResourceBtn::describe(nlohmann::json& out) const {
    Button::describe(out);
    out["entry"] = model_.ID;
    out["timeKey"] = timeKey_;
}

// The views are built once here and later binds only fill, show or hide them. weak_from_this gives
// nothing inside a constructor, so the actions wired by drawIt capture plain this, and weak
// pointers are taken at bind and click time.
GXResourceCabinetCell::GXResourceCabinetCell(const GXPageServices& services)
    : GXPropsRightBaseCell(services, std::string(kKind)) {
    drawIt();
}

void GXResourceCabinetCell::drawIt() {
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };
    auto& images = services().kit.images;
    auto& content = cellContentImage();
    content.setImage(images, "GXFUNSDK.bundle/mall/bg_content");
    // The slots and the panel are children of this image view, so it has to accept touches for
    // their taps to arrive.
    content.setUserInteractionEnabled(true);

    welfarecellArray_.clear();
    // Row by row: slot 1 is right of slot 0 and slot 2 below it. With slots of 98 by 105 the steps
    // of 108 and 110 leave gaps of 10 and 5.
    const double origins[kSlots][2] = {{18, 7}, {126, 7}, {18, 117}, {126, 117}};
    for (std::size_t i = 0; i < kSlots; ++i) {
        const std::string id = "gx.cabinet.slot." + std::to_string(i);
        auto slot = makeView<GXResourceBtn>(design(origins[i][0], origins[i][1], 98, 105), services(), id);
        slot->setAccessibilityId(id);
        // The first slot starts selected, so the first bind already has a selection to show in the
        // panel.
        slot->setSelected(i == 0);
        slot->setHidden(true);
        // The page owns its slots, so it outlives their actions.
        GXResourceBtn* raw = slot.get();
        slot->addTarget(platform::ui::ControlEvent::TouchUpInside, [this, raw](auto&) { tapResourcePropsView(*raw); });
        content.addSubview(slot);
        welfarecellArray_.push_back(std::move(slot));
    }

    // The frame is already scaled, so only the offsets taken from it go through L.
    const double W = content.frame().size.width;
    const double H = content.frame().size.height;
    ruleContent_ = propsLabel("FZZhengHeiS-B-GB", L(8), Color::rgb(231, 146, 92), TextAlignment::Left, 0);
    ruleContent_->setFrame({L(20), H - L(26), L(206), L(26)});
    ruleContent_->setAccessibilityId("gx.cabinet.rule");
    content.addSubview(ruleContent_);

    // Placed from the right edge: 206 units in with a width of 192 leaves a margin of 14.
    descBg_ = makeView<platform::ui::ImageView>(Rect{W - L(206), L(7), L(192), L(235)});
    descBg_->setImage(images, "GXFUNSDK.bundle/mall/bg_shopprop");
    descBg_->setUserInteractionEnabled(true);
    descBg_->setAccessibilityId("gx.cabinet.panel");
    content.addSubview(descBg_);
    const double w = descBg_->frame().size.width;
    const double h = descBg_->frame().size.height;
    const Color brown = Color::rgb(183, 97, 12);
    propsName_ = makeView<platform::ui::Label>(design(48, 12, 100, 20));
    propsName_->setStyle(boldSystem(L(10), brown));
    propsName_->setNumberOfLines(0);
    propsName_->setAccessibilityId("gx.cabinet.name");
    descBg_->addSubview(propsName_);
    propsImg_ = makeView<platform::ui::ImageView>(design(75, 34, 53, 53));
    descBg_->addSubview(propsImg_);
    // The scroll view takes what the header and the buttons leave. In a panel 235 high it runs
    // from 112 to 175, just above the countdown line, which starts 58 above the bottom.
    scrollView_ = makeView<platform::ui::ScrollView>(Rect{L(23), L(112), w - L(43), h - L(172)});
    scrollView_->setRunLoop(&services().kit.loop);
    scrollView_->setContentSize(scrollView_->frame().size);
    scrollView_->setAccessibilityId("gx.cabinet.rewards");
    descBg_->addSubview(scrollView_);
    const double sw = scrollView_->frame().size.width;
    getnowTitle_ = propsLabel("FZLanTingHeiS-H-GB", L(8), brown, TextAlignment::Left, 1);
    getnowTitle_->setFrame({L(5), L(5), sw - L(8), L(10)});
    getnowDesc_ = propsLabel("FZLanTingKanHei-R-GBK", L(8), Color::rgb(164, 100, 36), TextAlignment::Left, 0);
    // These heights are starting values; showRewards replaces the description frames with measured
    // ones whenever their list has items.
    getnowDesc_->setFrame({L(12), L(15), sw - L(24), L(10)});
    getnowDesc_->setAccessibilityId("gx.cabinet.now");
    getdayTitle_ = propsLabel("FZLanTingHeiS-H-GB", L(8), brown, TextAlignment::Left, 1);
    getdayTitle_->setFrame({L(5), L(25), sw - L(8), L(10)});
    getdayDesc_ = propsLabel("FZLanTingKanHei-R-GBK", L(8), Color::rgb(164, 100, 36), TextAlignment::Left, 0);
    getdayDesc_->setFrame({L(12), L(35), sw - L(24), L(10)});
    getdayDesc_->setAccessibilityId("gx.cabinet.daily");
    for (const auto& label : {getnowTitle_, getnowDesc_, getdayTitle_, getdayDesc_}) scrollView_->addSubview(label);

    // Built without a frame, as are the state button and the countdown, because showCabinetButtons
    // places them by the entry's case. No action is attached to this one: it only reports a state.
    disableBtn_ = makeView<platform::ui::Button>(Rect{});
    disableBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/mall/btn_re_disable");
    disableBtn_->setFont("FZZhengHeiS-B-GB", L(11));
    disableBtn_->setTitleColor(Color::rgb(89, 89, 89));
    disableBtn_->setTitle("已领取");
    disableBtn_->setAccessibilityId("gx.cabinet.passive");
    descBg_->addSubview(disableBtn_);
    stateBtn_ = makeView<platform::ui::Button>(Rect{});
    stateBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/mall/btn_lottery_normal");
    stateBtn_->setFont("FZZhengHeiS-B-GB", L(11));
    stateBtn_->setTitleColor(Color::rgb(143, 62, 13));
    stateBtn_->setAccessibilityId("gx.cabinet.state");
    // A release outside the button counts as a click too, so sliding the finger off does not
    // cancel the press.
    for (const auto event : {platform::ui::ControlEvent::TouchUpInside, platform::ui::ControlEvent::TouchUpOutside})
        stateBtn_->addTarget(event, [this](auto&) { stateBtnClick(); });
    descBg_->addSubview(stateBtn_);
    countLabel_ = propsLabel("FZZhengHeiS-B-GB", L(10), Color::rgb(235, 46, 20), TextAlignment::Right, 1);
    countLabel_->setAccessibilityId("gx.cabinet.countdown");
    descBg_->addSubview(countLabel_);
    // Nothing shows until an entry is selected. The casts give the braced list one common pointer
    // type.
    for (platform::ui::View* view : {static_cast<platform::ui::View*>(stateBtn_.get()),
                                     static_cast<platform::ui::View*>(disableBtn_.get()),
                                     static_cast<platform::ui::View*>(countLabel_.get())})
        view->setHidden(true);
    // Raised after everything else is built, so that the no-data label is not covered by the
    // page's art.
    contentView().bringSubviewToFront(nosetLabel());
}

void GXResourceCabinetCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    // A missing menu id and a table entry of another model type both give null here, and then an
    // empty model, which ends in the no-data state below.
    const auto* model = found == data.end() ? nullptr : std::get_if<GXResourcesPropsModel>(&found->second);
    model_ = model ? *model : GXResourcesPropsModel{};
    queueDayGiftLook(model_.day_gift_get != 0);
    topTipLabel().setText(model_.rule_1);

    // `none` gives the reference something to bind to when menu_info is absent. Otherwise `list`
    // points into model_, so model_ must not be replaced while this method runs.
    const std::vector<RPList> none;
    const std::vector<RPList>& list = model_.menu_info ? model_.menu_info->list : none;
    // Cleared before the early return, so a bind without usable entries leaves no slots listed as
    // waiting.
    timecellArray_.clear();
    // One to four entries are shown. Five do not show the first four; they count as no data.
    const bool shown = !list.empty() && list.size() <= kSlots;
    nosetLabel().setHidden(shown);
    // The buttons and the countdown are children of the panel and vanish with it, whereas the
    // slots lie in the content image and are hidden one by one.
    descBg_->setHidden(!shown);
    if (!shown) {
        for (const auto& slot : welfarecellArray_) slot->setHidden(true);
        return;
    }
    // This already calls tapResourcePropsView for the selected slot, so the panel is filled and a
    // stale countdown text cleared before the timers below start.
    timecellArray_ = bindCabinetSlots(welfarecellArray_, list, services().countdown,
                                      [this](GXResourceBtn& slot) { tapResourcePropsView(slot); });
    // A countdown may end after the page is gone, so its callback holds the page weakly. The
    // static_cast is sound because the pointer was taken from this very object.
    std::weak_ptr<View> weak = weak_from_this();
    for (const auto& slot : timecellArray_)
        startCabinetCountdown(services().countdown, slot, countLabel_, [weak](const std::string& id) {
            if (const auto self = weak.lock())
                static_cast<GXResourceCabinetCell&>(*self).sendEvent(GXSubviewEventRefresh, id);
        });
}

// Runs for a user's tap and for each successful bind. selectCabinetSlot must see the previous
// selectmodel_ to tell whether the entry changed; only afterwards does the assignment overwrite it
// with a copy.
void GXResourceCabinetCell::tapResourcePropsView(GXResourceBtn& slot) {
    selectmodel_ = selectCabinetSlot(welfarecellArray_, slot, selectmodel_, *countLabel_);
    const RPList& entry = selectmodel_;
    ruleContent_->setText(entry.rule_content);
    if (services().kit.remoteImages) services().kit.remoteImages->setImageWithURL(*propsImg_, entry.prop_img, "");
    propsName_->setText(entry.title);
    showRewards(entry);
    showButtons(entry);
}

// Stacks the two reward lists. Taking L(1) as 1, a claim-now text measured 30 high fills 15 to 46,
// the daily heading then takes 46 to 56, and the daily text starts at 56.
void GXResourceCabinetCell::showRewards(const RPList& entry) {
    const double sw = scrollView_->frame().size.width;
    const auto fill = [&](platform::ui::Label& title, platform::ui::Label& desc, const char* heading,
                          const std::vector<Items>& items, double y) {
        // An empty list hides its heading as well and leaves the old text and frame in place, so
        // the code below must not use the frame of a hidden description.
        title.setHidden(items.empty());
        desc.setHidden(items.empty());
        if (items.empty()) return;
        title.setText(heading);
        const std::string text = propsRewardLines(items);
        desc.setText(text);
        desc.setFrame({L(12), y, sw - L(24), services().kit.measure(desc, text, sw - 30).height + 1});
    };
    fill(*getnowTitle_, *getnowDesc_, "立即领取", entry.free_items, L(15));
    // The daily list goes under the measured claim-now list; without one it keeps its built place.
    const double dayTop = entry.free_items.empty() ? L(25) : getnowDesc_->frame().maxY();
    getdayTitle_->setFrame({L(5), dayTop, sw - L(8), L(10)});
    fill(*getdayTitle_, *getdayDesc_, "每日领取", entry.items, getdayTitle_->frame().maxY());
    // Starting from the view's own height keeps the content at least as tall as the view. Hidden
    // labels are skipped because their frames may date from an earlier entry.
    double bottom = scrollView_->frame().size.height;
    for (const platform::ui::Label* label : {getnowDesc_.get(), getdayDesc_.get()})
        if (!label->hidden()) bottom = std::max(bottom, label->frame().maxY());
    scrollView_->setContentSize({sw, bottom});
    // A new entry starts at the top instead of inheriting the previous one's scroll position.
    scrollView_->setContentOffset({0, 0});
}

// Works in the panel's coordinates. With a panel 192 wide, the single button spans 62 to 130, the
// pay button 27 to 95 and the passive one 108 to 176. The countdown spans 48 to 176 directly
// above, so its right-aligned text ends flush with the passive button.
void GXResourceCabinetCell::showButtons(const RPList& entry) {
    const double w = descBg_->frame().size.width;
    const double h = descBg_->frame().size.height;
    const Rect pay{L(27), h - L(46), L(68), L(26)};
    const Rect passive{pay.maxX() + L(13), h - L(46), L(68), L(26)};
    showCabinetButtons(entry, {*stateBtn_, *disableBtn_, *countLabel_},
                       {{w / 2 - L(34), h - L(46), L(68), L(26)}, pay, passive,
                        {passive.minX() - L(60), passive.minY() - L(12), L(128), L(12)}});
}

// The answer to a claim may come after the page is gone, so the event handler holds it weakly and
// drops the event then.
void GXResourceCabinetCell::stateBtnClick() {
    std::weak_ptr<View> weak = weak_from_this();
    cabinetStateClick(*stateBtn_, viewModel(), services(), userInfo(), model_.menu_id, selectmodel_,
                      [weak](int type, const nlohmann::json& data) {
                          if (const auto self = weak.lock())
                              static_cast<GXResourceCabinetCell&>(*self).sendEvent(type, data);
                      });
}

// Uses the menu id of the model bound last, so it has a meaningful id only after a bind that found
// its data.
void GXResourceCabinetCell::dayGiftImageClick() { claimDayGift(model_.menu_id); }

// Hides all three controls first, so that each case only reveals what it needs and nothing remains
// from the entry shown before.
void showCabinetButtons(const RPList& entry, const CabinetControls& controls, const CabinetButtonPlaces& at) {
    controls.count.setHidden(true);
    controls.state.setHidden(true);
    controls.passive.setHidden(true);
    switch (propsEntryAction(entry)) {
    case PropsEntryAction::Claimed:
        controls.passive.setHidden(false);
        controls.passive.setFrame(at.single);
        controls.passive.setTitle("已领取");
        break;
    case PropsEntryAction::Claim:
        controls.state.setHidden(false);
        controls.state.setFrame(at.single);
        // cabinetStateClick compares this exact title to choose claiming, so the two strings have
        // to change together.
        controls.state.setTitle("一键领取");
        break;
    case PropsEntryAction::Activate:
        controls.state.setHidden(false);
        controls.state.setFrame(at.pay);
        // A money of "6" gives "6元激活". It differs from the claim title, which is what sends a
        // press down the activation path.
        controls.state.setTitle(entry.money + "元激活");
        controls.passive.setHidden(false);
        controls.passive.setFrame(at.passive);
        controls.passive.setTitle("免费激活");
        controls.count.setFrame(at.count);
        // The countdown shows only while the entry still waits; otherwise the pair of buttons
        // stands without it.
        controls.count.setHidden(!waitsForFreeActivation(entry));
        break;
    }
}

std::vector<std::shared_ptr<GXResourceBtn>> bindCabinetSlots(const std::vector<std::shared_ptr<GXResourceBtn>>& slots,
                                                             const std::vector<RPList>& list, Countdown& countdown,
                                                             const std::function<void(GXResourceBtn&)>& select) {
    const auto selected = std::find_if(slots.begin(), slots.end(), [](const auto& slot) { return slot->selected(); });
    // Falls back to the first slot when none is selected or the selected one has no entry. With
    // two entries a selection at index 3 moves to 0, while one at index 1 stays.
    if (selected == slots.end() || static_cast<std::size_t>(selected - slots.begin()) >= list.size())
        for (std::size_t i = 0; i < slots.size(); ++i) slots[i]->setSelected(i == 0);
    std::vector<std::shared_ptr<GXResourceBtn>> waiting;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& slot = slots[i];
        slot->setHidden(i >= list.size());
        if (i >= list.size()) continue;
        // The model goes in first: the cancel below uses the key it sets, and `select` reads the
        // entry from the slot.
        slot->setModel(list[i]);
        if (waitsForFreeActivation(list[i])) waiting.push_back(slot);
        else countdown.cancelTimer(slot->timeKey());
        if (slot->selected()) select(*slot);
    }
    return waiting;
}

// The returned reference points into the slot and changes with its next setModel, so both pages
// copy it at once.
const RPList& selectCabinetSlot(const std::vector<std::shared_ptr<GXResourceBtn>>& slots, GXResourceBtn& slot,
                                const RPList& selected, platform::ui::Label& countLabel) {
    // Must be worked out before the loop changes the selection. A refresh that binds the same
    // entry keeps the running text, while a tap on another slot, or a new entry in this one,
    // clears it.
    const bool sameEntry = slot.selected() && slot.timeKey() == propsCountdownKey(GXResourceCabinetCell::kMenu, selected);
    for (const auto& each : slots) each->setSelected(each.get() == &slot);
    // Another entry's time must not stand under this one until its own first tick.
    if (!sameEntry) countLabel.setText("");
    return slot.model();
}

// The tick holds the slot itself but the label only weakly, so it falls silent once the label is
// gone. The id is copied at the start, so the end reports the entry whose time ran out even if the
// slot has been bound again since.
void startCabinetCountdown(Countdown& countdown, const std::shared_ptr<GXResourceBtn>& slot,
                           std::weak_ptr<platform::ui::Label> countLabel, std::function<void(const std::string& id)> ended) {
    // A copy, because the slot's key changes when another entry is bound, and the tick needs the
    // old key to notice that.
    const std::string key = slot->timeKey();
    countdown.time(
        static_cast<double>(freeActivationSeconds(slot->model())),
        [countLabel, slot, key](double remaining) {
            const auto label = countLabel.lock();
            // Only the selected slot writes, and only for the entry it shows now.
            if (!label || !slot->selected() || slot->timeKey() != key) return;
            label->setText(freeActivationText(remaining));
        },
        [ended = std::move(ended), id = slot->model().ID](const std::string&) { ended(id); }, key);
}

void cabinetStateClick(const platform::ui::Button& state, GXJHPropsGiftsViewModel& viewModel,
                       const GXPageServices& services, const SuperRoleModel& role, const std::string& menuId,
                       const RPList& selected, const GXEventHandler& send) {
    // The title is the only sign of the action here, so it must come from showCabinetButtons for
    // the same entry that is passed as `selected`.
    if (state.currentTitle() != "一键领取") {
        // Activation sends no request from here; the entry travels with the event to whoever
        // handles it.
        send(GXSubviewEventActivate, propsEntryJson(selected));
        return;
    }
    // The inner callback takes `send` by value, since the claim may finish after this function has
    // returned.
    claimPropsEntry(viewModel, services, role, menuId, selected, "/getprop/infinite",
                    [send](const std::string& id) { send(GXSubviewEventRefresh, id); });
}

}  // namespace gx
