// HVPingVC: the comments page of the strategies tab. A banner that opens the comment rules, a
// header with the sort dropdown ("按时间", "按热度"; popularity first), the paged comments
// whose rows open their detail page, and the input bar that posts a new comment. Main thread only.
#pragma once

#include "sdk/hv/community/comment_cells.h"
#include "sdk/hv/community/comment_input_bar.h"
#include "sdk/hv/community/comment_model.h"

#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/ui/dropdown_menu.h"

#include <array>
#include <memory>
#include <vector>

namespace hv {

// The comments list and a comment's replies: rows of comment records, paged from the server.
class CommentPage : public AccountListPage {
public:
    using AccountListPage::AccountListPage;
    // The records of the rows, shared with the detail pages opened from them.
    const std::vector<std::shared_ptr<HVPingModel>>& models() const { return models_; }

protected:
    int numberOfRows(int) override { return static_cast<int>(models_.size()); }
    // A reused cell of the class with the row's record and this page.
    template <class Cell>
    std::shared_ptr<platform::ui::TableViewCell> commentCell(platform::ui::IndexPath path) {
        auto cell = std::static_pointer_cast<Cell>(tableView().dequeueReusableCell(Cell::kReuseId));
        const auto row = static_cast<size_t>(path.row);
        if (row < models_.size()) cell->setModel(models_[row]);
        cell->setMyVC(weak_from_this());
        return cell;
    }
    // Loads a page of comments from the path and brings the records in line with its rows.
    void loadComments(std::string_view path, Params params, bool isHeader);

private:
    std::vector<std::shared_ptr<HVPingModel>> models_;
};

class HVPingVC : public CommentPage {
public:
    static constexpr std::array<const char*, 2> kMenu = {"按时间", "按热度"};
    static constexpr double kBannerHeight = 44;
    static constexpr double kTopHeight = 30;

    explicit HVPingVC(AccountListContext context) : CommentPage(std::move(context)) {}
    std::string_view kind() const override { return "HVPingVC"; }

    // Made on first use.
    HVInputView& inputView();
    platform::ui::ImageView& picView() { return *picView_; }
    platform::ui::View& topView() { return *topView_; }
    DropdownMenu& menu() { return *menu_; }
    // The sort option sent as "px": 0 by time, 1 by popularity.
    int flag = 1;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Leaving the page ends typing, so the bar riding on the keyboard goes back onto it.
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }
    void didSelectRow(int row);
    void chooseSort(int index);
    void inputViewDidClickSendButton(HVInputView& bar);
    void doCommitWithText(const std::string& text);
    void goToRoleVC();

protected:
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override {
        return commentCell<HVPingCell>(path);
    }

private:
    void load(bool isHeader);
    // Places the banner, header, table and (when not editing) the bar: on a page wider than tall
    // the banner and the header scroll with the list.
    void layoutPage(bool placeBar);

    std::shared_ptr<HVInputView> inputView_;
    std::shared_ptr<platform::ui::ImageView> picView_;
    std::shared_ptr<platform::ui::View> topView_;
    // Holds the banner and the header at the top of the list on a page wider than tall.
    std::shared_ptr<platform::ui::View> listHead_;
    std::shared_ptr<DropdownMenu> menu_;
};

// Posts a comment ("pid" set: a reply) and shows the server's "b" whatever "a" says, or
// "服务器错误" when the request failed. The page is held until the reply.
void postComment(AccountListPage& page, const std::string& text, std::optional<std::int64_t> pid);
// Reads a comments or replies reply: a first page needs "a" 1 (else its "b" shows and nothing
// else changes); the rows and counters come from "c".
std::optional<ListReply> readCommentsReply(AccountListPage& page, const nlohmann::json& reply, bool isHeader);
// Brings the records in line with the rows the paging step took.
void syncModels(std::vector<std::shared_ptr<HVPingModel>>& models, const std::vector<nlohmann::json>& rows,
                bool isHeader);

}  // namespace hv
