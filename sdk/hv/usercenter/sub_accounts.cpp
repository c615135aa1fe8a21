// The sub-account page of the user centre and its rows.
#include "sdk/hv/usercenter/sub_accounts.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/ui/text_length.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/hud.h"

#include <algorithm>
#include <numbers>

namespace hv {

namespace ui = platform::ui;

namespace {

// Turns a reply field into display text. Where textForState gives no text the result is an empty
// string, so the models hold plain strings and the labels need no null checks.
std::string entryText(const nlohmann::json& entry, std::string_view key) {
    const Field value = member(entry, key);
    return textForState(value).value_or("");
}

// Makes one label, adds it to the given view and hands it back. It takes no touches, so a tap on
// the text is left to the row beneath.
std::shared_ptr<ui::Label> rowLabel(ui::View& on, const std::string& id, const ui::Rect& frame, double size) {
    auto l = ui::makeView<ui::Label>(frame);
    l->setAccessibilityId(id);
    l->setStyle({.fontSize = size, .color = ui::Color::hex(0x333333)});
    l->setUserInteractionEnabled(false);
    on.addSubview(l);
    return l;
}

}  // namespace

// An entry that is not an object becomes a model of empty strings rather than being skipped, so it
// still counts as a row in setRows.
HVSuSubNameModel HVSuSubNameModel::fromJson(const nlohmann::json& entry) {
    if (!entry.is_object()) return {};
    // The values fill the struct by position, so their order must follow its declaration:
    // rolename, zonename, rolelevel, lasttime, nickname, username. isShow is left out and keeps
    // its default, false.
    return {entryText(entry, "rolename"), entryText(entry, "zonename"), entryText(entry, "rolelevel"), entryText(entry, "lasttime"),
            entryText(entry, "nickname"), entryText(entry, "username")};
}

// Builds the row for a width of 375. The frames of the card, the button and the details view are
// starting values that layoutSubviews works out again from the real width.
HVSuSuNameCell::HVSuSuNameCell(ui::AppServices& services) : TableViewCell(kReuseId) {
    setAccessibilityId("hv.subNames.row");
    setFrame({{0, 0}, {375, HVSuSubNameVC::kCollapsedHeight}});
    bgView_ = ui::makeView<ui::View>(ui::Rect{{15, 5}, {345, 86}});
    bgView_->setAccessibilityId("hv.subNames.card");
    bgView_->setBorderWidth(1);
    bgView_->setBorderColor(colorWithHexString("#6137E7"));
    bgView_->setUserInteractionEnabled(false);
    addSubview(bgView_);
    nameL_ = rowLabel(*this, "hv.subNames.nickname", {{30, 10}, {200, 24}}, 15);
    lastL_ = rowLabel(*this, "hv.subNames.last", {{30, 34}, {120, 18}}, 11);
    lastL_->setText("上次登录");
    lastL_->setTextColor(colorWithHexString("#6137E7"));
    btn_ = ui::makeView<ui::Button>(ui::Rect{{320, 16}, {30, 30}});
    btn_->setAccessibilityId("hv.subNames.expand");
    arrow_ = ui::makeView<ui::ImageView>(ui::Rect{{5, 5}, {20, 20}});
    arrow_->setAccessibilityId("hv.subNames.arrow");
    arrow_->setImage(services.images(), sdkImageName(services, "hv_login_subArrow.png"));
    arrow_->setUserInteractionEnabled(false);
    btn_->addSubview(arrow_);
    btn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doBtnClick(); });
    addSubview(btn_);
    titlesView_ = ui::makeView<ui::View>(ui::Rect{{30, 56}, {300, 30}});
    titlesView_->setAccessibilityId("hv.subNames.details");
    titlesView_->setUserInteractionEnabled(false);
    addSubview(titlesView_);
    // The three detail labels sit inside titlesView_, so hiding that one view hides them together.
    // Their x positions are relative to it: 0, 120 and 190, with the last ending at 300, its
    // starting width.
    roleL_ = rowLabel(*titlesView_, "hv.subNames.role", {{0, 0}, {120, 20}}, 12);
    levelL_ = rowLabel(*titlesView_, "hv.subNames.level", {{120, 0}, {70, 20}}, 12);
    serverL_ = rowLabel(*titlesView_, "hv.subNames.server", {{190, 0}, {110, 20}}, 12);
    // Must come after the button, the arrow and the details view are made, because it uses all
    // three.
    setBtnIsShow(false);
}

void HVSuSuNameCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["expanded"] = btn_->selected();
    out["btnBottom"] = btnBottom_;
}

// Keeps a plain pointer to the page's record, so the record must stay in place while the row is in
// use. A null model clears the pointer but leaves the labels as they were.
void HVSuSuNameCell::setModel(HVSuSubNameModel* model) {
    model_ = model;
    if (!model) return;
    nameL_->setText(model->nickname);
    // The time itself is not displayed. It is wrapped as a JSON value so that boolOfValue can
    // decide whether the last-login label appears at all.
    const nlohmann::json last = model->lasttime;
    lastL_->setHidden(!boolOfValue(&last));
    roleL_->setText("角色名：" + model->rolename);
    levelL_->setText("等级：" + model->rolelevel);
    serverL_->setText("区服：" + model->zonename);
    // A reused cell may still show the state of its previous row, so the expansion is set again
    // from the record.
    setBtnIsShow(model->isShow);
}

// Flips the state on the button and copies it to the record before calling the block. The block
// makes the table reload this row, and both heightForRow and setModel read isShow from the record;
// called earlier, it would bring back the old state.
void HVSuSuNameCell::doBtnClick() {
    const bool show = !btn_->selected();
    setBtnIsShow(show);
    if (model_) model_->isShow = show;
    if (doRefreshBlock) doRefreshBlock(indexPath);
}

// The button's selected flag is the cell's own expansion state: layoutSubviews, describe and
// doBtnClick read it back. A new layout is requested because the card's height depends on it.
void HVSuSuNameCell::setBtnIsShow(bool show) {
    btn_->setSelected(show);
    // Selected, the arrow points down: the same art turned a quarter clockwise.
    arrow_->setTransform(show ? ui::AffineTransform::rotation(std::numbers::pi / 2) : ui::AffineTransform{});
    btnBottom_ = show ? kExpandedButtonBottom : kCollapsedButtonBottom;
    titlesView_->setHidden(!show);
    setNeedsLayout();
}

// The card is 10 shorter than its row: 96 gives 86 when expanded, 66 gives 56 when collapsed. At
// width 375 the card is 345 wide, the button starts at 320 and the details are 300 wide, matching
// the constructor. The lower limit of zero keeps a very narrow row from getting a negative width.
void HVSuSuNameCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    const double height = btn_->selected() ? HVSuSubNameVC::kExpandedHeight : HVSuSubNameVC::kCollapsedHeight;
    bgView_->setFrame({{15, 5}, {std::max(0.0, width - 30), height - 10}});
    btn_->setFrame({{width - 55, 16}, {30, 30}});
    titlesView_->setFrame({{30, 56}, {std::max(0.0, width - 75), 30}});
}

HVSuSubNameVC::HVSuSubNameVC(UserCentreContext context) : context_(std::move(context)) {}

