// The portrait resource cabinet page.
#include "sdk/gx/store/portrait_cabinet_page.h"

#include "sdk/gx/store/props_store_pages.h"
#include "sdk/gx/store/sponsor_props_button.h"

#include <algorithm>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

// A server list longer than this shows its first tiles only.
constexpr std::size_t kMaxGridTiles = 99;
// The column shows three slots; the fourth scrolls it by this much.
constexpr double kColumnHeight = 324;
// Four slots of 95 end at 380, which is 56 below the column's edge, so this offset brings the
// fourth fully into view.
constexpr double kColumnScroll = 58;

}  // namespace

GXPorResourceCabinetCell::GXPorResourceCabinetCell(const GXPageServices& services)
    : GXPorContentMallCell(services, std::string(kKind)) {
    drawIt();
}

void GXPorResourceCabinetCell::drawIt() {
    // The base's views must exist first: this page's art is laid over them, and the rule text
    // later goes into the base's tip label.
    GXPorContentMallCell::drawIt();
    const auto design = [this](double x, double y, double w, double h) { return Rect{P(x), P(y), P(w), P(h)}; };
    const auto& kit = services().kit;
    auto& content = contentView();

    // The column's art runs on below the slots' room, over the top of the tip panel.
    leftBg_ = makeView<platform::ui::ImageView>(design(36, 5, 95, 374));
    leftBg_->setImage(kit.images, "GXFUNSDK.bundle/portrait/bg_resource");
    leftBg_->setUserInteractionEnabled(true);
    leftBg_->setAccessibilityId("gx.porCabinet.left");
    content.addSubview(leftBg_);
    // Shares the art's origin but is a sibling of it, so the slots scroll while the art stays
    // still. It is three units wider than the art to hold slots of 98.
    leftScrollView_ = makeView<platform::ui::ScrollView>(design(36, 5, 98, kColumnHeight));
    leftScrollView_->setRunLoop(&kit.loop);
    // Room for four slots of 95, whatever number of entries is bound.
    leftScrollView_->setContentSize({P(98), P(380)});
    leftScrollView_->setAccessibilityId("gx.porCabinet.slots");
    content.addSubview(leftScrollView_);

    welfarecellArray_.clear();
    for (std::size_t i = 0; i < kSlots; ++i) {
        const std::string id = "gx.porCabinet.slot." + std::to_string(i);
        auto slot = makeView<GXPorResourceBtn>(design(0, 95.0 * static_cast<double>(i), 98, 95), services(), id);
        slot->setAccessibilityId(id);
        slot->setSelected(i == 0);
        slot->setHidden(true);
        // The page owns its slots, so it outlives their actions.
        GXResourceBtn* raw = slot.get();
        slot->addTarget(platform::ui::ControlEvent::TouchUpInside, [this, raw](auto&) { tapResourcePropsView(*raw); });
        leftScrollView_->addSubview(slot);
        welfarecellArray_.push_back(std::move(slot));
    }

    descBg_ = makeView<platform::ui::ImageView>(design(135, 28, 205, 280));
    descBg_->setImage(kit.images, "GXFUNSDK.bundle/portrait/bg_shopprop");
    descBg_->setUserInteractionEnabled(true);
    descBg_->setAccessibilityId("gx.porCabinet.panel");
    content.addSubview(descBg_);
    // Frames are in the panel's coordinates, because each grid becomes a child of descBg_.
    const auto grid = [&](Rect frame, platform::ui::Size size, const char* id) {
        auto view = makeView<platform::ui::ScrollView>(frame);
        view->setRunLoop(&kit.loop);
        view->setContentSize(size);
        view->setAccessibilityId(id);
        descBg_->addSubview(view);
        return view;
    };
    // This grid is 68 high and shows one row of 65-high tiles; the daily one, at 135, shows two.
    // Both content sizes are replaced by fillGrid.
    getnowScrollView_ = grid(design(32, 30, 160, 68), {P(155), P(68)}, "gx.porCabinet.now");
    getdayScrollView_ = grid(design(32, 125, 160, 135), {P(160), P(135)}, "gx.porCabinet.daily");

    // The buttons and the countdown get their frames in tapResourcePropsView. They go into the
    // content view and not into the panel, so hiding the panel does not hide them.
    disableBtn_ = makeView<platform::ui::Button>(Rect{});
    disableBtn_->setBackgroundImage(kit.images, "GXFUNSDK.bundle/portrait/btn_re_disable");
    disableBtn_->setFont("FZZhengHeiS-B-GB", P(13));
    disableBtn_->setTitleColor(Color::rgb(89, 89, 89));
    disableBtn_->setTitle("已领取");
    disableBtn_->setAccessibilityId("gx.porCabinet.passive");
    stateBtn_ = makeView<platform::ui::Button>(Rect{});
    stateBtn_->setBackgroundImage(kit.images, "GXFUNSDK.bundle/portrait/btn_lottery_normal");
    stateBtn_->setFont("FZZhengHeiS-B-GB", P(13));
    stateBtn_->setTitleColor(Color::rgb(143, 62, 13));
    stateBtn_->setAccessibilityId("gx.porCabinet.state");
    for (const auto event : {platform::ui::ControlEvent::TouchUpInside, platform::ui::ControlEvent::TouchUpOutside})
        stateBtn_->addTarget(event, [this](auto&) { stateBtnClick(); });
    countLabel_ = propsLabel("FZZhengHeiS-B-GB", P(13), Color::rgb(235, 46, 20), platform::ui::TextAlignment::Right, 1);
    countLabel_->setAccessibilityId("gx.porCabinet.countdown");
    // Naming the list's type converts the three pointers to one common view type, so a single loop
    // can hide and add them.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::ui::View>>{disableBtn_, stateBtn_, countLabel_}) {
        view->setHidden(true);
        content.addSubview(view);
    }
    // Done last, otherwise the column, panel and buttons added above would cover the no-data
    // label.
    content.bringSubviewToFront(nosetLabel());
}

