// The comments page: layout, the sorted paged list, rows to the detail page and posting.
#include "sdk/hv/community/comment_list.h"

#include "sdk/hv/community/comment_detail.h"

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/request_support.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"

namespace hv {

namespace ui = platform::ui;

// Shows the sortable, paged list of comments with a banner and a sort menu, opens a comment's
// detail page and posts new comments. The free functions and CommentPage::loadComments are the
// common part: they send a comment, read a page's reply and keep typed models in step with the raw
// rows in dataSource. In HVPingVC the sort choice sits in flag, which load sends with its
// requests, so changing it is followed by a header refresh. viewDidLoad builds the views and
// layoutPage places them, moving banner and header onto the list in landscape.
void postComment(AccountListPage& page, const std::string& text, std::optional<std::int64_t> pid) {
    AccountListContext& c = page.context();
    Params params = page.accountParams();
    params.setValue("content", text);
    // Sent only for a reply to an existing comment; without it the comment stands on its own.
    if (pid) params.setValue("pid", *pid);
    // The callbacks hold the page strongly, so it lives until the request ends and can still show
    // the result, even if it was popped meanwhile.
    auto self = std::static_pointer_cast<AccountListPage>(page.shared_from_this());
    c.transport.postForm(
        path::kPostComment, params,
        [self](const nlohmann::json& reply) { self->toast(textForState(member(reply, "b"))); },
        [self](const TransportError&) { self->toast(std::string(kServerErrorText)); });
}

std::optional<ListReply> readCommentsReply(AccountListPage& page, const nlohmann::json& reply, bool isHeader) {
    // Only a header refresh checks the status in "a" and shows the message from "b" when it is not
    // 1. Replies for later pages go on without this check.
    if (isHeader && integerOf(member(reply, "a")) != 1) {
        page.toast(textForState(member(reply, "b")));
        return std::nullopt;
    }
    return ListReply{memberIn(reply, "c", "lists"), memberIn(reply, "c", "now_page"),
                     memberIn(reply, "c", "total_page")};
}

// Keeps models[i] matching rows[i] and builds only what is new: with 20 models and 30 rows, it
// adds models for rows 20 to 29. The older models stay the same objects. A header refresh, or a
// list that became shorter than the models, rebuilds them all.
void syncModels(std::vector<std::shared_ptr<HVPingModel>>& models, const std::vector<nlohmann::json>& rows,
                bool isHeader) {
    if (isHeader || models.size() > rows.size()) models.clear();
    for (size_t i = models.size(); i < rows.size(); ++i)
        models.push_back(std::make_shared<HVPingModel>(HVPingModel::fromJson(rows[i])));
}

HVInputView& HVPingVC::inputView() {
    if (inputView_) return *inputView_;
    inputView_ = std::make_shared<HVInputView>(context().services, context().vale);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    inputView_->delegate.inputViewDidClickSendButton = [weak](HVInputView& bar) {
        if (auto self = weak.lock()) static_cast<HVPingVC&>(*self).inputViewDidClickSendButton(bar);
    };
    return *inputView_;
}

void HVPingVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    ui::AppServices& services = context().services;
    view()->setBackgroundColor(ui::Color::clear());

