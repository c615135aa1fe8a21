// The pull-to-refresh header and the load-more footer.
#include "sdk/hv/ui/refresh_controls.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

namespace {

// Keeps the state of a list's refresh header and load-more footer, and turns the table's scrolling
// into load requests. The owning list passes in drags and scrolls; beginRefreshing changes the
// state and calls refreshingAction, and the owner must call one of the end methods before another
// load can begin. The footer also keeps armed_, which stops a list resting at its end from loading
// again by itself. Each change of state goes through showState to the label.
std::shared_ptr<ui::Label> stateLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setFont("PingFang SC", 13);
    label->setTextColor({0.5, 0.5, 0.5, 1});
    label->setAlignment(ui::TextAlignment::Center);
    return label;
}

}  // namespace

RefreshHeader::RefreshHeader() : label_(stateLabel()) {
    setAccessibilityId("refresh_header");
    addSubview(label_);
    showState();
}

void RefreshHeader::showState() { label_->setText(refreshing_ ? "正在刷新…" : "下拉可以刷新"); }

void RefreshHeader::beginRefreshing() {
    if (refreshing_) return;
    refreshing_ = true;
    showState();
    // Called last, so an action that ends the refresh at once is not overwritten by the state set
    // above.
    if (refreshingAction) refreshingAction();
}

void RefreshHeader::endRefreshing() {
    refreshing_ = false;
    showState();
}

void RefreshHeader::setStateTextHidden(bool hidden) { label_->setHidden(hidden); }
bool RefreshHeader::stateTextHidden() const { return label_->hidden(); }

void RefreshHeader::attach(ui::ScrollView& table) {
    const double width = table.bounds().size.width;
    setFrame({{0, -kHeight}, {width, kHeight}});
    label_->setFrame({{0, 0}, {width, kHeight}});
    // shared_from_this needs a shared_ptr that already owns the header, so this cannot run from
    // the constructor.
    table.addSubview(shared_from_this());
}

void RefreshHeader::dragEnded(const ui::ScrollView& table) {
    // With a minOffset of 0 a release at -54 refreshes and one at -53 does not.
    if (table.contentOffset().y <= table.minOffset().y - kHeight) beginRefreshing();
}

void RefreshHeader::describe(nlohmann::json& out) const {
    View::describe(out);
    out["refreshing"] = refreshing_;
}

RefreshFooter::RefreshFooter() : label_(stateLabel()) {
    setAccessibilityId("refresh_footer");
    addSubview(label_);
    showState();
}

void RefreshFooter::setTitle(State state, std::string title) {
    titles_[static_cast<int>(state)] = std::move(title);
    showState();
}

const std::string& RefreshFooter::shownText() const { return label_->text(); }

// The enum's value is the index, so State, titles_ and the names in describe must keep the same
// order.
void RefreshFooter::showState() { label_->setText(titles_[static_cast<int>(state_)]); }

void RefreshFooter::beginRefreshing() {
    if (state_ != State::Idle) return;
    state_ = State::Refreshing;
    showState();
    if (refreshingAction) refreshingAction();
}

void RefreshFooter::endRefreshing() {
    // Only a load that was running disarms the footer; ending an idle one leaves it ready.
    if (state_ == State::Refreshing) armed_ = false;
    state_ = State::Idle;
    showState();
}

void RefreshFooter::endRefreshingWithNoMoreData() {
    state_ = State::NoMoreData;
    showState();
}

void RefreshFooter::resetNoMoreData() {
    // A footer in the middle of a load stays refreshing.
    if (state_ == State::NoMoreData) state_ = State::Idle;
    showState();
}

void RefreshFooter::attach(ui::ScrollView& table) {
    place(table);
    table.addSubview(shared_from_this());
    // Room below the rows, so that a list resting at its end shows the footer's state.
    ui::Insets inset = table.contentInset();
    inset.bottom += kHeight;
    table.setContentInset(inset);
}

void RefreshFooter::detach(ui::ScrollView& table) {
    // Keeps the inset from being reduced twice, or on a table the footer is not in.
    if (superview() != &table) return;
    removeFromSuperview();
    ui::Insets inset = table.contentInset();
    inset.bottom = std::max(0.0, inset.bottom - kHeight);
    table.setContentInset(inset);
}

void RefreshFooter::place(const ui::ScrollView& table) {
    const double width = table.bounds().size.width;
    setFrame({{0, table.contentSize().height}, {width, kHeight}});
    label_->setFrame({{0, 0}, {width, kHeight}});
}

void RefreshFooter::scrolled(const ui::ScrollView& table) {
    place(table);
    if (state_ != State::Idle || table.contentSize().height <= 0) return;
    // Its end in view (the content's bottom edge at or above the view's bottom edge) with the
    // list pulled up off its top: a list shorter than its table shows its end at rest, and loads
    // on only when a drag pulls it up.
    const double y = table.contentOffset().y;
    // With 1000 of content in a table 600 high, the end is in view from offset 400. With 300 of
    // content it is in view at offset 0, so the test against minOffset below holds the load back.
    const bool endInView = y + table.bounds().size.height >= table.contentSize().height;
    if (!endInView) {
        armed_ = true;
        return;
    }
    if (armed_ && y > table.minOffset().y) beginRefreshing();
}

// Arms even when the end never leaves view, which a list shorter than its table needs in order to
// load again.
void RefreshFooter::dragBegan() { armed_ = true; }

void RefreshFooter::describe(nlohmann::json& out) const {
    View::describe(out);
    static const char* names[] = {"idle", "refreshing", "noMoreData"};
    out["state"] = names[static_cast<int>(state_)];
    out["text"] = shownText();
}

}  // namespace hv
