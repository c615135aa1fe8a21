// HVGiftVC: the gift page of the welfare tab. It lists the game's gift packs of one category at
// a time; an unclaimed pack's row claims a code, a claimed one's copies its code. Built on the
// list-page base for its table, toasts and context; it pages nothing. Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"

#include "platform/runloop/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <vector>

namespace hv {

class HVGiftCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseId = "HVGiftCell";
    // The pasteboard toast follows the copy by this long.
    static constexpr double kCopyToastDelay = 0.1;

    explicit HVGiftCell(AccountListContext context);
    std::string_view kind() const override { return "HVGiftCell"; }
    void describe(nlohmann::json& out) const override;
    void layoutSubviews() override;

    const nlohmann::json& dic() const { return dic_; }
    void setDic(nlohmann::json dic);
    // Set by the page: loads its list again.
    std::function<void()> doRefrsh;
    // Claim or copy, by the pack's "status".
    void doBtnClick();

    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& showL() { return *showL_; }
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::Button& btn() { return *btn_; }

private:
    bool claimed() const { return flagOf(member(dic_, "status")); }

    AccountListContext context_;
    nlohmann::json dic_ = nlohmann::json::object();
    std::shared_ptr<platform::ui::Label> nameL_, showL_, timeL_;
    std::shared_ptr<platform::ui::Button> btn_;
    platform::DelayedCall copyToast_;
};

class HVGiftVC : public AccountListPage {
public:
    static constexpr double kRowHeight = 120;
    static constexpr int kFirstCategoryTag = 10;

    explicit HVGiftVC(AccountListContext context) : AccountListPage(std::move(context)) {}
    std::string_view kind() const override { return "HVGiftVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // A category button was tapped.
    void doBtnClick(platform::ui::Button& button);
    // Loads the category in force.
    void loadData();

    platform::ui::View& giftView() { return *giftView_; }
    platform::ui::View& btnsView() { return *btnsView_; }
    platform::ui::Button* nowBtn() const { return nowBtn_.lock().get(); }
    platform::ui::Button& oneBtn() { return *categories_.front(); }
    // The category buttons, in the order they stand.
    const std::vector<std::shared_ptr<platform::ui::Button>>& categoryButtons() const { return categories_; }
    double tableViewH = 0;

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    void showPacks(const nlohmann::json& reply);
    void layoutBox();

    std::shared_ptr<platform::ui::View> giftView_, btnsView_;
    std::vector<std::shared_ptr<platform::ui::Button>> categories_;
    std::weak_ptr<platform::ui::Button> nowBtn_;
    // Raised by each load; replies of older loads (another category) are dropped.
    std::uint64_t generation_ = 0;
};

}  // namespace hv
