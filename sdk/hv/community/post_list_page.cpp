// The post list pages: their paged list, the empty-list note and the rows' web pages.
#include "sdk/hv/community/post_list_page.h"

#include "sdk/hv/community/welfare_tab.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

// Works out where a post card's picture and words go, and runs the paged list that shows such
// cards. A cell is told the list's height before its post; row measuring goes through `cardLayout`
// to `postCardLayout`, and a cell that draws from the same call matches its measured height. The
// page requests its first page as soon as its view loads, reads its rows from `dataSource`, and
// lets only first-page loads decide whether the empty note shows.
void PostCell::setListHeight(double height) {
    if (height == listHeight_) return;
    listHeight_ = height;
    setNeedsLayout();
}

PostCardLayout postCardLayout(double width, double listHeight, double inset, double wordsHeight) {
    PostCardLayout out;
    width = std::max(0.0, width);
    const double across = std::max(0.0, width - 2 * inset);
    const double above = across / PostCardLayout::kArtAspect;
    out.height = inset + above + wordsHeight;
    // The 16 is the 8 above plus the 8 below that `fittingHeight` adds, so the test is whether the
    // whole row fits. Until a list height is set it is infinite and the picture stays above. With
    // width 343, inset 10 and words 60, the picture is 323 x 116 and the card 186 high, which fits
    // a list of 300 but not one of 180.
    if (out.height <= listHeight - 16) {
        out.picture = {inset, inset, across, above};
        out.words = {0, inset + above, width, wordsHeight};
        return out;
    }
    // For that card on a list of 180, room is 180 - 16 - 20 = 144. The art could then be 401 wide,
    // but the words' 180 leaves 143, so the picture is 143 x 51 and the card 60 + 20 = 80 high.
    const double room = std::max(0.0, listHeight - 16 - 2 * inset);
    const double wide = std::max(0.0, std::min(room * PostCardLayout::kArtAspect, across - PostCardLayout::kMinWordsWidth));
    const double high = wide / PostCardLayout::kArtAspect;
    out.height = std::max(wordsHeight, high) + 2 * inset;
    out.picture = {inset, inset, wide, high};
    // The words start right at the picture's edge, with no gap, so a cell has to add its own
    // padding inside the block.
    const double left = inset + wide;
    out.words = {left, (out.height - wordsHeight) / 2, std::max(0.0, width - left), wordsHeight};
    return out;
}

double PostCell::fittingHeight(double width) const { return 8 + cardLayout(width).height + 8; }

PostCardLayout PostCell::cardLayout(double width) const {
    return postCardLayout(width - 2 * cardMargin(), listHeight_, pictureInset(), wordsHeight());
}

void PostListPage::viewDidLoad() {
    AccountListPage::viewDidLoad();
    view()->setBackgroundColor(ui::Color::clear());
    ui::AppServices& services = context().services;
    // The factory is copied into the closure, but the services are held by reference and must
    // outlive the table's use of it.
    tableView().registerCell(posts_.cellId, [&services, make = posts_.makeCell](const std::string&) {
        return std::static_pointer_cast<ui::ReusableCell>(make(services));
    });
    tableView().setRowHeight(posts_.rowHeight);
    tableView().setBackgroundColor(ui::Color::clear());
    tableView().delegate.didSelectRow = [this](ui::TableView&, ui::IndexPath path) { didSelectRow(path.row); };
    if (posts_.refreshHeader) setShowRefreshHeader(true);
    // The first load takes the header path even when no pull-down header was asked for, since
    // nothing else here would start it.
    tableViewDidTriggerHeaderRefresh();
}

void PostListPage::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    tableView().setFrame({{0, 0}, view()->bounds().size});
    // Reads the field, not `tempView()`, so that a layout pass doesn't build a note no one needs
    // yet.
    if (tempView_) tempView_->setCenter(tableView().center());
}

ui::View& PostListPage::tempView() {
    if (tempView_) return *tempView_;
    tempView_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {200, 120}});
    tempView_->setAccessibilityId(posts_.idPrefix + ".empty");
    tempView_->setBackgroundColor(ui::Color::clear());
    auto picture = ui::makeView<ui::ImageView>(ui::Rect{{40, 0}, {120, 95}});
    picture->setAccessibilityId(posts_.idPrefix + ".empty.picture");
    picture->setImage(context().services.images(), sdkImageName(context().services, "hv_tab_noPic.png"));
    tempView_->addSubview(picture);
    auto label = addLabel(*tempView_, {{0, 100}, {200, 20}}, 14, darkGray(), posts_.idPrefix + ".empty.text");
    label->setAlignment(ui::TextAlignment::Center);
    label->setText(posts_.emptyText);
    return *tempView_;
}

void PostListPage::load(bool isHeader) {
    Params params = accountParams();
    params.setValue("type", "ios");
    // Held weakly because the page may be gone by the time the reply comes.
    auto weak = weak_from_this();
    loadListPage(
        posts_.path, std::move(params), isHeader,
        [](const nlohmann::json& reply, bool) -> std::optional<ListReply> {
            return ListReply{member(reply, "lists"), member(reply, "now_page"), member(reply, "total_page")};
        },
        [weak, isHeader] {
            auto self = std::static_pointer_cast<PostListPage>(weak.lock());
            // A further page says nothing about whether the list is empty, so only a first-page
            // load adds or removes the note.
            if (!self || !isHeader) return;
            if (self->dataSource.empty()) {
                self->view()->addSubview(std::static_pointer_cast<ui::View>(self->tempView().shared_from_this()));
                self->tempView_->setCenter(self->tableView().center());
            } else if (self->tempView_) {
                self->tempView_->removeFromSuperview();
            }
        });
}

std::shared_ptr<ui::TableViewCell> PostListPage::cellForRow(ui::IndexPath path) {
    auto cell = std::static_pointer_cast<PostCell>(tableView().dequeueReusableCell(posts_.cellId));
    const auto row = static_cast<size_t>(path.row);
    // Comes before the post is set and the row is measured: a cell still at its infinite default
    // would always put the picture above the words.
    cell->setListHeight(tableView().bounds().size.height);
    if (row < dataSource.size()) cell->setDic(dataSource[row]);
    return cell;
}

void PostListPage::didSelectRow(int row) {
    // Guards against a tap on a row that `dataSource` no longer holds.
    if (row < 0 || static_cast<size_t>(row) >= dataSource.size()) return;
    AccountListContext& c = context();
    auto web = std::make_shared<HVSuWebVC>(WebPageContext{c.services, c.vale, c.boxAppScheme, c.button, c.log});
    web->name = "";
    web->url = shownText(member(dataSource[static_cast<size_t>(row)], "openurl"));
    web->isShowSuperVc = true;
    if (auto* nav = navigationController()) nav->pushViewController(web, true);
}

}  // namespace hv
