// The sub-account chooser.
#include "sdk/hv/login/sub_account_chooser.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/ui/text_length.h"
#include "sdk/hv/ui/toast.h"

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/hud.h"

namespace hv {

namespace ui = platform::ui;

namespace {

// Lists the player's sub-accounts and lets one be chosen, added or left. Loading and adding both
// turn the server's entries into models and put them in rows_, which the table reads on each
// reload. A tapped row is first reported to the server, and only its consent passes the model on
// to loginBlock. A refusal goes through an alert to doLogout, which empties the list and removes
// the view. Replies and alert answers that touch the view reach it through a weak pointer.
std::string textAt(const nlohmann::json& entry, std::string_view key) {
    return textForState(member(entry, key)).value_or(std::string());
}

// Wraps a callback so that it does nothing once the chooser is gone. The locked pointer also keeps
// the view alive while the callback runs, so the callback may remove it from its parent.
template <typename F>
auto guarded(const std::weak_ptr<ui::View>& weak, F f) {
    return [weak, f](auto&&... args) {
        if (auto self = std::static_pointer_cast<HVSubView>(weak.lock())) f(*self, args...);
    };
}

}  // namespace

std::optional<HVSubViewModel> HVSubViewModel::fromJson(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    HVSubViewModel model{textAt(entry, "nickname"), textAt(entry, "username"), textAt(entry, "sign"),
                         textAt(entry, "login_time"), textAt(entry, "lasttime")};
    // A login needs these three, so an entry with a username and a sign but no login_time gives no
    // model. An empty nickname or lasttime is accepted.
    if (model.username.empty() || model.sign.empty() || model.login_time.empty()) return std::nullopt;
    return model;
}

HVSubView::HVSubView(ui::AppServices& services, ShareVale& vale, Transport& transport, platform::DeviceIdentifier& device)
    : View(ui::Rect{{0, 0}, {kWidth, kHeight}}), services_(services), vale_(vale), transport_(transport), device_(device) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor(ui::Color::white());
    iconView_ = ui::makeView<ui::ImageView>(ui::Rect{{15, 10}, {30, 30}});
    iconView_->setAccessibilityId("hv.subAccounts.head");
    iconView_->setCornerRadius(15);
    iconView_->setClipsToBounds(true);
    addSubview(iconView_);
    nameL_ = ui::makeView<ui::Label>(ui::Rect{{55, 10}, {kWidth - 110, 30}});
    nameL_->setAccessibilityId("hv.subAccounts.name");
    nameL_->setAlignment(ui::TextAlignment::Center);
    addSubview(nameL_);
    table_ = ui::makeView<ui::TableView>(ui::Rect{{0, 50}, {kWidth, kHeight - 50 - 60}});
    table_->setAccessibilityId("hv.subAccounts.list");
    table_->setBackgroundColor(ui::Color::clear());
    table_->setRowHeight(kRowHeight);
    table_->dataSource.numberOfRows = [this](ui::TableView&, int) { return static_cast<int>(rows_.size()); };
    table_->dataSource.cellForRow = [this](ui::TableView& table, ui::IndexPath path) {
        auto cell = table.dequeueReusableCell("HVSubViewCell");
        if (!cell) cell = std::make_shared<ui::TableViewCell>("HVSubViewCell");
        cell->setAccessibilityId("hv.subAccounts.row");
        const HVSubViewModel& model = rows_.at(static_cast<size_t>(path.row));
        // A reused cell already carries its labels and is found by their ids; they are built only
        // for a new cell.
        auto* name = dynamic_cast<ui::Label*>(cell->viewWithAccessibilityId("hv.subAccounts.nickname"));
        if (!name) {
            auto made = ui::makeView<ui::Label>(ui::Rect{{15, 0}, {kWidth - 115, kRowHeight}});
            made->setAccessibilityId("hv.subAccounts.nickname");
            name = made.get();
            cell->addSubview(made);
            auto last = ui::makeView<ui::Label>(ui::Rect{{kWidth - 95, 0}, {80, kRowHeight}});
            last->setAlignment(ui::TextAlignment::Right);
            last->setAccessibilityId("hv.subAccounts.last");
            last->setText("上次登录");
            cell->addSubview(last);
        }
        name->setText(model.nickname);
        const nlohmann::json lastUsed = model.lasttime;
        // This is set for every row, shown or hidden, because a reused cell keeps the state of the
        // row it showed before.
        cell->viewWithAccessibilityId("hv.subAccounts.last")->setHidden(!boolOfValue(&lastUsed));
        return cell;
    };
    table_->delegate.didSelectRow = [this](ui::TableView&, ui::IndexPath path) {
        // A row index beyond the current list is ignored. A negative one turns into a huge
        // unsigned number and fails the same test.
        if (static_cast<size_t>(path.row) < rows_.size()) checkLoginDataWithModel(rows_[static_cast<size_t>(path.row)]);
    };
    addSubview(table_);

