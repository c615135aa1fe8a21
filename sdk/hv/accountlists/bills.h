// HVSuBillVC: the ledger of one balance (platform coins, vouchers or star coins), its income or
// its spending side, narrowed on some sides by a dropdown filter sent as "screen". Rows keep the
// side they were asked for, so their sign never follows a side whose rows have not come yet.
// Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/ui/dropdown_menu.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <vector>

namespace hv {

class HVSuBillCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVSuBillCell";
    HVSuBillCell();
    std::string_view kind() const override { return "HVSuBillCell"; }

    void setDic(const nlohmann::json& row);
    // True: the row belongs to the income side ("+"), else "-".
    void setIsGet(bool isGet);
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::Label& numL() { return *numL_; }
    platform::ui::Label& extL() { return *extL_; }
    // The amount keeps to the row's right edge, whatever the row's width.
    void layoutSubviews() override;

private:
    nlohmann::json dic_;
    bool isGet_ = false;
    std::shared_ptr<platform::ui::Label> timeL_, numL_, extL_;
};

class HVSuBillVC : public AccountListPage {
public:
    enum class Ledger { PlatformCoins, Vouchers, StarCoins };
    static constexpr double kRowHeight = 45;
    static constexpr double kOptionHeight = 30;

    HVSuBillVC(AccountListContext context, Ledger ledger);
    std::string_view kind() const override { return "HVSuBillVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    Ledger ledger() const { return ledger_; }
    platform::ui::View& bgView() { return *bgView_; }
    platform::ui::Button& oneBtn() { return *oneBtn_; }
    platform::ui::Button& twoBtn() { return *twoBtn_; }
    platform::ui::View& indicator() { return *indicator_; }
    platform::ui::Label& showL() { return *showL_; }
    platform::ui::Button* nowBtn() const { return nowBtn_; }
    DropdownMenu& menu();
    const std::vector<std::string>& menuArr() const { return menuArr_; }
    const std::string& url() const { return url_; }
    std::int64_t flag() const { return flag_; }

    void doTypeBtnClick(platform::ui::Button& button);
    // The player chose the dropdown's option at the index.
    void didSelectOption(int index);
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    struct Side {
        std::string_view path;
        std::vector<std::string> filters;  // empty: no dropdown
    };
    const Side& side(bool income) const { return income ? income_ : spending_; }
    void load(bool isHeader);
    void centreIndicator();

    Ledger ledger_;
    Side income_, spending_;
    std::shared_ptr<platform::ui::View> typeBar_, bgView_, indicator_;
    std::shared_ptr<platform::ui::Button> oneBtn_, twoBtn_;
    std::shared_ptr<platform::ui::Label> showL_;
    std::shared_ptr<DropdownMenu> menu_;
    platform::ui::Button* nowBtn_ = nullptr;
    std::vector<std::string> menuArr_;
    std::string url_;
    std::int64_t flag_ = 0;
    // The side the shown rows were asked for.
    bool rowsIncome_ = true;
};

}  // namespace hv
