// HVUserMsgVC: the message centre ("消息中心"). It pages the player's messages, marks unread ones
// with a dot, opens a tapped message's page and then tells the server it was read; the opener
// hears each confirmed read through `refreshBlock`. Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <set>
#include <string>

namespace hv {

// One message, read from its reply entry ("id" fills `msgId`).
struct HVUserMsgModel {
    Field msgId, status, title, content, addtime, url;
    static HVUserMsgModel fromJson(const nlohmann::json& entry);
    bool isRead() const { return flagOf(status); }
};

class HVUserMsgCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVUserMsgCell";
    explicit HVUserMsgCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVUserMsgCell"; }

    void setModel(const HVUserMsgModel& model);
    platform::ui::ImageView& iconView() { return *iconView_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::Label& showL() { return *showL_; }
    // The unread dot.
    platform::ui::View& pointView() { return *pointView_; }
    // The time and the summary keep to the row's right edge, whatever the row's width.
    void layoutSubviews() override;

private:
    HVUserMsgModel model_;
    std::shared_ptr<platform::ui::ImageView> iconView_;
    std::shared_ptr<platform::ui::Label> nameL_, timeL_, showL_;
    std::shared_ptr<platform::ui::View> pointView_;
};

class HVUserMsgVC : public AccountListPage {
public:
    static constexpr double kRowHeight = 82;
    explicit HVUserMsgVC(AccountListContext context) : AccountListPage(std::move(context)) {}
    std::string_view kind() const override { return "HVUserMsgVC"; }

    // Called once for each message the server confirms as read; may be empty.
    std::function<void()> refreshBlock;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }
    // Opens the row's page, then marks it read when it is not.
    void didSelectRow(int row);
    void readNewsWithModel(const HVUserMsgModel& model, int row);

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    void load(bool isHeader);
    // Ids whose read mark is on its way: a second tap meanwhile sends no second mark.
    std::set<std::string> marking_;
};

}  // namespace hv