    // Adding a sub-account and leaving for another account, side by side under the list.
    const double half = (kWidth - 45) / 2;
    // The 45 points taken off the width are three gaps of 15: left, middle and right. With a width
    // of 300 each button would be 127.5 wide, the second running from 157.5 to 285.
    auto add = ui::makeView<ui::Button>(ui::Rect{{15, kHeight - 50}, {half, 40}});
    add->setAccessibilityId("hv.subAccounts.add");
    add->setTitle("添加小号");
    add->setTitleColor(ui::Color::white());
    add->setBackgroundColor(colorWithHexString("#6137E7"));
    add->setCornerRadius(5);
    add->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { addSub(); });
    addSubview(add);
    auto leave = ui::makeView<ui::Button>(ui::Rect{{30 + half, kHeight - 50}, {half, 40}});
    leave->setAccessibilityId("hv.subAccounts.leave");
    leave->setTitle("切换账号");
    leave->setTitleColor(colorWithHexString("#999999"));
    leave->setBorderWidth(1);
    leave->setBorderColor(colorWithHexString("#999999"));
    leave->setCornerRadius(5);
    leave->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doLogout(); });
    addSubview(leave);
}

// The fields shared by listing and adding; each caller adds its own to the copy it gets. The login
// record uses other field names and builds its own set.
Params HVSubView::accountParams() const {
    Params params;
    params.setField("z", vale_.userName()).setField("c", vale_.gameID()).setField("e", vale_.chanelid());
    params.setField("f", vale_.appID());
    return params;
}

std::vector<HVSubViewModel> HVSubView::modelsOf(const nlohmann::json& data) {
    std::vector<HVSubViewModel> models;
    if (data.is_array())
        for (const auto& entry : data) {
            // The limit counts the models kept, not the entries read, so unusable entries do not
            // use up places.
            if (models.size() >= kMaxRows) break;
            if (auto model = HVSubViewModel::fromJson(entry)) models.push_back(std::move(*model));
        }
    return models;
}

// The rows are replaced before the reload, since the table asks for their number and content
// through rows_.
void HVSubView::setRows(std::vector<HVSubViewModel> rows) {
    rows_ = std::move(rows);
    table_->reloadData();
}

// Shows the account name at once and asks for the list. Usable entries bring the head image and
// the rows; a reply with none sets the placeholder image, shows the server's message and leaves
// the present rows alone.
void HVSubView::loadData() {
    nameL_->setText(vale_.userName().value_or(""));
    Params params = accountParams();
    params.setField("t", std::string("ios"));
    transport_.postScrambledPath(
        path::kSubAccountsAtLogin, params,
        guarded(weak_from_this(), [](HVSubView& self, std::optional<nlohmann::json> reply) {
            const Field data = replyMember(reply, "data");
            const std::string placeholder = sdkImageName(self.services_, "hv_noPic.png");
            // Entries no sub-account can be made of count as none.
            auto rows = modelsOf(data.value_or(nlohmann::json()));
            if (!rows.empty()) {
                const Field head = replyMember(reply, "headimage");
                // A head image that is missing or not a string becomes an empty address, passed
                // along with the placeholder.
                self.services_.remoteImages().setImageWithURL(
                    *self.iconView_, head && head->is_string() ? head->get<std::string>() : "", placeholder);
                self.setRows(std::move(rows));
                return;
            }
            self.iconView_->setImage(self.services_.images(), placeholder);
            CXRMessage::showMessage(self.services_, textForState(replyMember(reply, "msg")), self);
        }),
        [](std::optional<TransportError>) {});
}