// Takes the landscape page's path: copy the model, check the number of entries, bind the slots,
// then start the timers. A missing or differently typed table entry becomes an empty model and so
// the no-data state.
void GXPorResourceCabinetCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != GXResourceCabinetCell::kMenu) return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXResourcesPropsModel>(&found->second);
    model_ = model ? *model : GXResourcesPropsModel{};
    queueDayGiftLook(model_.day_gift_get != 0);

    const std::vector<RPList> none;
    const std::vector<RPList>& list = model_.menu_info ? model_.menu_info->list : none;
    // Emptied ahead of the early return, so no slot stays listed as waiting when nothing is shown.
    timecellArray_.clear();
    const bool shown = !list.empty() && list.size() <= kSlots;
    nosetLabel().setHidden(shown);
    leftBg_->setHidden(!shown);
    descBg_->setHidden(!shown);
    if (!shown) {
        // The slots lie in the scroll view, which stays visible, so they are hidden one by one;
        // the same holds for the controls beside the panel.
        for (const auto& slot : welfarecellArray_) slot->setHidden(true);
        for (platform::ui::View* view : {static_cast<platform::ui::View*>(stateBtn_.get()),
                                         static_cast<platform::ui::View*>(disableBtn_.get()),
                                         static_cast<platform::ui::View*>(countLabel_.get())})
            view->setHidden(true);
        return;
    }
    // The tap handler runs inside this call for the selected slot, so grids, buttons and column
    // position are right before a timer can tick.
    timecellArray_ = bindCabinetSlots(welfarecellArray_, list, services().countdown,
                                      [this](GXResourceBtn& slot) { tapResourcePropsView(slot); });
    // The timers can outlast the page, so they reach it through a weak pointer and skip the
    // refresh once it is gone.
    std::weak_ptr<View> weak = weak_from_this();
    for (const auto& slot : timecellArray_)
        startCabinetCountdown(services().countdown, slot, countLabel_, [weak](const std::string& id) {
            if (const auto self = weak.lock())
                static_cast<GXPorResourceCabinetCell&>(*self).sendEvent(GXSubviewEventRefresh, id);
        });
}

