// The limited-buy page and its pack rows.
#include "sdk/gx/pages/limit_buy_page.h"

#include "sdk/gx/views/prop_buttons.h"

#include <cmath>
#include <cstdio>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

// Implements the limited-buy page of menu 7 with its pack table and rows, the row also having a
// portrait layout. A bind runs from the page to LimitBuyPackTable::bind and a reload, which fills
// dequeued rows from the table's list; a row then starts or cancels a countdown in the shared
// service under a key made from its pack. Events travel the other way, from the row through the
// table's block to the page's sendEvent, while the page lives. Rows are reused, so callbacks check
// what the row shows now before they write to it.
std::string twoDigits(std::int64_t value) {
    const std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

// Days are dropped, as the hours wrap at 24: 90061 seconds is 25 hours, 1 minute and 1 second and
// gives "01:01:01".
std::string limitBuyTimeText(double seconds) {
    // Converting a double beyond the range of int64_t is undefined, so the value is clamped first;
    // 9e15 is also below 2^53, where doubles still hold whole seconds exactly.
    const auto r = static_cast<std::int64_t>(std::clamp(std::trunc(seconds), -9e15, 9e15));
    return twoDigits((r / 3600) % 24) + ":" + twoDigits((r / 60) % 60) + ":" + twoDigits(r % 60);
}

// Rows keep a reference to their layout, so it is a static that lasts for the program. Tiles 56
// wide at a pitch of 60 leave gaps of 4; a fifth tile would run from 240 to 296, past the 270 wide
// items frame, and has to be scrolled to.
const LimitBuyRowLayout& landscapeLimitBuyRow() {
    static const LimitBuyRowLayout layout{GXLimitBuyChildCell::kKind, "gx.limitbuy", false,
                                          "GXFUNSDK.bundle/gifts/limitbuy_cellbg",
                                          {0, 0, 465, 105}, {10, 20, 80, 40}, {10, 60, 80, 20}, {90, 25, 270, 65},
                                          {375, 40, 75, 26}, platform::ui::TextAlignment::Center, 60, 56, 0};
    return layout;
}

// The unnamed rectangles must follow the field order of LimitBuyRowLayout: background, title,
// count, items, buy. Five tiles end at 4 * 48 + 45 = 237, inside the 245 wide items frame.
const LimitBuyRowLayout& portraitLimitBuyRow() {
    static const LimitBuyRowLayout layout{GXPorLimitBuyChildCell::kKind, "gx.porlimitbuy", true,
                                          "GXFUNSDK.bundle/portrait/bg_timebuy",
                                          {0, 0, 330, 98}, {0, 6, 305, 20}, {245, 28, 70, 25}, {5, 30, 245, 65},
                                          {250, 50, 70, 25}, platform::ui::TextAlignment::Right, 48, 45, 5};
    return layout;
}

// The title and countdown are children of the background picture, while the item strip and the
// button are its siblings, added later so that they lie over it. Every frame goes through D, which
// picks the scale from layout_, so both orientations share this code.
GXLimitBuyChildCell::GXLimitBuyChildCell(const GXPageServices& services, const LimitBuyRowLayout& layout)
    : TableViewCell(std::string(layout.kind)), services_(services), layout_(layout) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    const std::string& id = layout_.idPrefix;

    contentBg_ = makeView<platform::ui::ImageView>(D(layout_.background));
    contentBg_->setImage(services_.kit.images, layout_.backgroundArt);
    contentBg_->setUserInteractionEnabled(true);
    addSubview(contentBg_);

    titleLabel_ = makeView<platform::ui::Label>(D(layout_.title));
    titleLabel_->setAlignment(platform::ui::TextAlignment::Center);
    titleLabel_->setFont("YouSheBiaoTiHei", D(12));
    titleLabel_->setTextColor(Color::rgb(0x55, 0x35, 0x3D));
    titleLabel_->setAccessibilityId(id + ".pack.name");
    contentBg_->addSubview(titleLabel_);

    countLabel_ = makeView<platform::ui::Label>(D(layout_.count));
    countLabel_->setAlignment(layout_.countAlignment);
    countLabel_->setFont("FZCuYuan-M03S", D(12));
    countLabel_->setTextColor(Color::rgb(0xF2, 0x42, 0x42));
    countLabel_->setAccessibilityId(id + ".pack.countdown");
    contentBg_->addSubview(countLabel_);

    scrollView_ = makeView<platform::ui::ScrollView>(D(layout_.items));
    scrollView_->setRunLoop(&services_.kit.loop);
    scrollView_->setAccessibilityId(id + ".pack.items");
    // Serves a portrait row until its first bind; binData replaces it with a size computed from
    // the tiles.
    if (layout_.portrait) scrollView_->setContentSize({D(252), D(70)});
    addSubview(scrollView_);

    getBtn_ = makeView<platform::ui::Button>(D(layout_.buy));
    getBtn_->setFont("YouSheBiaoTiHei", D(12));
    // The row owns the button, so it outlives the action.
    getBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { getBtnClick(); });
    getBtn_->setAccessibilityId(id + ".pack.buy");
    addSubview(getBtn_);
}

