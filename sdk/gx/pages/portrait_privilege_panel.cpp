// The portrait tier panel.
#include "sdk/gx/pages/portrait_privilege_panel.h"

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/privilege_child_cell.h"
#include "sdk/gx/pages/privilege_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

namespace {

// The button row under the grid: one button in the middle, or recharge and claim side by side.
constexpr double kButtonY = 342;
// All values are design units. A button is 76 wide, so one at 95 covers 95 to 171 and sits near
// the middle of the 262 wide grid above it.
constexpr double kAloneX = 95;
// Recharge covers 45 to 121 and claim 140 to 216, which leaves a gap of 19 and keeps the pair
// centred under the grid.
constexpr double kRechargeX = 45;
constexpr double kBesideX = 140;

}  // namespace

// The views are built once, here. Later bindings only change their contents, frames and
// visibility, so a reused row must be reset by its binding.
GXPorPrivilegeRightCell::GXPorPrivilegeRightCell(const GXPageServices& services, std::filesystem::path propertyList)
    : TableViewCell(std::string(kKind)), services_(services), propertyList_(std::move(propertyList)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setAccessibilityId("gx.porprivilege.panel.row");
    drawIt();
}

void GXPorPrivilegeRightCell::drawIt() {
    const auto& kit = services_.kit;
    auto& content = contentView();

    // The grid ends at 335, 7 above the button row. Two tiles of 130 fill 260 of its 262 width, so
    // a third wraps to the next line, and two lines of 154 fit in its 330 height before it has to
    // scroll.
    collectionView_ = makeView<platform::ui::CollectionView>(design(0, 5, 262, 330));
    platform::ui::FlowLayout layout;
    layout.itemSize = {P(130), P(154)};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    layout.scrollDirection = platform::ui::ScrollDirection::Vertical;
    collectionView_->setLayout(layout);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setBackgroundColor(Color::clear());
    collectionView_->setRunLoop(&kit.loop);
    collectionView_->setAccessibilityId("gx.porprivilege.tiles");
    // The cell owns the grid, so it outlives the grid's callbacks.
    collectionView_->registerCell(std::string(GXPrivilegeChildCell::kKind), [this](const std::string&) {
        return std::make_shared<GXPrivilegeChildCell>(services_.kit);
    });
    // Both data source blocks read `dataArrM_` when they are called, so a binding has to replace
    // that list before it reloads the grid.
    collectionView_->dataSource.numberOfItems = [this](platform::ui::CollectionView&, int) {
        return static_cast<int>(dataArrM_.size());
    };
    collectionView_->dataSource.cellForItem = [this](platform::ui::CollectionView& grid, platform::ui::IndexPath path) {
        auto tile = std::dynamic_pointer_cast<GXPrivilegeChildCell>(
            grid.dequeueReusableCell(std::string(GXPrivilegeChildCell::kKind)));
        // A row past the current list leaves the tile unbound instead of reading beyond the
        // vector.
        if (tile && path.row >= 0 && static_cast<std::size_t>(path.row) < dataArrM_.size()) {
            tile->binData(dataArrM_[static_cast<std::size_t>(path.row)]);
            tile->binType(1);
            tile->setAccessibilityId("gx.porprivilege.tile." + std::to_string(path.row));
        }
        return std::static_pointer_cast<platform::ui::CollectionViewCell>(tile);
    };
    content.addSubview(collectionView_);

    // The cell owns its buttons, so it outlives their actions.
    getBtn_ = makeView<platform::ui::Button>(design(kBesideX, kButtonY, 76, 26));
    getBtn_->setFont("YouSheBiaoTiHei", P(14));
    getBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { getBtnClick(); });
    getBtn_->setAccessibilityId("gx.porprivilege.get");
    content.addSubview(getBtn_);

    chargeBtn_ = makeView<platform::ui::Button>(design(kRechargeX, kButtonY, 76, 26));
    chargeBtn_->setFont("YouSheBiaoTiHei", P(14));
    // This title never changes, so it is set once. The background and title colour are set again
    // by `VIPGiftLogic` at each binding it handles.
    chargeBtn_->setAttributedTitle(outlinedTitle("充 值", P(14)));
    chargeBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { ChargebtnClick(); });
    chargeBtn_->setAccessibilityId("gx.porprivilege.charge");
    content.addSubview(chargeBtn_);

    // This button shares its place with a lone claim button, so the two must not be visible
    // together.
    buyBtn_ = makeView<platform::ui::Button>(design(kAloneX, kButtonY, 76, 26));
    buyBtn_->setFont("YouSheBiaoTiHei", P(14));
    buyBtn_->setBackgroundImage(kit.images, "GXFUNSDK.bundle/gifts/time_btn_normal");
    buyBtn_->setTitleColor(Color::white());
    buyBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { buybtnClick(); });
    buyBtn_->setAccessibilityId("gx.porprivilege.buy");
    content.addSubview(buyBtn_);

    getBtn_->setHidden(true);
    chargeBtn_->setHidden(true);
    buyBtn_->setHidden(true);
}

