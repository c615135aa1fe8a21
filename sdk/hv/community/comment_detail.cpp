// The comment detail page: header, paged replies and posting a reply.
#include "sdk/hv/community/comment_detail.h"

#include "sdk/hv/community/comment_list.h"

#include "sdk/hv/core/endpoints.h"

#include "platform/ui/application.h"

namespace hv {

namespace ui = platform::ui;

// Shows one comment above its paged replies and posts a reply to it. The same headModel_ feeds the
// header, the comments_id of a page request and the pid of a posted reply, so it has to be set
// before the view loads, because viewDidLoad already requests the first page. The input bar and
// the header are built on first use, and viewDidAppear gives them and the table their frames.
HVInputView& HVPingTwoVC::inputView() {
    if (inputView_) return *inputView_;
    inputView_ = std::make_shared<HVInputView>(context().services, context().vale);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    inputView_->delegate.inputViewDidClickSendButton = [weak](HVInputView& bar) {
        if (auto self = weak.lock()) static_cast<HVPingTwoVC&>(*self).inputViewDidClickSendButton(bar);
    };
    return *inputView_;
}

HVPingTwoHead& HVPingTwoVC::headView() {
    if (headView_) return *headView_;
    headView_ = std::make_shared<HVPingTwoHead>(context());
    ui::AppServices& services = context().services;
    const double screenWidth = services.application().windows().screen().bounds.size.width;
    // The height comes from the model, measured for the screen's width, while the frame takes the
    // view's width. viewDidAppear later changes only the width and keeps this height.
    headView_->setFrame({{0, 0}, {view()->bounds().size.width, headModel_->headH(services.fonts(), screenWidth)}});
    headView_->setModel(headModel_);
    headView_->setMyVC(weak_from_this());
    return *headView_;
}

void HVPingTwoVC::viewDidLoad() {
    AccountListPage::viewDidLoad();
    navTitleL().setText("评论");
    navTitleL().sizeToFit(context().services.fonts());
    tableView().registerCell(HVPingTwoCell::kReuseId, [this](const std::string&) {
        return std::make_shared<HVPingTwoCell>(context());
    });
    tableView().setRowHeight(ui::TableView::kAutomaticDimension);
    tableViewDidTriggerHeaderRefresh();
    view()->addSubview(std::static_pointer_cast<ui::View>(inputView().shared_from_this()));
}

double HVPingTwoVC::bottomInset() const { return homeIndicator() ? 34 : 0; }

void HVPingTwoVC::viewDidAppear(bool animated) {
    AccountListPage::viewDidAppear(animated);
    const ui::Size size = view()->bounds().size;
    HVInputView& bar = inputView();
    const double h = bar.heightThatFits();
    const double barTop = size.height - h - bottomInset();
    bar.setBarFrame({{0, barTop}, {size.width, h}});
    const double top = barHeight();
    // The table gets what lies between barHeight() and the bar's top, so the bar has to be
    // measured first. The clamp keeps a very short view from giving a negative height.
    tableView().setFrame({{0, top}, {size.width, std::max(0.0, barTop - top)}});
    HVPingTwoHead& head = headView();
    head.setFrame({{0, 0}, {size.width, head.frame().size.height}});
    tableView().setTableHeaderView(std::static_pointer_cast<ui::View>(head.shared_from_this()));
}

void HVPingTwoVC::load(bool isHeader) {
    Params params = accountParams();
    params.setValue("comments_id", headModel_->Id);
    loadComments(path::kCommentReplies, std::move(params), isHeader);
}

void HVPingTwoVC::inputViewDidClickSendButton(HVInputView& bar) {
    const std::string text = bar.plainText();
    // Clearing empties the box that plainText() reads, so the text is copied out first.
    bar.clearText();
    doCommitWithText(text);
}

void HVPingTwoVC::doCommitWithText(const std::string& text) { postComment(*this, text, headModel_->Id); }

}  // namespace hv