void GXLimitBuyChildCell::binData(const List& pack) {
    // A click reads this copy, so it does not depend on the table's list, which a later bind
    // clears.
    listmodel_ = pack;
    titleLabel_->setText(pack.good_name);

    // For example, good_id "12" with good_name "A" gives "7-12Axg".
    const std::string key = std::string(kLimitBuyMenu) + "-" + pack.good_id + pack.good_name + "xg";
    // A row bound to another pack drops the time it showed for the earlier one.
    if (key != timeKey_) countLabel_->setText("");
    // Set before the countdown starts, because each tick compares its own key with this one.
    timeKey_ = key;
    const std::int64_t left = clampServerSeconds(pack.lost_time);
    if (left < 1 || pack.is_buy != 0) {
        // A bought or closed pack has no time left to show; its last tick must not linger.
        services_.countdown.cancelTimer(key);
        countLabel_->setText("");
    } else {
        // The countdown service gets only a weak pointer, so a running timer does not keep a
        // discarded row alive.
        std::weak_ptr<View> weak = weak_from_this();
        services_.countdown.time(
            static_cast<double>(left),
            [weak, key](double remaining) {
                const auto self = weak.lock();
                auto* row = static_cast<GXLimitBuyChildCell*>(self.get());
                // After reuse, the countdowns of the earlier and the current pack can both reach
                // this row; the captured key tells them apart.
                if (row && row->timeKey_ == key) row->countLabel_->setText(limitBuyTimeText(remaining));
            },
            [weak, name = pack.good_name](const std::string&) {
                // No key check here: the end of a pack's time matters to the page even if the row
                // has moved on. The name is captured because listmodel_ may by then hold another
                // pack.
                if (const auto self = weak.lock())
                    static_cast<GXLimitBuyChildCell&>(*self).send(GXSubviewEventRefresh, name);
            },
            key);
    }

    auto& images = services_.kit.images;
    if (pack.is_buy == 1) {
        getBtn_->setUserInteractionEnabled(false);
        getBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/time_btn_disabled");
        getBtn_->setAttributedTitle(plainTitle("已购买", D(12), Color::rgb(0x79, 0x5E, 0x18)));
    } else {
        getBtn_->setUserInteractionEnabled(true);
        getBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/time_btn_normal");
        getBtn_->setAttributedTitle(outlinedTitle(pack.money + "元购买", D(12)));
    }

    while (!scrollView_->subviews().empty()) scrollView_->subviews().back()->removeFromSuperview();
    // The strip was emptied just before, or a reused row would keep the earlier pack's tiles. Tile
    // i starts at pitch * i, so the third landscape tile sits at 120.
    for (std::size_t i = 0; i < pack.items.size(); ++i) {
        auto tile = makeView<GXJHPropsButton>(
            Rect{D(layout_.tilePitch * static_cast<double>(i)), 0, D(layout_.tileWidth), D(65)}, services_.kit);
        tile->setUserInteractionEnabled(false);
        tile->setAccessibilityId(layout_.idPrefix + ".pack.item." + std::to_string(i));
        // Each tile gets its own copy of the item, independent of the table's list.
        auto item = std::make_shared<const Items>(pack.items[i]);
        // The portrait row always lays its tiles out in the portrait scale.
        if (layout_.portrait) tile->bindModel(std::move(item));
        else tile->setModel(std::move(item));
        scrollView_->addSubview(tile);
    }
    // Each tile counts a full pitch, gap included: five portrait tiles give 48 * 5 = 240 scaled
    // units, plus 5 points that are not scaled.
    scrollView_->setContentSize(
        {D(layout_.tilePitch) * static_cast<double>(pack.items.size()) + layout_.trailingPoints, D(65)});
}

