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

// Where a post card's parts go. The picture keeps the shape of the posts' art (960 x 345): above
// the words, the card's width across, when the list shows such a card whole; else beside them, as
// high as the list lets the card be and as wide as the words leave room for.
struct PostCardLayout {
    // The posts' art, width over height.
    static constexpr double kArtAspect = 960.0 / 345.0;
    // The least room the words keep beside the picture.
    static constexpr double kMinWordsWidth = 180;

    double height = 0;
    // In the card.
    platform::ui::Rect picture;
    // Where the words' block goes in the card, as high as asked.
    platform::ui::Rect words;
};

// A card `width` wide on a list `listHeight` high (rows keep 8 above and below it), its picture
// `inset` in from the card's edges, its words `wordsHeight` high.
PostCardLayout postCardLayout(double width, double listHeight, double inset, double wordsHeight);

// A post's row: shows one post of the reply's list on a card, its picture in the art's shape.
class PostCell : public platform::ui::TableViewCell {
public:
    using TableViewCell::TableViewCell;
    virtual void setDic(const nlohmann::json& dic) = 0;
    // The height of the list the row shows on: a list lower than a card above its words shows the
    // card's picture beside them, so that a whole card shows at once.
    void setListHeight(double height);
    double fittingHeight(double width) const override;

protected:
    // The card's layout in a row `width` wide.
    PostCardLayout cardLayout(double width) const;

private:
    // The card's side margins in the row, the picture's inset in the card, the words' height.
    virtual double cardMargin() const = 0;
    virtual double pictureInset() const = 0;
    virtual double wordsHeight() const = 0;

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