void HVSubView::addSub() {
    platform::Alert alert;
    alert.title = "添加新小号";
    alert.textFields.push_back({"名称不能超过8个字符", "", false});
    alert.buttons.push_back({"取消", platform::AlertButtonStyle::Destructive, {}});
    alert.buttons.push_back({"确认", platform::AlertButtonStyle::Default, {}});
    alert.onButton = guarded(weak_from_this(), [](HVSubView& self, const platform::AlertAnswer& answer) {
        // Buttons are numbered in the order they were added, so 1 is the confirming one and 0
        // cancels.
        if (answer.buttonIndex != 1) return;
        self.services_.keyboard().endEditing();
        const std::string name = answer.fieldTexts.empty() ? std::string() : answer.fieldTexts[0];
        // The length is counted in UTF-16 units. Three Chinese characters of the basic plane count
        // as 3, while an emoji outside it counts as 2, so four such emoji just fit and five are
        // refused.
        const size_t length = utf16Length(name);
        if (length >= 1 && length <= 8)
            self.addSubNameWithName(name);
        else
            CXRMessage::showMessage(self.services_, std::string("请输入有效字符"), self);
    });
    services_.alerts().present(std::move(alert));
}

// Both outcomes have to hide the loading sign put up here, or it would stay over the chooser.
void HVSubView::addSubNameWithName(const std::string& name) {
    ui::LoadingHud::show(*this, &services_.application().loop());
    Params params = accountParams();
    params.setField("x", name).setField("t", std::string("ios"));
    auto weak = weak_from_this();
    transport_.postScrambledPath(
        path::kAddSubAccount, params,
        guarded(weak, [](HVSubView& self, std::optional<nlohmann::json> reply) {
            ui::LoadingHud::hide(self);
            if (integerOf(replyMember(reply, "code")) == 1) {
                // The reply carries the list itself, so it replaces the rows as a whole and no
                // second loadData is needed.
                self.setRows(modelsOf(replyMember(reply, "data").value_or(nlohmann::json())));
                return;
            }
            CXRMessage::showMessage(self.services_, textForState(replyMember(reply, "msg")));
        }),
        guarded(weak, [](HVSubView& self, std::optional<TransportError>) { ui::LoadingHud::hide(self); }));
}

// Reports the chosen sub-account and waits for the answer: an "a" of 1 or more lets the login go
// on, anything less shows the reason in "b". The chooser does not remove itself on success; that
// is up to loginBlock.
void HVSubView::checkLoginDataWithModel(const HVSubViewModel& model) {
    ui::LoadingHud::show(*this, &services_.application().loop());
    Params params;
    params.setField("username", vale_.userName()).setField("cpsId", vale_.chanelid()).setField("gid", vale_.gameID());
    params.setField("xh", model.username).setField("login_device", vale_.phoneType());
    params.setField("imeil", device_.value());
    auto weak = weak_from_this();
    transport_.postForm(
        path::kLoginRecord, params,
        guarded(weak, [model](HVSubView& self, nlohmann::json reply) {
            ui::LoadingHud::hide(self);
            if (integerOf(member(reply, "a")) >= 1) {
                if (self.loginBlock) self.loginBlock(model);
                return;
            }
            // A refusal without a reason shows none, not "(null)".
            self.showAlterWithTitle(textForState(member(reply, "b")).value_or(std::string()));
        }),
        guarded(weak, [](HVSubView& self, TransportError) {
            // A failed request only shows a message and leaves the list up, so the player can tap
            // a row again. A refusal by the server ends in doLogout instead.
            ui::LoadingHud::hide(self);
            CXRMessage::showMessage(self.services_, std::string("服务器错误"), self);
        }));
}

void HVSubView::showAlterWithTitle(const std::string& message) {
    platform::Alert alert;
    alert.title = "提示";
    alert.message = message;
    alert.buttons.push_back({"确定", platform::AlertButtonStyle::Default, {}});
    // The alert has one button, so the answer is not looked at: any answer leaves the chooser.
    alert.onButton = guarded(weak_from_this(), [](HVSubView& self, const platform::AlertAnswer&) { self.doLogout(); });
    services_.alerts().present(std::move(alert));
}

void HVSubView::doLogout() {
    // The parent may hold the last reference to this view, so a local one keeps it alive until the
    // method returns.
    auto self = shared_from_this();
    // The rows are emptied before the reload so that the table drops the old account's entries.
    rows_.clear();
    table_->reloadData();
    removeFromSuperview();
}

}  // namespace hv
