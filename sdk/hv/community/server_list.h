// HVServerVC: the server-opening page of the welfare tab, a paged list of the game's servers with
// their opening times and whether each is open, under a note when the game opens servers by
// itself. It has no pull-down header: its first page loads once, with its view. Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>

namespace hv {

class HVServerCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVServerCell";
    static constexpr const char* kOpenText = "已开服";
    static constexpr const char* kNotOpenText = "未开服";
    HVServerCell();
    std::string_view kind() const override { return "HVServerCell"; }
    void describe(nlohmann::json& out) const override;
    void layoutSubviews() override;

    const nlohmann::json& dic() const { return dic_; }
    void setDic(nlohmann::json dic);

    platform::ui::Label& statusL() { return *statusL_; }
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::Label& serverL() { return *serverL_; }
    platform::ui::ImageView& pointIcon() { return *pointIcon_; }

private:
    nlohmann::json dic_ = nlohmann::json::object();
    std::shared_ptr<platform::ui::Label> statusL_, timeL_, serverL_;
    std::shared_ptr<platform::ui::ImageView> pointIcon_;
};

class HVServerVC : public AccountListPage {
public:
    static constexpr double kRowHeight = 44;
    static constexpr const char* kNoteTitle = "开服说明：动态开服";
    static constexpr const char* kNoteText =
        "动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准";

    explicit HVServerVC(AccountListContext context) : AccountListPage(std::move(context)) {}
    std::string_view kind() const override { return "HVServerVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

    // The dynamic-opening note, built on first read; the table's header while the game opens
    // servers by itself.
    platform::ui::View& headView();

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    void load(bool isHeader);
    std::shared_ptr<platform::ui::View> headView_;
};

}  // namespace hv
