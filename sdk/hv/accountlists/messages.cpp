// The message centre: the paged list, opening a message and its read mark.
#include "sdk/hv/accountlists/messages.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/ui/navigation_controller.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

// Shows the player's messages as a paged list and marks a message read once it is opened. The page
// keeps the raw reply entries in dataSource; a model is built from an entry whenever a row is
// shown or tapped, so a change to a row has to be written into dataSource to last. A tap pushes
// the web page first and then, for an unread message, posts the read mark. The answer is handled
// in readNewsWithModel, which on a confirmed mark updates the entry, reloads its row and calls
// refreshBlock.
HVUserMsgModel HVUserMsgModel::fromJson(const nlohmann::json& entry) {
    return {member(entry, "id"),      member(entry, "status"),  member(entry, "title"),
            member(entry, "content"), member(entry, "addtime"), member(entry, "url")};
}

HVUserMsgCell::HVUserMsgCell(ui::AppServices& services) : TableViewCell(kReuseId) {
    setAccessibilityId("hv.messages.row");
    iconView_ = ui::makeView<ui::ImageView>(ui::Rect{{15, 16}, {50, 50}});
    iconView_->setAccessibilityId("hv.messages.row.icon");
    iconView_->setImage(services.images(), sdkImageName(services, "hv_tab_msgIcon.png"));
    addSubview(iconView_);
    nameL_ = addLabel(*this, {{75, 16}, {180, 22}}, 15, colorWithHexString("#333333"), "hv.messages.row.title");
    timeL_ = addLabel(*this, {{255, 16}, {105, 20}}, 11, colorWithHexString("#999999"), "hv.messages.row.time");
    timeL_->setAlignment(ui::TextAlignment::Right);
    showL_ = addLabel(*this, {{75, 44}, {285, 20}}, 13, colorWithHexString("#959697"), "hv.messages.row.summary");
    // The 8-point square with corner radius 4 draws as a round dot. It overlaps the icon's top
    // right corner, so it is added after the icon to lie above it.
    pointView_ = ui::makeView<ui::View>(ui::Rect{{60, 14}, {8, 8}});
    pointView_->setAccessibilityId("hv.messages.row.unread");
    pointView_->setBackgroundColor(colorWithHexString("#FF3B30"));
    pointView_->setCornerRadius(4);
    addSubview(pointView_);
}

void HVUserMsgCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // As laid out in a 375-point row: a 15-point right margin.
    const double right = bounds().size.width - 15;
    // The time is placed first because the title ends where it begins. In a row 320 wide, right is
    // 305, the time starts at 200, the title gets 125 points and the summary 230; in a very narrow
    // row the widths stop at zero instead of going negative.
    timeL_->setFrame({{right - 105, 16}, {105, 20}});
    nameL_->setFrame({{75, 16}, {std::max(0.0, timeL_->frame().minX() - 75), 22}});
    showL_->setFrame({{75, 44}, {std::max(0.0, right - 75), 20}});
}

// Sets the three labels and the dot on each call, so a reused cell keeps nothing from the message
// it showed before.
void HVUserMsgCell::setModel(const HVUserMsgModel& model) {
    model_ = model;
    nameL_->setText(shownText(model.title));
    timeL_->setText(shownText(model.addtime));
    showL_->setText(shownText(model.content));
    pointView_->setHidden(model.isRead());
}

void HVUserMsgVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    navTitleL().setText("消息中心");
    navTitleL().sizeToFit(context().services.fonts());
    ui::AppServices& services = context().services;
    tableView().registerCell(HVUserMsgCell::kReuseId,
                             [&services](const std::string&) { return std::make_shared<HVUserMsgCell>(services); });
    tableView().setRowHeight(kRowHeight);
    tableView().delegate.didSelectRow = [this](ui::TableView&, ui::IndexPath path) { didSelectRow(path.row); };
    // Comes last, when the cell class, row height and tap handler are in place for the rows it
    // brings.
    tableViewDidTriggerHeaderRefresh();
}

void HVUserMsgVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    const double bar = barHeight();
    tableView().setFrame({{0, bar}, {size.width, std::max(0.0, size.height - bar)}});
}

