// HVPingTwoVC: one comment (the list's own record) as the header, its replies page by page below
// and the input bar that posts a reply ("pid" the comment's id). Main thread only.
#pragma once

#include "sdk/hv/community/comment_cells.h"
#include "sdk/hv/community/comment_input_bar.h"
#include "sdk/hv/community/comment_list.h"

#include "sdk/hv/accountlists/account_list_page.h"

#include <memory>
#include <vector>

namespace hv {

class HVPingTwoVC : public CommentPage {
public:
    explicit HVPingTwoVC(AccountListContext context) : CommentPage(std::move(context)) {}
    std::string_view kind() const override { return "HVPingTwoVC"; }

    const std::shared_ptr<HVPingModel>& headModel() const { return headModel_; }
    void setHeadModel(std::shared_ptr<HVPingModel> model) { headModel_ = std::move(model); }
    // Made on first use.
    HVInputView& inputView();
    HVPingTwoHead& headView();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }
    void inputViewDidClickSendButton(HVInputView& bar);
    void doCommitWithText(const std::string& text);
    // 34 on a system of version 11 or later whose key window has a bottom safe-area inset, else 0.
    double bottomInset() const;

protected:
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override {
        return commentCell<HVPingTwoCell>(path);
    }

private:
    void load(bool isHeader);

    std::shared_ptr<HVPingModel> headModel_ = std::make_shared<HVPingModel>();
    std::shared_ptr<HVInputView> inputView_;
    std::shared_ptr<HVPingTwoHead> headView_;
};

}  // namespace hv