// Orders the pack of the latest bind. Here remarks is just the good_id, whereas a limited-time
// pack appends its picks to it.
void GXLimitBuyChildCell::getBtnClick() {
    send(GXSubviewEventBuy, {{"remarks", listmodel_.good_id},
                             {"good_id", listmodel_.good_id},
                             {"money", listmodel_.money},
                             {"title", listmodel_.good_name}});
}

// Without a handler the event is dropped.
void GXLimitBuyChildCell::send(int type, const nlohmann::json& data) const {
    if (eventHandler_) eventHandler_(type, data);
}

void GXLimitBuyChildCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["timeKey"] = timeKey_;
}

// The callbacks set here capture this, which is why the class cannot be copied and its destructor
// clears them.
LimitBuyPackTable::LimitBuyPackTable(const GXViewKit& kit, std::string rowKind, RowMaker makeRow, double rowHeight,
                                     const std::string& idPrefix, platform::ui::View& page, GXEventHandler send)
    : rowKind_(std::move(rowKind)), idPrefix_(idPrefix), page_(page), send_(std::move(send)),
      table_(std::make_shared<platform::ui::TableView>()) {
    auto& table = *table_;
    table.setBackgroundColor(Color::clear());
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setRunLoop(&kit.loop);
    table.setEstimatedRowHeight(rowHeight);
    table.setAccessibilityId(idPrefix_ + ".packs");
    table.registerCell(rowKind_, [makeRow = std::move(makeRow)](const std::string&) { return makeRow(); });
    // The page owns this, and this the table: the callbacks go before either.
    table.dataSource.numberOfRows = [this](platform::ui::TableView&, int) { return static_cast<int>(listArray_.size()); };
    table.delegate.heightForRow = [rowHeight](platform::ui::TableView&, platform::ui::IndexPath) { return rowHeight; };
    table.dataSource.cellForRow = [this](platform::ui::TableView& tableView, platform::ui::IndexPath path) {
        auto row = std::dynamic_pointer_cast<GXLimitBuyChildCell>(tableView.dequeueReusableCell(rowKind_));
        // A path outside the current list returns the row unfilled instead of reading past the
        // vector.
        if (!row || path.row < 0 || static_cast<std::size_t>(path.row) >= listArray_.size())
            return std::static_pointer_cast<platform::ui::TableViewCell>(row);
        row->binData(listArray_[static_cast<std::size_t>(path.row)]);
        row->setAccessibilityId(idPrefix_ + ".pack." + std::to_string(path.row));
        // The weak pointer is taken when a row is filled, not in this constructor: the page
        // creates the table from its own constructor, when weak_from_this would still be empty.
        row->setEventHandlerBlock([weak = page_.weak_from_this(), send = send_](int type, const nlohmann::json& data) {
            if (const auto page = weak.lock(); page && send) send(type, data);
        });
        return std::static_pointer_cast<platform::ui::TableViewCell>(row);
    };
}

// The view tree shares ownership of the table, so it can outlive this object; clearing the
// callbacks keeps it from calling into a destroyed one.
LimitBuyPackTable::~LimitBuyPackTable() {
    table_->dataSource = {};
    table_->delegate = {};
}

// The list is replaced before the reload because the row callbacks read it. A model without
// menu_info leaves it empty, so old rows go away.
bool LimitBuyPackTable::bind(const GXJHPropsModel& model) {
    listArray_.clear();
    if (model.menu_info && !model.menu_info->list.empty()) listArray_ = model.menu_info->list;
    table_->reloadData();
    return !listArray_.empty();
}