// Creates the views with frames for a 375 by 667 screen; viewWillLayoutSubviews places them again
// for the actual size. A radius of 25 makes the 50 wide avatar round.
void HVSuSubNameVC::loadView() {
    ViewController::loadView();
    view()->setAccessibilityId("hv.subNames");
    view()->setBackgroundColor(ui::Color::white());
    iconView_ = ui::makeView<ui::ImageView>(ui::Rect{{15, 80}, {50, 50}});
    iconView_->setAccessibilityId("hv.subNames.avatar");
    iconView_->setCornerRadius(25);
    view()->addSubview(iconView_);
    nameL_ = rowLabel(*view(), "hv.subNames.account", {{75, 92}, {200, 26}}, 16);
    addBtn_ = ui::makeView<ui::Button>(ui::Rect{{275, 90}, {85, 30}});
    addBtn_->setAccessibilityId("hv.subNames.add");
    addBtn_->setTitle("添加小号");
    addBtn_->setTitleColor(colorWithHexString("#6137E7"));
    addBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { addSubName(); });
    view()->addSubview(addBtn_);
    tableView_ = ui::makeView<ui::TableView>(ui::Rect{{0, 140}, {375, 420}});
    tableView_->setAccessibilityId("hv.subNames.list");
    view()->addSubview(tableView_);
    logoutBtn_ = ui::makeView<ui::Button>(ui::Rect{{15, 580}, {345, 44}});
    logoutBtn_->setAccessibilityId("hv.subNames.logout");
    logoutBtn_->setTitle("退出登录");
    logoutBtn_->setTitleColor(ui::Color::white());
    logoutBtn_->setBackgroundColor(colorWithHexString("#6137E7"));
    logoutBtn_->setCornerRadius(22);
    logoutBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doLogout(); });
    view()->addSubview(logoutBtn_);
}

void HVSuSubNameVC::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    // On the upright design screen (667 high) the control sits at 580, 43 above the bottom.
    const double logoutY = std::max(tableView_->frame().minY(), size.height - 44 - 43);
    // Beside a screen's cutout the header and the logout control keep out of its side strips.
    const ui::Insets sides = ui::unsafeSides(*view());
    // With no side insets and a width of 375, left is 15 and right is 360, so the add button
    // starts at 275 and the name gets 360 - 85 - 15 - 60 = 200.
    const double left = sides.left + 15, right = size.width - sides.right - 15;
    iconView_->setFrame({{left, 80}, {50, 50}});
    nameL_->setFrame({{left + 60, 92}, {std::max(0.0, right - 85 - left - 60), 26}});
    addBtn_->setFrame({{right - 85, 90}, {85, 30}});
    // Read before the new frame is set, since the comparison below needs the previous width.
    const double oldWidth = tableView_->bounds().size.width;
    // The list ends 20 above the logout control. On a screen 375 high logoutY is 288, which leaves
    // it 128. Below a height of 227 logoutY stops at 140, the list's top, and the list's height
    // becomes 0.
    tableView_->setFrame({{0, 140}, {size.width, std::max(0.0, logoutY - 20 - 140)}});
    // Rows made at the old width take the new one.
    if (oldWidth != size.width) tableView_->reloadData();
    logoutBtn_->setFrame({{left, logoutY}, {std::max(0.0, right - left), 44}});
}

void HVSuSubNameVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("小号管理");
    // iconUrl is read here, when the view loads, so the presenter has to set it beforehand.
    context_.services.remoteImages().setImageWithURL(*iconView_, iconUrl, sdkImageName(context_.services, "hv_noPic.png"));
    nameL_->setText(context_.vale.userName().value_or(""));
    ui::TableView& table = *tableView_;
    table.dataSource.numberOfRows = [this](ui::TableView&, int) { return static_cast<int>(dataSource_.size()); };
    // Callbacks that may run after the page has gone hold it weakly and lock it first. This needs
    // the page to be owned by a shared_ptr. The later static casts back to HVSuSubNameVC hold
    // because the pointer was taken from this very object.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    table.dataSource.cellForRow = [this, weak](ui::TableView& t, ui::IndexPath path) -> std::shared_ptr<ui::TableViewCell> {
        auto cell = std::dynamic_pointer_cast<HVSuSuNameCell>(t.dequeueReusableCell(HVSuSuNameCell::kReuseId));
        if (!cell) cell = std::make_shared<HVSuSuNameCell>(context_.services);
        cell->indexPath = path;
        // The cell gets the address of an element of dataSource_, which lets a tap on its arrow
        // write isShow straight into the page's record. at() throws if the table asks for a row
        // beyond the list.
        cell->setModel(&dataSource_.at(static_cast<size_t>(path.row)));
        // Set again on each use of the cell. The row is checked against the current list, because
        // a reply may have replaced it with a shorter one since the cell was set up.
        cell->doRefreshBlock = [weak](ui::IndexPath row) {
            auto page = std::static_pointer_cast<HVSuSubNameVC>(weak.lock());
            if (!page || static_cast<size_t>(row.row) >= page->dataSource_.size()) return;
            const ui::IndexPath rows[] = {row};
            page->tableView_->reloadRows(rows);
            // An opened row's details may lie below the list's edge (held landscape the list is short).
            if (page->dataSource_[static_cast<size_t>(row.row)].isShow)
                page->tableView_->scrollToRow(row, ui::ScrollPosition::None, true);
        };
        return cell;
    };
    // Takes the height from the record, not the cell, so it also works for rows that have no cell.
    // A row outside the list counts as collapsed.
    table.delegate.heightForRow = [this](ui::TableView&, ui::IndexPath path) {
        const size_t row = static_cast<size_t>(path.row);
        return row < dataSource_.size() && dataSource_[row].isShow ? kExpandedHeight : kCollapsedHeight;
    };
    table.delegate.didSelectRow = [this](ui::TableView&, ui::IndexPath path) {
        if (static_cast<size_t>(path.row) < dataSource_.size())
            showEditSubnameAlterWithModel(dataSource_[static_cast<size_t>(path.row)]);
    };
    // Comes last, so the table already has its data source and delegate when a reply fills the
    // rows.
    loadData();
}

void HVSuSubNameVC::toast(const std::optional<std::string>& message) {
    CXRMessage::showMessage(context_.services, message, *view());
}

// Fetches the whole list again; it also runs after a successful add or rename. A reply whose "a"
// is not 1 leaves the present rows untouched and shows nothing, while a transport failure shows a
// toast. A missing "c" is passed on as JSON null, which empties the list.
void HVSuSubNameVC::loadData() {
    Params params;
    params.setField("username", context_.vale.userName()).setField("gid", context_.vale.gameID());
    params.setField("cpsId", context_.vale.chanelid()).setField("appid", context_.vale.appID());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    context_.transport.postScrambledPath(
        path::kMySubAccounts, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto page = std::static_pointer_cast<HVSuSubNameVC>(weak.lock());
            if (!page || integerOf(replyMember(reply, "a")) != 1) return;
            page->setRows(replyMember(reply, "c").value_or(nlohmann::json()));
        },
        [weak](std::optional<TransportError>) {
            if (auto page = std::static_pointer_cast<HVSuSubNameVC>(weak.lock())) page->toast(std::string(kServerErrorText));
        });
}

void HVSuSubNameVC::setRows(const nlohmann::json& list) {
    std::vector<HVSuSubNameModel> rows;
    if (list.is_array())
        for (const auto& entry : list) {
            // Tested before the push, so exactly 500 rows are kept and a 501st entry writes the
            // log line and ends the loop.
            if (rows.size() >= kMaxRows) {
                context_.logLine("sub-accounts: rows past " + std::to_string(kMaxRows) + " dropped");
                break;
            }
            rows.push_back(HVSuSubNameModel::fromJson(entry));
        }
    // This frees the old records, to which cells may still point. The table must be reloaded
    // straight afterwards so that its rows are bound to the new ones.
    dataSource_ = std::move(rows);
    tableView_->reloadData();
}

