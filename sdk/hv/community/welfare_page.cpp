// The welfare page: its boxes, the welfare request and the two fold buttons.
#include "sdk/hv/community/welfare_page.h"

#include "sdk/hv/community/welfare_tab.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/core/string_helpers.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/card_shadow.h"

#include "platform/ui/application.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_layout.h"

#include <cmath>

namespace hv {

namespace ui = platform::ui;

// Lays out three stacked boxes in one scroll view (rebate, VIP table, benefits text) and fills
// them from a single post sent at the end of viewDidLoad(). A good reply goes to show(), which
// sets the texts, the rows and the four height members; layoutBoxes() turns those heights into
// frames. The fold buttons change tableViewH or fuliH and run layoutBoxes() again, so a height
// must be set before that call. The VIP rows are cells with two tagged labels, the first row
// styled as a header.
HVWelfareVipCell::HVWelfareVipCell() : TableViewCell(kReuseId) {
    setAccessibilityId("hv.welfare.vip.row");
    for (const int tag : {kLevelTag, kRechargeTag}) {
        auto label = ui::makeView<ui::Label>(ui::Rect{{0, 0}, {0, 0}});
        label->setTag(tag);
        label->setAccessibilityId(tag == kLevelTag ? "hv.welfare.vip.level" : "hv.welfare.vip.recharge");
        label->setAlignment(ui::TextAlignment::Center);
        addSubview(label);
    }
    // Must follow the loop: setIsFirst() looks both labels up by tag and writes through the
    // pointers it gets.
    setIsFirst(false);
}

// Sets both colours and the weight in either case, because a reused cell may have been the header
// before; setting them only for `first` would leave old header looks on a plain row.
void HVWelfareVipCell::setIsFirst(bool first) {
    isFirst_ = first;
    for (const int tag : {kLevelTag, kRechargeTag}) {
        auto* label = static_cast<ui::Label*>(viewWithTag(tag));
        label->setBackgroundColor(colorWithHexString(first ? "#E2EAFD" : "#F2F3F1"));
        label->setTextColor(colorWithHexString(first ? "#4816CA" : "#666666"));
        // The style is copied, changed and set back, so its fields other than size and weight keep
        // their values.
        ui::TextStyle style = label->style();
        style.fontSize = 16;
        style.bold = first;
        label->setStyle(style);
    }
}

void HVWelfareVipCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["isFirst"] = isFirst_;
}

// The column frames are worked out from bounds() here, so the cell must have its size before this
// call; cellForRow() sets the frame first for that reason.
void HVWelfareVipCell::setDic(nlohmann::json dic) {
    dic_ = std::move(dic);
    // Relies on the two tags being consecutive: i = 1 puts "item1" in tag 10, i = 2 puts "item2"
    // in tag 11.
    for (int i = 1; i <= 2; ++i)
        static_cast<ui::Label*>(viewWithTag(kLevelTag + i - 1))->setText(shownText(member(dic_, "item" + std::to_string(i))));
    // Two columns of the row, a line of white between them.
    const ui::Size size = bounds().size;
    // In a 300 by 44 row the level label spans 0 to 149.5 and the recharge label 150.5 to 300,
    // both 43 high, which leaves a one-point gap between the columns and another under the row.
    viewWithTag(kLevelTag)->setFrame({{0, 0}, {size.width / 2 - 0.5, size.height - 1}});
    viewWithTag(kRechargeTag)->setFrame({{size.width / 2 + 0.5, 0}, {size.width / 2 - 0.5, size.height - 1}});
}