    picView_ = std::make_shared<ui::ImageView>();
    picView_->setAccessibilityId("hv.comments.banner");
    picView_->setImage(services.images(), sdkImageName(services, "hv_tab_ping_topPic.png"));
    picView_->setContentMode(ui::ContentMode::AspectFit);
    picView_->setUserInteractionEnabled(true);
    // The page owns the banner, the menu and the bar, so their callbacks hold it weakly; a strong
    // pointer would form a cycle and the page would never be freed.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    picView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) static_cast<HVPingVC&>(*self).goToRoleVC();
    }));
    view()->addSubview(picView_);

    // Set before the first request below, which sends it as px, and in step with the menu's
    // starting title, kMenu[1].
    flag = 1;
    topView_ = std::make_shared<ui::View>();
    topView_->setAccessibilityId("hv.comments.top");
    auto title = addLabel(*topView_, {{16, 0}, {100, kTopHeight}}, 15, ui::Color::black(), "hv.comments.top.title");
    title->setStyle({.fontName = services.systemFontName(), .fontSize = 15, .bold = true});
    title->setText("游戏点评");
    DropdownMenu::Style style;
    style.title = {.fontName = services.systemFontName(), .fontSize = 12, .bold = true, .color = darkGray()};
    style.titleLeftInset = 15;
    style.arrowImageName = sdkImageName(services, "hv_tab_autoArrow.png");
    style.arrowSize = {15, 15};
    style.option = {.fontName = services.systemFontName(),
                    .fontSize = 12,
                    .color = darkGray(),
                    .alignment = ui::TextAlignment::Center};
    style.optionBackground = ui::Color::rgb(240, 240, 240);
    style.separator = ui::Color::white();
    style.optionIconSize = {1, 1};
    const double screenWidth = services.application().windows().screen().bounds.size.width;
    menu_ = std::make_shared<DropdownMenu>(services, ui::Rect{{screenWidth - 96, 0}, {80, kTopHeight}}, style);
    menu_->setAccessibilityId("hv.comments.sort");
    menu_->setTitle(kMenu[1]);
    menu_->dataSource.numberOfOptions = [] { return static_cast<int>(kMenu.size()); };
    menu_->dataSource.heightOfOption = [](int) { return 30.0; };
    menu_->dataSource.titleOfOption = [](int index) {
        // An index outside the menu yields an empty title rather than reading past the array.
        return index >= 0 && static_cast<size_t>(index) < kMenu.size() ? std::string(kMenu[static_cast<size_t>(index)])
                                                                       : std::string();
    };
    menu_->didSelectOption = [weak](int index, const std::string&) {
        if (auto self = weak.lock()) static_cast<HVPingVC&>(*self).chooseSort(index);
    };
    topView_->addSubview(menu_);
    view()->addSubview(topView_);
    listHead_ = std::make_shared<ui::View>();
    listHead_->setAccessibilityId("hv.comments.head");

    tableView().registerCell(HVPingCell::kReuseId, [this](const std::string&) {
        return std::make_shared<HVPingCell>(context());
    });
    tableView().setRowHeight(ui::TableView::kAutomaticDimension);
    tableView().setBackgroundColor(ui::Color::clear());
    tableView().delegate.didSelectRow = [this](ui::TableView&, ui::IndexPath path) { didSelectRow(path.row); };
    setShowRefreshHeader(true);
    tableViewDidTriggerHeaderRefresh();
    // Added after the table so that the bar lies in front of it.
    view()->addSubview(std::static_pointer_cast<ui::View>(inputView().shared_from_this()));
}

void HVPingVC::viewDidAppear(bool animated) {
    AccountListPage::viewDidAppear(animated);
    layoutPage(true);
}

void HVPingVC::viewWillDisappear(bool animated) {
    AccountListPage::viewWillDisappear(animated);
    // Ending the edit also brings a bar that was riding in the window back to its page; otherwise
    // it would stay above the next page. The member is tested directly so that leaving does not
    // build a bar.
    if (inputView_ && inputView_->isFirstResponder()) inputView_->resignFirstResponder();
}

void HVPingVC::viewWillLayoutSubviews() {
    AccountListPage::viewWillLayoutSubviews();
    // During typing the keyboard handlers own the bar's position, and placing it here would pull
    // it down behind the keyboard.
    layoutPage(!inputView().isFirstResponder());
}

