// HVWelfareVC: the welfare page of the welfare tab: the rebate box, the VIP level table that folds
// to three levels, and the benefits text that folds to three lines. It loads once, when its view
// loads. Built on the list-page base for its table, toasts and context; it pages nothing. Main
// thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/ui/show_label.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"

#include <memory>

namespace hv {

class HVWelfareVipCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVWelfareVipCell";
    static constexpr int kLevelTag = 10;
    static constexpr int kRechargeTag = 11;
    HVWelfareVipCell();
    std::string_view kind() const override { return "HVWelfareVipCell"; }
    void describe(nlohmann::json& out) const override;

    bool isFirst() const { return isFirst_; }
    // The header style for the first row, the plain one for the others.
    void setIsFirst(bool first);
    const nlohmann::json& dic() const { return dic_; }
    // "item1" in the level column, "item2" in the recharge column.
    void setDic(nlohmann::json dic);

private:
    bool isFirst_ = false;
    nlohmann::json dic_ = nlohmann::json::object();
};

class HVWelfareVC : public AccountListPage {
public:
    static constexpr double kRowHeight = 44;
    // The VIP table folded: the header row and three levels.
    static constexpr double kFoldedTableHeight = 176;
    // Room below the table and below the text for their fold buttons.
    static constexpr double kFoldButtonSpace = 44;
    static constexpr double kShortTextBottom = 16;
    // VIP rows a reply may bring; the rest is dropped with a log line.
    static constexpr size_t kMaxVipRows = 100;

    explicit HVWelfareVC(AccountListContext context) : AccountListPage(std::move(context)) {}
    std::string_view kind() const override { return "HVWelfareVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void loadData();
    // The rebate button: the user centre's customer-service tab.
    void doFanliBtnClick();
    void doVipBtnClick();
    void showFuliOrClose();

    platform::ui::View& fanliView() { return *fanliView_; }
    platform::ui::Label& fanliL() { return *fanliL_; }
    platform::ui::Button& fanliBtn() { return *fanliBtn_; }
    platform::ui::View& vipView() { return *vipView_; }
    platform::ui::Button& vipBtn() { return *vipBtn_; }
    HVShowLabel& fuliL() { return *fuliL_; }
    platform::ui::Button& fuliBtn() { return *fuliBtn_; }
    platform::ui::View& fuliView() { return *fuliView_; }
    platform::ui::ScrollView& contentView() { return *content_; }

    // The heights and spaces the layout follows.
    double tableViewH = 0;
    double tableViewBottom = kFoldButtonSpace;
    double fuliH = 0;
    double fuliBottom = kFoldButtonSpace;

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    void show(const nlohmann::json& data);
    double foldedTextHeight();
    void layoutBoxes();

    std::shared_ptr<platform::ui::ScrollView> content_;
    std::shared_ptr<platform::ui::View> fanliView_, vipView_, fuliView_;
    std::shared_ptr<platform::ui::Label> fanliL_;
    std::shared_ptr<platform::ui::Button> fanliBtn_, vipBtn_, fuliBtn_;
    std::shared_ptr<HVShowLabel> fuliL_;
};

}  // namespace hv