namespace {

// The box starts with an empty rectangle and gets its place in layoutBoxes(). `id` is needed again
// for the title's id, so it is not moved into the first call.
std::shared_ptr<ui::View> addBox(ui::View& parent, std::string id, std::string title) {
    auto box = ui::makeView<ui::View>(ui::Rect{});
    box->setAccessibilityId(id);
    box->setBackgroundColor(ui::Color::white());
    parent.addSubview(box);
    auto titleL = addLabel(*box, {{16, 12}, {200, 22}}, 16, colorWithHexString("#333333"), id + ".title");
    titleL->setText(std::move(title));
    return box;
}

// The button's selected state is the fold state: unselected shows the `folded` title, selected the
// `unfolded` one. It stays hidden until show() finds enough rows to fold.
std::shared_ptr<ui::Button> addFoldButton(ui::View& parent, std::string id, std::string folded, std::string unfolded) {
    auto button = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {100, 28}});
    button->setAccessibilityId(std::move(id));
    button->setFont("PingFang SC", 13);
    button->setTitle(std::move(folded));
    button->setTitle(std::move(unfolded), ui::kControlSelected);
    button->setTitleColor(colorWithHexString(HVSuWelfareVC::kAccent));
    button->setTitleColor(colorWithHexString(HVSuWelfareVC::kAccent), ui::kControlSelected);
    button->setHidden(true);
    parent.addSubview(button);
    return button;
}

}  // namespace

void HVWelfareVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    view()->setBackgroundColor(ui::Color::clear());
    content_ = ui::makeView<ui::ScrollView>(view()->bounds());
    content_->setAccessibilityId("hv.welfare.content");
    content_->setRunLoop(&context().services.application().loop());
    content_->setShowsVerticalScrollIndicator(false);
    view()->addSubview(content_);

    fanliView_ = addBox(*content_, "hv.welfare.fanli", "返利");
    fanliL_ = addLabel(*fanliView_, {}, 14, colorWithHexString("#666666"), "hv.welfare.fanli.text");
    fanliL_->setNumberOfLines(2);
    fanliBtn_ = ui::makeView<ui::Button>(ui::Rect{});
    fanliBtn_->setAccessibilityId("hv.welfare.fanli.button");
    fanliBtn_->setTitle("申请返利");
    fanliBtn_->setFont("PingFang SC", 13);
    fanliBtn_->setTitleColor(colorWithHexString("#4816CA"));
    fanliBtn_->setBorderWidth(1);
    fanliBtn_->setBorderColor(colorWithHexString("#4816CA"));
    fanliBtn_->setCornerRadius(14);
    fanliView_->addSubview(fanliBtn_);

    vipView_ = addBox(*content_, "hv.welfare.vip", "VIP等级");
    vipView_->setBorderColor(colorWithHexString("#F08726"));
    vipView_->setBorderWidth(1);
    tableView().setAccessibilityId("hv.welfare.vip.table");
    tableView().registerCell(HVWelfareVipCell::kReuseId,
                             [](const std::string&) { return std::make_shared<HVWelfareVipCell>(); });
    tableView().setRowHeight(kRowHeight);
    // The table is made as tall as the rows it should show, and the surrounding content_ does the
    // scrolling.
    tableView().setScrollEnabled(false);
    // The table belongs to the list-page base. Inside this box its frame is in the box's
    // coordinates, which layoutBoxes() counts on.
    vipView_->addSubview(std::static_pointer_cast<ui::View>(tableView().shared_from_this()));
    vipBtn_ = addFoldButton(*vipView_, "hv.welfare.vip.fold", "展开全部", "收起");

    fuliView_ = addBox(*content_, "hv.welfare.fuli", "福利内容");
    fuliL_ = std::make_shared<HVShowLabel>();
    fuliL_->setAccessibilityId("hv.welfare.fuli.text");
    fuliL_->setFont("PingFang SC", 14);
    fuliL_->setTextColor(colorWithHexString("#666666"));
    // When folded, the label is only fuliH high; clipping keeps anything taller from drawing over
    // the button below.
    fuliL_->setClipsToBounds(true);
    // Folded to three lines, the text ends its last one with an ellipsis: there is more to unfold.
    fuliL_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    fuliView_->addSubview(fuliL_);
    fuliBtn_ = addFoldButton(*fuliView_, "hv.welfare.fuli.fold", "展开全部", "收起");

    const auto action = [this](auto step) { return guardedAction<HVWelfareVC>(step); };
    fanliBtn_->addTarget(ui::ControlEvent::TouchUpInside, action([](HVWelfareVC& self) { self.doFanliBtnClick(); }));
    vipBtn_->addTarget(ui::ControlEvent::TouchUpInside, action([](HVWelfareVC& self) { self.doVipBtnClick(); }));
    fuliBtn_->addTarget(ui::ControlEvent::TouchUpInside, action([](HVWelfareVC& self) { self.showFuliOrClose(); }));
    // Comes last because show() writes to the labels, buttons and table set up above.
    loadData();
}

void HVWelfareVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    setShadowWithRadius(*fanliView_, 10);
    setShadowWithRadius(*fuliView_, 10);
    layoutBoxes();
}

// Reads tableViewH, tableViewBottom, fuliH and fuliBottom but never changes them, so it can be run
// again after any change of size or fold.
void HVWelfareVC::layoutBoxes() {
    const double width = view()->bounds().size.width;
    // Beside a screen's cutout the boxes keep their 16 points from the safe area's edges.
    const ui::Insets sides = ui::unsafeSides(*view());
    const double left = 16 + sides.left;
    // A width of 390 without side insets gives left 16 and boxWidth 358; 844 with 44 on each side
    // gives left 60 and boxWidth 724. The floor of 0 covers a view that has no width yet.
    const double boxWidth = std::max(0.0, width - 32 - sides.left - sides.right);
    content_->setFrame(view()->bounds());

    fanliView_->setFrame({{left, 12}, {boxWidth, 100}});
    // Right-aligned: in a box of 358 the button runs from 258 to 342, 16 short of the edge.
    fanliBtn_->setFrame({{std::max(0.0, boxWidth - 100), 10}, {84, 28}});
    fanliL_->setFrame({{16, 44}, {std::max(0.0, boxWidth - 32), 44}});

    const double vipTop = 12 + 100 + 16;
    tableView().setFrame({{16, 44}, {std::max(0.0, boxWidth - 32), tableViewH}});
    vipBtn_->setFrame({{boxWidth / 2 - 50, 44 + tableViewH + 8}, {100, 28}});
    // With six rows tableViewH is 264 and the height 44 + 264 + 44 + 12 = 364, the button sitting
    // at 316 to 344. With three rows there is no button space: 44 + 132 + 0 + 12 = 188.
    const double vipHeight = 44 + tableViewH + tableViewBottom + 12;
    vipView_->setFrame({{left, vipTop}, {boxWidth, vipHeight}});

    const double fuliTop = vipTop + vipHeight + 16;
    fuliL_->setFrame({{16, 44}, {fuliL_->w, fuliH}});
    fuliBtn_->setFrame({{boxWidth / 2 - 50, 44 + fuliH + 8}, {100, 28}});
    const double fuliHeight = 44 + fuliH + fuliBottom;
    fuliView_->setFrame({{left, fuliTop}, {boxWidth, fuliHeight}});
    content_->setContentSize({width, fuliTop + fuliHeight + 16});
}

// Only a reply whose "a" is 1 reaches show(). Any other reply, or a transport error, ends in a
// toast and leaves the boxes as they were.
void HVWelfareVC::loadData() {
    Params params = accountParams();
    auto weak = weak_from_this();
    context().transport.postForm(
        path::kWelfare, params,
        guarded<HVWelfareVC>(weak,
                             [](HVWelfareVC& self, const nlohmann::json& reply) {
                                 if (integerOf(member(reply, "a")) != 1) {
                                     self.toast(textForState(member(reply, "b")));
                                     return;
                                 }
                                 // A good reply without "c" still runs show() with an empty
                                 // object, so the table gets its header and the heights are set.
                                 const Field data = member(reply, "c");
                                 self.show(data ? *data : nlohmann::json::object());
                             }),
        guarded<HVWelfareVC>(weak, [](HVWelfareVC& self, const TransportError&) {
            self.toast(std::string("服务器错误"));
        }));
}