// Takes a copy of the model, settles the index, fills the grid and then lets the menu's class
// choose the buttons. With three tiers, index 2 is kept while 3 or -1 becomes 0. An empty list
// also gives 0, which `listModel` then turns into null.
void GXPorPrivilegeRightCell::bindViewWithPropsModel(const GXJHPropsModel& model, int subViewIndex) {
    propsmodel_ = model;
    const std::size_t tiers = propsmodel_.menu_info ? propsmodel_.menu_info->list.size() : 0;
    currentindex_ = subViewIndex >= 0 && static_cast<std::size_t>(subViewIndex) < tiers ? subViewIndex : 0;
    // Nothing of the previous menu or tier carries over.
    getBtn_->setHidden(true);
    chargeBtn_->setHidden(true);
    buyBtn_->setHidden(true);

    const List* tier = listModel();
    dataArrM_ = tier ? tier->items : std::vector<Items>{};
    collectionView_->reloadData();
    // Without a tier the grid has been emptied and the three buttons stay hidden.
    if (!tier) return;
    switch (privilegeMenuClass(propsmodel_.menu_id)) {
    case 3:
    case 5: VIPGiftLogic(*tier); break;
    case 4: sponsorLogic(*tier); break;
    // A menu of another class still shows its tiles, but no button.
    default: break;
    }
}

// Places claim and recharge for menus 3 and 5. Recharge needs both menu 3 and a property list
// value of "1"; for menu 5 the list isn't read at all. The claim button's x follows from that: 140
// beside recharge, 95 alone.
void GXPorPrivilegeRightCell::VIPGiftLogic(const List& tier) {
    const bool recharge =
        privilegeMenuClass(propsmodel_.menu_id) == 3 && openRechargeText(propertyList_) == "1";
    chargeBtn_->setHidden(!recharge);
    if (recharge) chargeBtn_->setFrame(design(kRechargeX, kButtonY, 76, 26));
    const double x = recharge ? kBesideX : kAloneX;
    chargeBtn_->setBackgroundImage(services_.kit.images, "GXFUNSDK.bundle/gifts/time_btn_normal");
    chargeBtn_->setTitleColor(Color::white());
    auto& images = services_.kit.images;
    switch (privilegeClaimState(tier)) {
    case PrivilegeClaim::Claimed:
        setPrivilegeButton(*getBtn_, images, false, false, "已领取", P(14));
        // A claimed tier drops recharge even where it was shown above, so the claim button moves
        // to the middle and ignores `x`.
        chargeBtn_->setHidden(true);
        getBtn_->setFrame(design(kAloneX, kButtonY, 76, 26));
        break;
    case PrivilegeClaim::Claimable:
        setPrivilegeButton(*getBtn_, images, true, true, "一键领取", P(14));
        getBtn_->setFrame(design(x, kButtonY, 76, 26));
        break;
    case PrivilegeClaim::Locked:
        setPrivilegeButton(*getBtn_, images, false, false, "一键领取", P(14));
        getBtn_->setFrame(design(x, kButtonY, 76, 26));
        break;
    }
}