// The name dialog shared by adding and renaming. It checks the answer and passes a valid name to
// `use` along with the page, which is locked for the duration of that call.
void HVSuSubNameVC::askName(std::string title, std::function<void(HVSuSubNameVC&, const std::string&)> use) {
    platform::Alert alert;
    alert.title = std::move(title);
    alert.textFields.push_back({"名称不能超过8个字符", "", false});
    alert.buttons.push_back({"取消", platform::AlertButtonStyle::Destructive, {}});
    alert.buttons.push_back({"确认", platform::AlertButtonStyle::Default, {}});
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    alert.onButton = [weak, use = std::move(use)](const platform::AlertAnswer& answer) {
        auto page = std::static_pointer_cast<HVSuSubNameVC>(weak.lock());
        // Buttons are numbered in the order they were added: 0 cancels and 1 confirms. Changing
        // that order means changing this test.
        if (!page || answer.buttonIndex != 1) return;
        page->context_.services.keyboard().endEditing();
        const std::string name = answer.fieldTexts.empty() ? std::string() : answer.fieldTexts[0];
        // Counted in UTF-16 units, not bytes. Eight common Chinese characters are 8 and pass,
        // though they take 24 bytes in UTF-8; an emoji outside the basic plane counts as 2, so
        // five of them make 10 and are refused.
        const size_t length = utf16Length(name);
        if (length >= 1 && length <= 8)
            use(*page, name);
        else
            page->toast(std::string("请输入有效字符"));
    };
    context_.services.alerts().present(std::move(alert));
}

void HVSuSubNameVC::addSubName() {
    askName("添加新小号", [](HVSuSubNameVC& page, const std::string& name) { page.addSubNameWithName(name); });
}

void HVSuSubNameVC::showEditSubnameAlterWithModel(const HVSuSubNameModel& model) {
    // The model is captured by copy. The caller passes a reference into dataSource_, and a list
    // reply arriving while the dialog is open would destroy that record.
    askName("修改小号昵称", [model](HVSuSubNameVC& page, const std::string& name) {
        page.doEditSubNameWithModel(model, name);
    });
}

// Shows the loading sign before sending, and both callbacks take it down. The new account is not
// added locally: success reloads the list from the server.
void HVSuSubNameVC::addSubNameWithName(const std::string& name) {
    ui::LoadingHud::show(*view(), &context_.services.application().loop());
    Params params;
    params.setField("z", context_.vale.userName()).setField("c", context_.vale.gameID());
    params.setField("e", context_.vale.chanelid()).setField("f", context_.vale.appID()).setField("x", name);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    context_.transport.postScrambledPath(
        path::kAddSubAccount, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto page = std::static_pointer_cast<HVSuSubNameVC>(weak.lock());
            if (!page) return;
            ui::LoadingHud::hide(*page->view());
            // This reply carries its result in "code" and "msg", unlike the list and rename
            // replies, which use "a" for the result.
            if (integerOf(replyMember(reply, "code")) == 1) {
                page->loadData();
                return;
            }
            page->toast("小号" + textOf(replyMember(reply, "msg")));
        },
        [weak](std::optional<TransportError>) {
            if (auto page = std::static_pointer_cast<HVSuSubNameVC>(weak.lock())) ui::LoadingHud::hide(*page->view());
        });
}

void HVSuSubNameVC::doEditSubNameWithModel(const HVSuSubNameModel& model, const std::string& nickname) {
    Params params;
    params.setField("username", context_.vale.userName()).setField("gid", context_.vale.gameID());
    // "username" above is the signed-in account, while "xiaohao" carries the username of the
    // sub-account being renamed. The nickname is not used to identify it.
    params.setField("appid", context_.vale.appID()).setField("xiaohao", model.username);
    params.setField("nickname", nickname);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    context_.transport.postScrambledPath(
        path::kRenameSubAccount, params,
        [weak](std::optional<nlohmann::json> reply) {
            auto page = std::static_pointer_cast<HVSuSubNameVC>(weak.lock());
            if (!page) return;
            if (integerOf(replyMember(reply, "a")) == 1) {
                page->loadData();
                return;
            }
            // The server's text may be absent, so the optional is handed to toast as it is.
            page->toast(textForState(replyMember(reply, "b")));
        },
        [weak](std::optional<TransportError>) {
            if (auto page = std::static_pointer_cast<HVSuSubNameVC>(weak.lock())) page->toast(std::string(kServerErrorText));
        });
}

// Passes the request to whoever set logoutBlock and does nothing when it is empty. The page does
// not run the context's loginOut itself.
void HVSuSubNameVC::doLogout() {
    if (logoutBlock) logoutBlock();
}

}  // namespace hv
