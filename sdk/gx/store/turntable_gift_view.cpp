// The turntable result pop-up.
#include "sdk/gx/store/turntable_gift_view.h"

#include "platform/ui/blur_view.h"

#include <string>

namespace gx {

using platform::ui::Color;
using platform::ui::ControlEvent;
using platform::ui::makeView;
using platform::ui::Rect;

// Shows the prizes of a draw in a pop-up over the key window and reports how the user leaves it.
// binData fills the stored records that the grid's callbacks read, and show puts a cover and then
// the pop-up on the window. The two buttons end in blocks set by the owner: the close button runs
// the close block, the confirm button the more block. Both run from the loop rather than inside
// the tap, and removeAll then takes the views away. The pop-up must be owned by a shared_ptr,
// since show and the button actions take shared or weak references to it.
GXJHTurnTableGiftCell::GXJHTurnTableGiftCell(const GXViewKit& kit) : CollectionViewCell(std::string(kKind)) {
    cellBtn_ = makeView<GXJHPropsButton>({0, 0, kit.L(56), kit.L(65)}, kit);
    // The button only displays the prize here, so it must not take touches inside the cell.
    cellBtn_->setUserInteractionEnabled(false);
    contentView().addSubview(cellBtn_);
}

// The button gets its own copy of the record, so a later binData that refills the array cannot
// change or free what a cell still shows.
void GXJHTurnTableGiftCell::binModel(const Items& item) { cellBtn_->setModel(std::make_shared<const Items>(item)); }

GXTurnTableGiftView::GXTurnTableGiftView(const GXViewKit& kit) : kit_(kit) {
    const auto design = [this](double x, double y, double w, double h) {
        return Rect{kit_.S(x), kit_.S(y), kit_.S(w), kit_.S(h)};
    };
    setAccessibilityId("gx.turnGift");
    backBg_ = makeView<platform::ui::ImageView>(design(0, 0, 360, 286));
    backBg_->setImage(kit_.images, "GXFUNSDK.bundle/portrait/frame_tablegift");
    backBg_->setUserInteractionEnabled(true);
    backBg_->setAccessibilityId("gx.turnGift.background");
    addSubview(backBg_);

    closeBtn_ = makeView<platform::ui::Button>(design(315, 20, 36, 36));
    closeBtn_->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/gifts/time_gift_selectclose");
    closeBtn_->setAccessibilityId("gx.turnGift.close");
    // The pop-up owns its buttons, so it outlives their actions.
    closeBtn_->addTarget(ControlEvent::TouchUpInside, [this](auto&) { dissmiss(); });
    addSubview(closeBtn_);

    collectionView_ = makeView<platform::ui::CollectionView>(design(30, 70, 300, 165));
    platform::ui::FlowLayout layout;
    // In design units, five cells of 56 take 280 of the grid's 300 width, and a sixth would need
    // 336. The 165 height shows two rows of 65 and part of a third; the rest is reached by
    // scrolling.
    layout.itemSize = {kit_.S(56), kit_.S(65)};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    layout.scrollDirection = platform::ui::ScrollDirection::Vertical;
    collectionView_->setLayout(layout);
    collectionView_->setBackgroundColor(Color::clear());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setRunLoop(&kit_.loop);
    collectionView_->setAccessibilityId("gx.turnGift.items");
    collectionView_->registerCell(std::string(GXJHTurnTableGiftCell::kKind), [this](const std::string&) {
        return std::make_shared<GXJHTurnTableGiftCell>(kit_);
    });
    // The count is read from the array at each call, so a change to the array must be followed by
    // reloadData.
    collectionView_->dataSource.numberOfItems = [this](platform::ui::CollectionView&, int) {
        return static_cast<int>(dataArrM_.size());
    };
    collectionView_->dataSource.cellForItem = [this](platform::ui::CollectionView& grid, platform::ui::IndexPath path) {
        auto cell = std::dynamic_pointer_cast<GXJHTurnTableGiftCell>(
            grid.dequeueReusableCell(std::string(GXJHTurnTableGiftCell::kKind)));
        // The sign is tested before the cast, because a negative row would turn into a huge
        // unsigned index. A row outside the array returns the cell without binding it.
        if (cell && path.row >= 0 && static_cast<std::size_t>(path.row) < dataArrM_.size()) {
            cell->binModel(dataArrM_[static_cast<std::size_t>(path.row)]);
            cell->setAccessibilityId("gx.turnGift.item." + std::to_string(path.row));
        }
        return std::static_pointer_cast<platform::ui::CollectionViewCell>(cell);
    };
    addSubview(collectionView_);

    sureBtn_ = makeView<platform::ui::Button>(design(145, 248, 75, 26));
    sureBtn_->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/gifts/pop_litime_btn");
    sureBtn_->setAccessibilityId("gx.turnGift.sure");
    sureBtn_->addTarget(ControlEvent::TouchUpInside, [this](auto&) { sureBtnClick(); });
    addSubview(sureBtn_);
}

// Copies the records, so the caller's span need not outlive the call. The type picks the button
// title and background here and later decides whether sureBtnClick waits.
void GXTurnTableGiftView::binData(std::span<const Items> items, std::int64_t type) {
    type_ = type;
    const bool bug = type == kBugType;
    platform::ui::TextAttributes title;
    title.fontName = "FZZhengHeiS-B-GB";
    title.fontSize = kit_.S(14);
    title.color = Color::rgb(143, 62, 13);
    title.shadow = platform::ui::TextShadow{{}, 0, Color::rgb(252, 232, 109)};
    sureBtn_->setAttributedTitle(platform::ui::AttributedString(bug ? "再抽一次" : "确定", title));
    backBg_->setImage(kit_.images,
                      bug ? "GXFUNSDK.bundle/portrait/frame_tablebuggift" : "GXFUNSDK.bundle/portrait/frame_tablegift");
    // The array is replaced before the reload, because the grid's callbacks read it.
    dataArrM_.assign(items.begin(), items.end());
    collectionView_->reloadData();
}

void GXTurnTableGiftView::show() {
    platform::ui::Window* window = kit_.windows.keyWindow();
    if (!window) return;
    const Rect bounds = window->bounds();
    coverView_ = platform::ui::makeCover(bounds, Color::clear(), 0.5);
    coverView_->setAccessibilityId("gx.turnGift.cover");
    window->addSubview(coverView_);
    // The size is set first, so that centring then moves a frame of the final size. In a 667 by
    // 375 window at the origin the centre is 333.5, 187.5.
    setFrame({0, 0, kit_.S(360), kit_.S(286)});
    setCenter({bounds.minX() + bounds.size.width / 2, bounds.minY() + bounds.size.height / 2});
    window->addSubview(shared_from_this());
}

// Leaving the window can drop its reference to the pop-up, so both callers hold a shared_ptr
// across this call. The cover is null when show found no key window.
void GXTurnTableGiftView::removeAll() {
    if (coverView_) coverView_->removeFromSuperview();
    closeBtn_->removeFromSuperview();
    removeFromSuperview();
}

void GXTurnTableGiftView::dissmiss() {
    // A weak reference: if the pop-up is gone before the loop's turn, neither the close block nor
    // the removal runs.
    std::weak_ptr<View> weak = weak_from_this();
    kit_.loop.post([weak] {
        const auto self = std::static_pointer_cast<GXTurnTableGiftView>(weak.lock());
        if (!self) return;
        if (self->closeBlock_) self->closeBlock_();
        self->removeAll();
    });
}

void GXTurnTableGiftView::sureBtnClick() {
    if (type_ != kBugType) {
        delayMethod();
        return;
    }
    // Reassigning cancels the call pending from an earlier tap. The pending call keeps the
    // pop-up alive, so a close meanwhile does not cancel the next draw.
    auto self = std::static_pointer_cast<GXTurnTableGiftView>(shared_from_this());
    // Each tap restarts the wait: taps at 0, 0.4 and 0.9 s lead to one delayMethod call at about
    // 1.9 s.
    pendingMore_ = platform::DelayedCall(kit_.loop, kMoreDebounceSeconds, [self] { self->delayMethod(); });
}

void GXTurnTableGiftView::delayMethod() {
    // Unlike dissmiss, this holds a strong reference, so the more block still runs if the pop-up's
    // other owners let go first.
    auto self = std::static_pointer_cast<GXTurnTableGiftView>(shared_from_this());
    kit_.loop.post([self] {
        if (self->moreBlock_) self->moreBlock_();
        self->removeAll();
    });
}

void GXTurnTableGiftView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["type"] = type_;
    out["items"] = dataArrM_.size();
}

}  // namespace gx