// Shows one button, in the middle, for each sponsor state. Three states use the claim button with
// different titles; a tier for sale uses the buy button instead.
void GXPorPrivilegeRightCell::sponsorLogic(const List& tier) {
    auto& images = services_.kit.images;
    getBtn_->setFrame(design(kAloneX, kButtonY, 76, 26));
    switch (sponsorState(tier)) {
    case SponsorState::Claimed:
        setPrivilegeButton(*getBtn_, images, false, false, "已领取", P(14));
        chargeBtn_->setHidden(true);
        break;
    case SponsorState::FreeClaim: setPrivilegeButton(*getBtn_, images, true, true, "免费领取", P(14)); break;
    case SponsorState::BoughtClaim: setPrivilegeButton(*getBtn_, images, true, true, "立即领取", P(14)); break;
    case SponsorState::ForSale:
        // The claim button is still hidden from the start of the binding, which keeps it from
        // overlapping this one at the same frame.
        buyBtn_->setHidden(false);
        buyBtn_->setUserInteractionEnabled(true);
        // The amount goes in as the model's text, unformatted: a `total_money` of "30" reads
        // "¥30购买".
        buyBtn_->setAttributedTitle(outlinedTitle("¥" + tier.total_money + "购买", P(13)));
        buyBtn_->setFrame(design(kAloneX, kButtonY, 76, 26));
        break;
    }
}

// The pointer leads into `propsmodel_`, so it is good only until the next binding. The size check
// matters for an empty list, where the index is 0 and there is no tier to return.
const List* GXPorPrivilegeRightCell::listModel() const {
    if (!propsmodel_.menu_info) return nullptr;
    const auto& tiers = propsmodel_.menu_info->list;
    const auto index = static_cast<std::size_t>(currentindex_);
    return index < tiers.size() ? &tiers[index] : nullptr;
}

// Created at first use and kept for the row's later claims, so a row that never claims has none.
GXJHPropsGiftsViewModel& GXPorPrivilegeRightCell::viewModel() {
    if (!viewModel_) viewModel_ = std::make_unique<GXJHPropsGiftsViewModel>(services_.client);
    return *viewModel_;
}

void GXPorPrivilegeRightCell::sendEvent(int type, const nlohmann::json& data) const {
    // Copied: the page may be bound again from inside the block.
    if (const auto block = eventHandlerBlock) block(type, data);
}

// The completion block holds the row weakly, so a row that is gone by then sends nothing. The menu
// id is copied because the row may show another menu by that time, and the refresh must name the
// menu that was claimed.
void GXPorPrivilegeRightCell::getBtnClick() {
    const List* tier = listModel();
    if (!tier) return;
    const std::string menuId = propsmodel_.menu_id;
    std::weak_ptr<View> weak = weak_from_this();
    claimPrivilegeTier(services_, viewModel(), menuId, *tier, userInfo, [weak, menuId] {
        if (const auto self = weak.lock()) static_cast<GXPorPrivilegeRightCell&>(*self).sendEvent(GXSubviewEventRefresh, menuId);
    });
}

void GXPorPrivilegeRightCell::buybtnClick() {
    const List* tier = listModel();
    if (!tier) return;
    // The data is an object with one entry: the menu id as key and the tier's record as value.
    sendEvent(GXSubviewEventPrivilegeBuy, {{propsmodel_.menu_id, tierRecordJson(*tier)}});
}

// Recharge isn't tied to a tier, so it is sent even when the list is empty.
void GXPorPrivilegeRightCell::ChargebtnClick() { sendEvent(GXSubviewEventRecharge, "charge"); }

void GXPorPrivilegeRightCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["menu"] = propsmodel_.menu_id;
    // This is the index after the fallback to 0, which can differ from the one the panel was
    // given.
    out["currentindex"] = currentindex_;
}

