// PostListPage: a paged list of the game's posts (activities, strategies) whose rows open their
// web pages above the list; an empty first page shows a note. Each list gives its endpoint, its
// row class and its names. Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"

#include "platform/ui/table_view.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace hv {

// A post's row: shows one post of the reply's list on a card.
class PostCell : public platform::ui::TableViewCell {
public:
    using TableViewCell::TableViewCell;
    virtual void setDic(const nlohmann::json& dic) = 0;
    // The height of the list the row shows on: on a list lower than a card, the card's picture
    // gives way so that a whole card, its title and date with it, shows at once.
    void setListHeight(double height);

protected:
    // The card's height: `designed`, or less to fit the list with the row's margins of 8 above and
    // below, yet never less than `least`, the part below the picture.
    double cardHeight(double designed, double least) const;

private:
    double listHeight_ = std::numeric_limits<double>::infinity();
};

class PostListPage : public AccountListPage {
public:
    struct Posts {
        std::string_view path;
        // The empty note's ids start with it ("hv.activity" gives "hv.activity.empty").
        std::string idPrefix;
        const char* emptyText;
        const char* cellId;
        std::function<std::shared_ptr<PostCell>(platform::ui::AppServices&)> makeCell;
        // TableView::kAutomaticDimension sizes each row to its cell.
        double rowHeight;
        // Whether a pull-down reloads the first page; the first page comes once in any case.
        bool refreshHeader;
    };

    PostListPage(AccountListContext context, Posts posts) : AccountListPage(std::move(context)), posts_(std::move(posts)) {}

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override { load(true); }
    void tableViewDidTriggerFooterRefresh() override { load(false); }
    // Pushes the row's post page.
    void didSelectRow(int row);

    // The empty-list note, made on first read; in the page's view while the list is empty.
    platform::ui::View& tempView();

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path) override;

private:
    void load(bool isHeader);

    Posts posts_;
    std::shared_ptr<platform::ui::View> tempView_;
};

}  // namespace hv