GXJHLimitBuyCell::GXJHLimitBuyCell(const GXPageServices& services) : GXRightViewCell(services, std::string(kKind)) {
    drawIt();
}

void GXJHLimitBuyCell::drawIt() {
    const auto& kit = services().kit;
    auto& content = contentView();

    // The row height of 105 matches the background height in the landscape layout.
    packs_ = std::make_unique<LimitBuyPackTable>(
        kit, std::string(GXLimitBuyChildCell::kKind),
        [this] { return std::make_shared<GXLimitBuyChildCell>(services()); }, L(105), "gx.limitbuy", *this,
        [this](int type, const nlohmann::json& data) { sendEvent(type, data); });
    // The table spans 130 to 337, just above the strip at 341. Its 207 is slightly less than two
    // rows of 105, so longer lists scroll.
    packs_->tableView()->setFrame(Rect{titleLeftLine().frame().minX(), L(130), L(465), L(207)});
    content.addSubview(packs_->tableView());

    bottomTipBg_ = makeView<platform::ui::ImageView>(Rect{L(150), L(341), L(217), L(8)});
    bottomTipBg_->setImage(kit.images, "GXFUNSDK.bundle/gifts/limitbuy_bottombg");
    bottomTipBg_->setUserInteractionEnabled(true);
    bottomTipBg_->setAccessibilityId("gx.limitbuy.bottom");
    content.addSubview(bottomTipBg_);

    // The text is set once here; a bind only switches its visibility.
    nolistLabel_ = makeView<platform::ui::Label>(Rect{L(150), L(180), L(480), L(46)});
    nolistLabel_->setAlignment(platform::ui::TextAlignment::Left);
    nolistLabel_->setFont("FZLanTingKanHei-R-GBK", L(12));
    nolistLabel_->setTextColor(Color::rgb(0x88, 0x62, 0x45));
    nolistLabel_->setAttributedText(iconNotice(kit, kLevelGate));
    nolistLabel_->setAccessibilityId("gx.limitbuy.levelGate");
    content.addSubview(nolistLabel_);
}

// For menu 7, a missing entry or one of another type binds an empty model instead of returning, so
// stale packs vanish and the level-gate line shows.
void GXJHLimitBuyCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kLimitBuyMenu) return;
    // Numbers the binds so that a posted task can tell whether it is out of date.
    ++binding_;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXJHPropsModel>(&found->second);
    model_ = model ? *model : GXJHPropsModel{};

    const bool taken = model_.day_gift_get != 0;
    std::weak_ptr<View> weak = weak_from_this();
    const std::uint64_t binding = binding_;
    // Runs later on the loop, when the page may be gone or bound again. If two binds come first,
    // the task of bind 1 finds binding_ at 2 and does nothing, so only the latest gift state is
    // applied.
    services().kit.loop.post([weak, taken, binding] {
        const auto self = weak.lock();
        auto* page = static_cast<GXJHLimitBuyCell*>(self.get());
        if (page && page->binding_ == binding) page->setDayGiftTaken(taken);
    });

    topTipLabel().setText(model_.rule_1);
    placeTitle(model_.title);
    ruleLabel().setText(model_.rule_2);
    nosetLabel().setHidden(true);

    // bind both reloads the table and reports whether there are packs, which is exactly when the
    // notice must hide.
    nolistLabel_->setHidden(packs_->bind(model_));
}

void GXJHLimitBuyCell::describe(nlohmann::json& out) const {
    GXRightViewCell::describe(out);
    out["packs"] = packs_->listArray().size();
}

void GXJHLimitBuyCell::dayGiftImageClick() { claimDayGift(boundMenu()); }

// The page has to be made with make_shared, since its binds and its table's rows use
// weak_from_this.
void addLimitBuyPages(GiftPageTable& pages) {
    pages.add(7, GXJHLimitBuyCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXJHLimitBuyCell>(services); });
}

}  // namespace gx