// Lays out the bar, then the banner and header, then the list in the space left. It runs again on
// later layout passes, so views are moved between parents only when the orientation calls for
// another holder.
void HVPingVC::layoutPage(bool placeBar) {
    const ui::Size size = view()->bounds().size;
    HVInputView& bar = inputView();
    // Above the home indicator's strip, the bar's backdrop running on under it.
    const double bottom = size.height - ui::unsafeEnds(*view()).bottom;
    if (placeBar) {
        const double h = bar.heightThatFits();
        bar.setBarFrame({{0, bottom - h}, {size.width, h}});
    }
    // When the bar is left where it is, the list is measured as if the bar were idle, so it keeps
    // its size while the bar rides and grows.
    const double barTop = placeBar ? bar.frame().minY() : bottom - HVInputView::kIdleHeight;
    // A page wider than tall (held landscape) is short: the banner and the header ride on the list
    // and scroll away with it, so the comments get the page's height above the bar.
    const bool onList = size.width > size.height;
    ui::View& holder = onList ? *listHead_ : *view();
    if (picView_->superview() != &holder) {
        holder.addSubview(picView_);
        holder.addSubview(topView_);
        tableView().setTableHeaderView(onList ? listHead_ : nullptr);
        // Adding the banner and header back to the page puts them in front, so the bar is raised
        // above them again.
        if (!onList) view()->bringSubviewToFront(bar);
    }
    // The list lays its header across the safe part of its width.
    ui::Insets listSides;
    if (onList) {
        // The table's frame is set before its side strips are read, because they depend on where
        // it lies.
        tableView().setFrame({{0, 0}, {size.width, std::max(0.0, barTop)}});
        listSides = ui::unsafeSides(tableView());
    }
    const double width = std::max(0.0, size.width - listSides.left - listSides.right);
    picView_->setFrame({{0, 0}, {width, kBannerHeight}});
    topView_->setFrame({{0, kBannerHeight + 10}, {width, kTopHeight}});
    // Beside a screen's cutout the title and the sort menu keep out of its side strips.
    const ui::Insets sides = ui::unsafeSides(*topView_);
    // Beside a banner picture narrower than the page the header shares the banner's row; the
    // banner, as wide as its picture, lies over the header's middle and takes its taps.
    const ui::Size picture = picView_->sizeThatFits();
    // The banner's width once its picture is scaled to kBannerHeight. A picture without height
    // counts as full width, which avoids a division by zero and leaves no room beside it.
    const double pictureWidth = picture.height > 0 ? kBannerHeight * picture.width / picture.height : width;
    const double beside = (width - pictureWidth) / 2;
    // The left needs the title's margin and width, 116, and the right the menu's width and margin,
    // 96, each plus its side strip. At width 800 a banner 300 wide leaves 250 on each side and
    // shares the row; at width 375 it leaves 37.5 and the header stays below.
    if (beside >= sides.left + 16 + 100 && beside >= sides.right + 96) {
        topView_->setFrame({{0, (kBannerHeight - kTopHeight) / 2}, {width, kTopHeight}});
        picView_->setFrame({{beside, 0}, {pictureWidth, kBannerHeight}});
        holder.bringSubviewToFront(*picView_);
    }
    topView_->viewWithAccessibilityId("hv.comments.top.title")->setFrame({{sides.left + 16, 0}, {100, kTopHeight}});
    menu_->setFrame({{width - sides.right - 96, 0}, {80, kTopHeight}});
    const double headHeight = std::max(picView_->frame().maxY(), topView_->frame().maxY());
    if (onList) {
        const ui::Rect head{{listSides.left, 0}, {width, headHeight}};
        // The table header is set again only when its frame changed, not on every layout pass.
        if (listHead_->frame() != head) {
            listHead_->setFrame(head);
            tableView().setTableHeaderView(listHead_);
        }
        return;
    }
    tableView().setFrame({{0, headHeight}, {size.width, std::max(0.0, barTop - headHeight)}});
}

void CommentPage::loadComments(std::string_view path, Params params, bool isHeader) {
    // Both callbacks hold the page weakly: once it is gone, the reply counts as no result and the
    // models are not touched.
    auto weak = weak_from_this();
    loadListPage(
        path, std::move(params), isHeader,
        [weak](const nlohmann::json& reply, bool header) -> std::optional<ListReply> {
            auto self = std::static_pointer_cast<CommentPage>(weak.lock());
            return self ? readCommentsReply(*self, reply, header) : std::nullopt;
        },
        [weak, isHeader] {
            if (auto self = std::static_pointer_cast<CommentPage>(weak.lock()))
                syncModels(self->models_, self->dataSource, isHeader);
        });
}

void HVPingVC::load(bool isHeader) {
    Params params = accountParams();
    params.setValue("px", flag);
    loadComments(path::kComments, std::move(params), isHeader);
}

void HVPingVC::chooseSort(int index) {
    // An index outside the menu is ignored, so flag keeps its last valid value.
    if (index < 0 || static_cast<size_t>(index) >= kMenu.size()) return;
    flag = index;
    tableViewDidTriggerHeaderRefresh();
}

void HVPingVC::didSelectRow(int row) {
    // Checked against the models, since the row is used as an index into them.
    if (row < 0 || static_cast<size_t>(row) >= models().size()) return;
    auto detail = std::make_shared<HVPingTwoVC>(context());
    // The detail page gets the same model object as the row, not a copy, so both see one record.
    detail->setHeadModel(models()[static_cast<size_t>(row)]);
    if (ui::NavigationController* nav = stackOf(this)) nav->pushViewController(detail, true);
}

void HVPingVC::inputViewDidClickSendButton(HVInputView& bar) {
    const std::string text = bar.plainText();
    log("输出 = " + text);
    bar.clearText();
    doCommitWithText(text);
}

// No pid: this posts a comment of its own, not a reply.
void HVPingVC::doCommitWithText(const std::string& text) { postComment(*this, text, std::nullopt); }

void HVPingVC::goToRoleVC() {
    ui::NavigationController* nav = stackOf(this);
    if (!nav) return;
    AccountListContext& c = context();
    auto web = std::make_shared<HVSuWebVC>(WebPageContext{c.services, c.vale, c.boxAppScheme, c.button, c.log});
    web->name = "评论规则";
    // The path is joined without a separator, so the base address has to end in a slash.
    web->url = c.transport.settings().baseAddress + "Agreement/yz";
    web->isShowSuperVc = true;
    nav->pushViewController(web, true);
}

}  // namespace hv
