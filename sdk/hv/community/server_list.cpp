// The server-opening page: its paged list, the dynamic-opening note and the rows.
#include "sdk/hv/community/server_list.h"

#include "sdk/hv/community/welfare_tab.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

namespace hv {

namespace ui = platform::ui;

// Shows a game's servers as a paged list, each row with a dot, a name, an opening time and a
// status badge. The view's loading registers the row class and then requests the first page, since
// nothing else here does. `load` hands the reply's rows and page numbers to the base, and on a
// first page also puts the note above the table or takes it away. Rows are then filled from
// `dataSource` as the table asks for them.
HVServerCell::HVServerCell() : TableViewCell(kReuseId) {
    setAccessibilityId("hv.server.row");
    setBackgroundColor(ui::Color::clear());
    ui::View& content = contentView();
    pointIcon_ = ui::makeView<ui::ImageView>(ui::Rect{{16, 18}, {8, 8}});
    pointIcon_->setAccessibilityId("hv.server.row.point");
    pointIcon_->setCornerRadius(4);
    pointIcon_->setClipsToBounds(true);
    // The dot is drawn from the picture's alpha in the accent colour.
    pointIcon_->setImage(imageWithColor(ui::Color::white()), "hv_server_point");
    pointIcon_->setRendersAsTemplate(true);
    pointIcon_->setTintColor(colorWithHexString(HVSuWelfareVC::kAccent));
    content.addSubview(pointIcon_);
    serverL_ = addLabel(content, {{34, 12}, {130, 20}}, 14, colorWithHexString("#333333"), "hv.server.row.name");
    timeL_ = addLabel(content, {{164, 12}, {130, 20}}, 13, colorWithHexString("#666666"), "hv.server.row.time");
    // The frames of the three labels are only starting values, replaced in `layoutSubviews`; the
    // dot keeps the one it got above.
    statusL_ = addLabel(content, {{0, 11}, {56, 22}}, 12, ui::Color::white(), "hv.server.row.status");
    statusL_->setAlignment(ui::TextAlignment::Center);
    statusL_->setCornerRadius(11);
    statusL_->setClipsToBounds(true);
}

// Places the labels from the right edge, so the name takes what is left. At width 375 the badge
// spans 303 to 359, the time 169 to 299 and the name 34 to 165, with 4 between neighbours. On a
// very narrow row the clamps keep the name's width and the other two labels' positions from going
// negative.
void HVServerCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    statusL_->setFrame({{std::max(0.0, width - 72), 11}, {56, 22}});
    timeL_->setFrame({{std::max(0.0, width - 206), 12}, {130, 20}});
    serverL_->setFrame({{34, 12}, {std::max(0.0, width - 244), 20}});
}

void HVServerCell::setDic(nlohmann::json dic) {
    dic_ = std::move(dic);
    serverL_->setText(shownText(member(dic_, "servername")));
    timeL_->setText(textOf(member(dic_, "day")) + " " + textOf(member(dic_, "hour")));
    // The one flag picks the text, the background and the text colour, and all three are set on
    // both branches because a reused cell still carries the last server's look.
    const bool open = flagOf(member(dic_, "status"));
    statusL_->setText(open ? kOpenText : kNotOpenText);
    statusL_->setBackgroundColor(open ? ui::Color::rgb(211, 211, 211, 1) : colorWithHexString(HVSuWelfareVC::kAccent));
    // White reads on the accent, not on the light grey of an open server.
    statusL_->setTextColor(open ? colorWithHexString("#666666") : ui::Color::white());
}

void HVServerCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    // Read from the same field as the badge, so the two agree once `setDic` has run; before that
    // `dic_` is an empty object.
    out["open"] = flagOf(member(dic_, "status"));
}

void HVServerVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    view()->setBackgroundColor(ui::Color::clear());
    tableView().registerCell(HVServerCell::kReuseId, [](const std::string&) { return std::make_shared<HVServerCell>(); });
    tableView().setBackgroundColor(ui::Color::clear());
    tableView().setRowHeight(kRowHeight);
    tableViewDidTriggerHeaderRefresh();
}

void HVServerVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    tableView().setFrame({{0, 0}, view()->bounds().size});
}

ui::View& HVServerVC::headView() {
    if (headView_) return *headView_;
    // The width is read once, when the note is first built, and both labels are centred across it.
    const double width = view()->bounds().size.width;
    headView_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {width, 80}});
    headView_->setAccessibilityId("hv.server.note");
    auto title = addLabel(*headView_, {{0, 10}, {width, 16}}, 15, ui::Color::black(), "hv.server.note.title");
    // Changes a copy of the label's style and sets it back, so the size and colour given above
    // stay as they are.
    ui::TextStyle style = title->style();
    style.bold = true;
    title->setStyle(style);
    title->setAlignment(ui::TextAlignment::Center);
    title->setText(kNoteTitle);
    auto text = addLabel(*headView_, {{0, 36}, {width, 40}}, 14, darkGray(), "hv.server.note.text");
    text->setNumberOfLines(0);
    text->setAlignment(ui::TextAlignment::Center);
    text->setText(kNoteText);
    return *headView_;
}

void HVServerVC::load(bool isHeader) {
    Params params;
    // The request names only the game, not the account, unlike the post lists, which start from
    // `accountParams()`.
    params.setField("gid", context().vale.gameID());
    auto weak = weak_from_this();
    loadListPage(path::kServerList, std::move(params), isHeader,
                 [weak](const nlohmann::json& reply, bool header) -> std::optional<ListReply> {
                     auto self = std::static_pointer_cast<HVServerVC>(weak.lock());
                     // Only a first page changes the note, so loading further pages leaves it in
                     // place. If the page is already gone the note is skipped, but the reply is
                     // still parsed.
                     if (self && header) {
                         const bool dynamic = flagOf(member(reply, "auto"));
                         // A null header takes the note off again when a later first page no
                         // longer has the flag. `headView()` is called only when the flag is set,
                         // so other games never build it.
                         self->tableView().setTableHeaderView(
                             dynamic ? std::static_pointer_cast<ui::View>(self->headView().shared_from_this()) : nullptr);
                     }
                     return ListReply{member(reply, "lists"), member(reply, "now_page"), member(reply, "total_page")};
                 });
}

std::shared_ptr<ui::TableViewCell> HVServerVC::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVServerCell>(tableView().dequeueReusableCell(HVServerCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    // A row past the end of the data still returns a cell, just without new contents.
    if (row < dataSource.size()) cell->setDic(dataSource[row]);
    return cell;
}

}  // namespace hv