GXPorPrivilegeRightVc::GXPorPrivilegeRightVc(const GXPageServices& services, std::filesystem::path propertyList,
                                             std::string accessibilityId, TotalChargeRow totalChargeRow)
    : services_(services), propertyList_(std::move(propertyList)), totalChargeRow_(std::move(totalChargeRow)),
      table_(std::make_shared<platform::ui::TableView>()) {
    auto& table = *table_;
    table.setAccessibilityId(std::move(accessibilityId));
    table.setBackgroundColor(Color::clear());
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setRunLoop(&services_.kit.loop);
    table.setEstimatedRowHeight(services_.kit.P(kRowHeight));
    table.setRowHeight(services_.kit.P(kRowHeight));
    // The controller owns the table and clears its callbacks when it goes.
    table.registerCell(std::string(GXPorPrivilegeRightCell::kKind), [this](const std::string&) {
        return std::make_shared<GXPorPrivilegeRightCell>(services_, propertyList_);
    });
    // `cellForRow` tests the maker in the same way before it asks for this name, so an
    // unregistered name is never dequeued.
    if (totalChargeRow_.make)
        table.registerCell(totalChargeRow_.name, [this](const std::string&) {
            return std::static_pointer_cast<platform::ui::ReusableCell>(totalChargeRow_.make(services_));
        });
    table.dataSource.numberOfSections = [](platform::ui::TableView&) { return 1; };
    table.dataSource.numberOfRows = [this](platform::ui::TableView&, int) {
        // The type starts at 0, so before the first binding the table has no row without a maker.
        // With one, it has a single row bound to an empty charge model.
        return isPrivilegeType(type_) || totalChargeRow_.make ? 1 : 0;
    };
    table.dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) { return cellForRow(); };
}

// `tableView()` shares the table, so it can outlive the controller, while its data source blocks
// hold a plain `this`.
GXPorPrivilegeRightVc::~GXPorPrivilegeRightVc() {
    table_->dataSource = {};
    table_->delegate = {};
}

// The fields must be set before the reload, since `cellForRow` reads them. The index is kept
// unchecked and the row corrects its own copy: given 7 with three tiers, the panel reports 7 and
// the row 0.
void GXPorPrivilegeRightVc::bindViewWithPropsModel(const GXJHPropsModel& model, std::int64_t type, int subViewIndex) {
    propsmodel_ = model;
    type_ = type;
    currentindex_ = subViewIndex;
    table_->reloadData();
}

// Here too the type, not the overload, decides which row appears. A type from 3 to 5 would show
// the privilege row with the model last kept for it.
void GXPorPrivilegeRightVc::bindViewWithPropsModel(const GXTotalChargeModel& model, std::int64_t type,
                                                   int subViewIndex) {
    tcmodel_ = model;
    type_ = type;
    currentindex_ = subViewIndex;
    table_->reloadData();
}

std::shared_ptr<platform::ui::TableViewCell> GXPorPrivilegeRightVc::cellForRow() {
    // The block looks the handler up when an event fires. A handler set later therefore reaches
    // rows already on screen, and once the controller is gone the lookup fails and the event is
    // dropped.
    const auto forward = [weak = std::weak_ptr<GXEventHandler>(eventHandler_)](int type, const nlohmann::json& data) {
        const auto handler = weak.lock();
        if (handler && *handler) (*handler)(type, data);
    };
    if (isPrivilegeType(type_)) {
        const auto cell = std::dynamic_pointer_cast<GXPorPrivilegeRightCell>(
            table_->dequeueReusableCell(std::string(GXPorPrivilegeRightCell::kKind)));
        if (!cell) return nullptr;
        // The role is copied into the row, so a later `setUserInfo` reaches it only at the next
        // reload.
        cell->userInfo = userInfo_;
        cell->bindViewWithPropsModel(propsmodel_, currentindex_);
        cell->eventHandlerBlock = forward;
        return cell;
    }
    if (!totalChargeRow_.make) return nullptr;
    // A null result here means the dequeued row isn't of the charge base class, and the table then
    // gets no row.
    const auto cell = std::dynamic_pointer_cast<GXPorTotalChargeRightBase>(table_->dequeueReusableCell(totalChargeRow_.name));
    if (!cell) return nullptr;
    cell->userInfo = userInfo_;
    cell->bindViewWithPropsModel(tcmodel_, currentindex_);
    cell->eventHandlerBlock = forward;
    return cell;
}

}  // namespace gx
