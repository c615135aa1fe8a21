// HVActivityVC: the activities page of the welfare tab, a paged list of the game's activity posts
// whose rows open their web pages; an empty list shows a note. Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>

namespace hv {

class HVActivityCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVActivityCell";
    explicit HVActivityCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVActivityCell"; }
    void describe(nlohmann::json& out) const override;
    void layoutSubviews() override;
    double fittingHeight(double width) const override;

    const nlohmann::json& dic() const { return dic_; }
    void setDic(nlohmann::json dic);

    platform::ui::View& bgView() { return *bgView_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& tagL() { return *tagL_; }
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::ImageView& picView() { return *picView_; }

private:
    platform::ui::AppServices& services_;
    nlohmann::json dic_ = nlohmann::json::object();
    std::shared_ptr<platform::ui::View> bgView_;
    std::shared_ptr<platform::ui::Label> nameL_, tagL_, timeL_;
    std::shared_ptr<platform::ui::ImageView> picView_;
};

class HVActivityVC : public AccountListPage {
public:
    static constexpr const char* kEmptyText = "此游戏暂无活动，敬请期待哦~";

    explicit HVActivityVC(AccountListContext context) : AccountListPage(std::move(context)) {}
    std::string_view kind() const override { return "HVActivityVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }
    // Opens the row's page above the list.
    void didSelectRow(int row);

    // The empty-list note, built on first read; in the page's view while the list is empty.
    platform::ui::View& tempView();

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    void load(bool isHeader);
    std::shared_ptr<platform::ui::View> tempView_;
};

}  // namespace hv