void GXPorResourceCabinetCell::tapResourcePropsView(GXResourceBtn& slot) {
    // The third slot ends at 285, inside the column's 324, and sets the offset to 0; a fourth ends
    // at 380 and scrolls. The tiny tolerance absorbs rounding from the scaling.
    const bool below = slot.frame().maxY() > P(kColumnHeight) + 1e-9;
    leftScrollView_->setContentOffset({0, below ? P(kColumnScroll) : 0}, true);
    // The old selectmodel_ is compared inside the call before the result replaces it, which
    // decides whether the countdown text survives.
    selectmodel_ = selectCabinetSlot(welfarecellArray_, slot, selectmodel_, *countLabel_);
    bottomTips().setText(selectmodel_.rule_content);
    fillGrid(*getnowScrollView_, selectmodel_.free_items);
    fillGrid(*getdayScrollView_, selectmodel_.items);
    // In order: single, pay, passive, count, all in the content view's coordinates. Unlike in
    // landscape the pay button is on the right, 238 to 326, and the passive one on the left, 135
    // to 223, with the countdown above it.
    showCabinetButtons(selectmodel_, {*stateBtn_, *disableBtn_, *countLabel_},
                       {Rect{P(190), P(325), P(88), P(34)}, Rect{P(238), P(325), P(88), P(34)},
                        Rect{P(135), P(325), P(88), P(34)}, Rect{P(130), P(308), P(90), P(18)}});
}

// Rebuilds the tiles from nothing for each selection. An empty list leaves no tiles and a content
// height of one row.
void GXPorResourceCabinetCell::fillGrid(platform::ui::ScrollView& grid, const std::vector<Items>& items) {
    // Tiles are collected first, because removing them while walking grid.subviews() would change
    // the list being walked. The cast picks out tiles only, so other children of the scroll view
    // stay.
    std::vector<std::shared_ptr<platform::ui::View>> old;
    for (const auto& view : grid.subviews())
        if (std::dynamic_pointer_cast<GXPorPropsBtn>(view)) old.push_back(view);
    for (const auto& view : old) view->removeFromSuperview();
    const std::size_t count = std::min(items.size(), kMaxGridTiles);
    for (std::size_t i = 0; i < count; ++i) {
        // Tiles fill row by row: the remainder gives the column and the integer quotient the row,
        // so the item at index kGridColumns opens the second row.
        const auto column = static_cast<double>(i % kGridColumns);
        const auto row = static_cast<double>(i / kGridColumns);
        auto tile = makeView<GXPorPropsBtn>(Rect{P(52) * column, P(65) * row, P(52), P(65)}, services().kit);
        // Tiles only display an item and have no action of their own, so touches are left to the
        // grid.
        tile->setUserInteractionEnabled(false);
        tile->setModel(items[i]);
        grid.addSubview(tile);
    }
    // One row more than the full rows: three items give two rows' height.
    grid.setContentSize({P(160), P(65) * static_cast<double>(count / kGridColumns + 1)});
}

// Works on the copied entry and the button's present title. The handler is weak because a claim
// can be answered after the page has closed.
void GXPorResourceCabinetCell::stateBtnClick() {
    std::weak_ptr<View> weak = weak_from_this();
    cabinetStateClick(*stateBtn_, viewModel(), services(), userInfo, model_.menu_id, selectmodel_,
                      [weak](int type, const nlohmann::json& data) {
                          if (const auto self = weak.lock())
                              static_cast<GXPorResourceCabinetCell&>(*self).sendEvent(type, data);
                      });
}

// The menu id comes from the last bound model, as for the state button's claim.
void GXPorResourceCabinetCell::dayGiftImageClick() { claimDayGift(model_.menu_id); }

}  // namespace gx