double HVWelfareVC::foldedTextHeight() {
    return std::ceil(ui::lineHeight(context().services.fonts(), fuliL_->style()) * 3);
}

void HVWelfareVC::show(const nlohmann::json& data) {
    fanliL_->setText(shownText(member(data, "fanli")));

    // Row 0 is the header and assign() drops earlier rows, so a second reply would replace the
    // table, not extend it.
    dataSource.assign(1, nlohmann::json{{"item1", "等级"}, {"item2", "充值"}});
    if (const Field vip = member(data, "vipList"); vip && vip->is_array()) {
        for (const auto& row : *vip) {
            // The size includes the header: after 100 accepted levels it is 101, and the next row
            // is the first to be dropped.
            if (dataSource.size() > kMaxVipRows) {
                log("welfare reply: VIP rows past " + std::to_string(kMaxVipRows) + " dropped");
                break;
            }
            dataSource.push_back(row);
        }
    }

    // The 64 is the box margin of 16 and the text's own 16, on both sides. The width is set before
    // the text, and rows() and maxHeight() are read after both.
    const double width = std::max(0.0, view()->bounds().size.width - 64);
    fuliL_->place({{16, 44}, {width, 0}});
    fuliL_->w = width;
    const Field box = member(data, "box_content");
    fuliL_->setShownText(trimmedWhitespaceAndNewlineString(box && box->is_string() ? box->get<std::string>()
                                                                                   : shownText(box)),
                         context().services.fonts());
    // Up to three lines are shown whole with no button; from four lines on, the text starts folded
    // and its button unselected to match.
    if (fuliL_->rows() < 4) {
        fuliH = fuliL_->maxHeight();
        fuliBtn_->setHidden(true);
        fuliBottom = kShortTextBottom;
    } else {
        fuliH = foldedTextHeight();
        fuliBtn_->setHidden(false);
        fuliBtn_->setSelected(false);
        fuliBottom = kFoldButtonSpace;
    }

    const size_t rows = dataSource.size();
    tableViewH = static_cast<double>(rows) * kRowHeight;
    // The count includes the header, so the button appears from three levels up. Unlike the text,
    // the table starts unfolded: tableViewH covers every row, and the button must be selected to
    // agree with it.
    if (rows < 4) {
        tableViewBottom = 0;
        vipBtn_->setHidden(true);
    } else {
        tableViewBottom = kFoldButtonSpace;
        vipBtn_->setHidden(false);
        vipBtn_->setSelected(true);
    }
    // The table makes cells for its frame as it reloads: size it first.
    layoutBoxes();
    tableView().reloadData();
}

std::shared_ptr<ui::TableViewCell> HVWelfareVC::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVWelfareVipCell>(tableView().dequeueReusableCell(HVWelfareVipCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    // The frame goes before setDic(), which divides the cell's width into columns.
    cell->setFrame({{0, 0}, {tableView().bounds().size.width, kRowHeight}});
    cell->setIsFirst(path.row == 0);
    if (row < dataSource.size()) cell->setDic(dataSource[row]);
    return cell;
}

void HVWelfareVC::doFanliBtnClick() {
    if (ui::TabBarController* tabs = tabBarController()) tabs->setSelectedIndex(4);
}

// Flips the button first, then picks the height from its new state. With six rows the table goes
// between 264 and 176; dataSource keeps all its rows, and the shorter frame hides the rest.
void HVWelfareVC::doVipBtnClick() {
    vipBtn_->setSelected(!vipBtn_->selected());
    tableViewH = vipBtn_->selected() ? static_cast<double>(dataSource.size()) * kRowHeight : kFoldedTableHeight;
    layoutBoxes();
    tableView().reloadData();
}

// Only the label's height changes: the full text stays in the label, and fuliBottom stays as it is
// because the button remains visible.
void HVWelfareVC::showFuliOrClose() {
    fuliBtn_->setSelected(!fuliBtn_->selected());
    fuliH = fuliBtn_->selected() ? fuliL_->maxHeight() : foldedTextHeight();
    layoutBoxes();
}

}  // namespace hv