std::shared_ptr<ui::TableViewCell> HVUserMsgVC::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<HVUserMsgCell>(tableView().dequeueReusableCell(HVUserMsgCell::kReuseId));
    const auto row = static_cast<size_t>(path.row);
    if (row < dataSource.size()) cell->setModel(HVUserMsgModel::fromJson(dataSource[row]));
    return cell;
}

void HVUserMsgVC::load(bool isHeader) {
    Params params;
    params.setField("username", context().vale.userName()).setField("channel", context().vale.chanelid());
    auto weak = weak_from_this();
    loadListPage(path::kMessages, std::move(params), isHeader,
                 [weak](const nlohmann::json& reply, bool header) -> std::optional<ListReply> {
                     // Only a header load tests "a": a value other than 1 shows the text of "b"
                     // and yields no list. A footer reply goes straight on to its rows and page
                     // numbers. The page is held weakly because it may be gone before the reply
                     // arrives.
                     if (header && integerOf(member(reply, "a")) != 1) {
                         if (auto self = std::static_pointer_cast<HVUserMsgVC>(weak.lock()))
                             self->toast(textForState(member(reply, "b")));
                         return std::nullopt;
                     }
                     return ListReply{member(reply, "c"), member(reply, "nowpage"), member(reply, "allnum")};
                 });
}

void HVUserMsgVC::didSelectRow(int row) {
    if (row < 0 || static_cast<size_t>(row) >= dataSource.size()) return;
    const HVUserMsgModel model = HVUserMsgModel::fromJson(dataSource[static_cast<size_t>(row)]);
    AccountListContext& c = context();
    auto web = std::make_shared<HVSuWebVC>(WebPageContext{c.services, c.vale, c.boxAppScheme, c.button, c.log});
    web->name = shownText(model.title);
    web->url = shownText(model.url);
    web->isShowSuperVc = true;
    if (auto* nav = navigationController()) nav->pushViewController(web, true);
    if (!model.isRead()) readNewsWithModel(model, row);
}

void HVUserMsgVC::readNewsWithModel(const HVUserMsgModel& model, int row) {
    const std::string id = textOf(model.msgId);
    if (!marking_.insert(id).second) return;
    Params params;
    params.setValue("id", model.msgId.value_or(nullptr)).setField("username", context().vale.userName());
    auto weak = weak_from_this();
    // Both the reply and the transport error release the id, whatever the reply says, so a mark
    // that failed can be sent again by a later tap. The id is captured by value because the
    // handlers outlive this call.
    const auto done = [id](HVUserMsgVC& self) { self.marking_.erase(id); };
    context().transport.postForm(
        path::kMessageRead, params,
        guarded<HVUserMsgVC>(weak,
                             [row, id, done](HVUserMsgVC& self, const nlohmann::json& reply) {
                                 done(self);
                                 if (integerOf(member(reply, "a")) != 1) return;
                                 // The list may have been reloaded meanwhile: the row is the one with the same id.
                                 auto index = static_cast<size_t>(row);
                                 const auto sameId = [&](size_t i) {
                                     return textOf(member(self.dataSource[i], "id")) == id;
                                 };
                                 // Say row 3 was tapped and a reload put one newer message on top:
                                 // entry 3 now has another id, so the scan from 0 finds the
                                 // message at 4. When it is no longer listed, index ends at the
                                 // size and no row is touched.
                                 if (index >= self.dataSource.size() || !sameId(index)) {
                                     index = 0;
                                     while (index < self.dataSource.size() && !sameId(index)) ++index;
                                 }
                                 if (index < self.dataSource.size()) {
                                     // Written into the stored entry, since cellForRow builds the
                                     // model from it; otherwise the dot would return when the row
                                     // is next shown.
                                     self.dataSource[index]["status"] = "1";
                                     const ui::IndexPath paths[] = {{0, static_cast<int>(index)}};
                                     self.tableView().reloadRows(paths);
                                 }
                                 if (self.refreshBlock) self.refreshBlock();
                             }),
        guarded<HVUserMsgVC>(weak, [done](HVUserMsgVC& self, const TransportError&) { done(self); }));
}

}  // namespace hv
