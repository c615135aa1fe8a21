// The paged-list base: table, counters, header and footer, and the one paging step.
#include "sdk/hv/ui/refresh_view_controller.h"

#include "sdk/hv/core/reply_values.h"

#include <algorithm>
#include <climits>

namespace hv {

namespace ui = platform::ui;

HVRefreshViewController::HVRefreshViewController(platform::RunLoop& loop) : loop_(loop) {}

void HVRefreshViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    navTitleL_ = std::make_shared<ui::Label>();
    navTitleL_->setFont("PingFang SC", 18);
    navTitleL_->setTextColor(ui::Color::black());
    navTitleL_->setAccessibilityId("hv.list.title");
    updateNavigationItem([&](ui::NavigationItem& item) { item.titleView = navTitleL_; });
    page = 0;
    view()->setBackgroundColor(ui::Color::white());
    view()->addSubview(std::static_pointer_cast<ui::View>(tableView().shared_from_this()));
}

ui::View& HVRefreshViewController::defaultFooterView() {
    if (!defaultFooter_) defaultFooter_ = std::make_shared<ui::View>();
    return *defaultFooter_;
}

ui::TableView& HVRefreshViewController::tableView() {
    if (table_) return *table_;
    table_ = std::make_shared<ui::TableView>();
    table_->setAccessibilityId("hv.list.table");
    table_->setRunLoop(&loop_);
    table_->setSeparatorStyle(ui::SeparatorStyle::None);
    table_->setShowsVerticalScrollIndicator(false);
    defaultFooterView();
    table_->setTableFooterView(defaultFooter_);
    // The table lives inside this controller's view: plain pointers back are safe while it does.
    table_->dataSource.numberOfSections = [this](ui::TableView&) { return numberOfSections(); };
    table_->dataSource.numberOfRows = [this](ui::TableView&, int section) { return numberOfRows(section); };
    table_->dataSource.cellForRow = [this](ui::TableView&, ui::IndexPath path) { return cellForRow(path); };
    table_->onDidScroll = [this](ui::ScrollView& table) {
        if (footer_) footer_->scrolled(table);
    };
    // Rows reloaded or folded to nothing (a taken coupon): the footer stays under the last of them.
    table_->onDidChangeContentSize = [this](ui::ScrollView& table) {
        if (footer_) footer_->place(table);
    };
    table_->onWillBeginDragging = [this](ui::ScrollView&) {
        if (footer_) footer_->dragBegan();
    };
    table_->onDidEndDragging = [this](ui::ScrollView& table, bool) {
        if (header_) header_->dragEnded(table);
    };
    return *table_;
}

std::shared_ptr<ui::TableViewCell> HVRefreshViewController::cellForRow(ui::IndexPath) {
    auto cell = tableView().dequeueReusableCell("UITableViewCell");
    return cell ? cell : std::make_shared<ui::TableViewCell>("UITableViewCell");
}

void HVRefreshViewController::setShowRefreshHeader(bool show) {
    if (show == showRefreshHeader()) return;
    if (!show) {
        header_->removeFromSuperview();
        header_.reset();
        return;
    }
    header_ = std::make_shared<RefreshHeader>();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    header_->refreshingAction = [weak] {
        if (auto self = weak.lock()) static_cast<HVRefreshViewController&>(*self).tableViewDidTriggerHeaderRefresh();
    };
    header_->setStateTextHidden(true);
    header_->attach(tableView());
}

void HVRefreshViewController::setShowRefreshFooter(bool show) {
    if (show == showRefreshFooter()) return;
    if (!show) {
        footer_->detach(tableView());
        footer_.reset();
        return;
    }
    footer_ = std::make_shared<RefreshFooter>();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    footer_->refreshingAction = [weak] {
        if (auto self = weak.lock()) static_cast<HVRefreshViewController&>(*self).tableViewDidTriggerFooterRefresh();
    };
    footer_->setTitle(RefreshFooter::State::NoMoreData, kNoMoreDataTitle);
    footer_->attach(tableView());
}

void HVRefreshViewController::tableViewDidFinishTriggerHeader(bool isHeader, bool reload) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    loop_.post([weak, isHeader, reload] {
        if (auto self = weak.lock()) static_cast<HVRefreshViewController&>(*self).finishNow(isHeader, reload);
    });
}

void HVRefreshViewController::finishNow(bool isHeader, bool reload) {
    // A first page is a new list (another side, filter or sort, or a refresh): it shows from its
    // top, and the offset the old rows had cannot land the footer at the new rows' end.
    auto& table = tableView();
    if (isHeader && reload && !table.isDragging()) table.setContentOffset(table.minOffset());
    if (reload) table.reloadData();
    if (isHeader) {
        if (header_) header_->endRefreshing();
        if (!footer_) return;
        if (totalPage > page)
            footer_->resetNoMoreData();
        else
            footer_->endRefreshingWithNoMoreData();
    } else if (footer_) {
        if (totalPage > page)
            footer_->endRefreshing();
        else
            footer_->endRefreshingWithNoMoreData();
    }
    if (footer_) footer_->place(tableView());
}

void HVRefreshViewController::autoTriggerHeaderRefresh() {
    if (showRefreshHeader()) tableViewDidTriggerHeaderRefresh();
}

std::int32_t HVRefreshViewController::pageCodeForLoad(bool isHeader) {
    if (isHeader) return 1;
    page += 1;
    return page;
}

namespace {

// A counter's integer value; 0 when it is missing.
std::int32_t pageNumber(const Field& value) {
    const std::int64_t n = integerOf(value);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
}

}  // namespace

bool HVRefreshViewController::finishPageLoad(bool isHeader, const std::optional<nlohmann::json>& data,
                                             const std::function<nlohmann::json(const nlohmann::json&)>& rowOf) {
    const Field rows = data ? member(*data, "lists") : std::nullopt;
    const Field now = data ? member(*data, "now_page") : std::nullopt;
    // A next page without its rows or its number would move `page` back to 0, and the next load
    // would fetch the first rows again: it counts as failed.
    if (!data || (!isHeader && (!rows || !rows->is_array() || !now))) {
        if (!isHeader) page = std::max(0, page - 1);
        tableViewDidFinishTriggerHeader(isHeader, false);
        return false;
    }
    if (isHeader) dataSource.clear();
    if (rows && rows->is_array())
        for (const auto& entry : *rows) dataSource.push_back(rowOf ? rowOf(entry) : entry);
    page = pageNumber(now);
    if (isHeader) {
        totalPage = pageNumber(member(*data, "total_page"));
        // A first page without its number ends paging too, so it is not asked for again.
        if (!now) totalPage = page;
        setShowRefreshFooter(true);
    }
    tableViewDidFinishTriggerHeader(isHeader, true);
    return true;
}

}  // namespace hv
