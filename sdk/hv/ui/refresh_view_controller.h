// HVRefreshViewController: the base of the SDK's paged lists. It owns the table, the rows, the
// page counters and the pull-down header and load-more footer; subclasses load pages through the
// two trigger hooks and hand each reply to finishPageLoad, the one place paging is decided.
// Main thread only.
#pragma once

#include "sdk/hv/ui/refresh_controls.h"

#include "platform/runloop/run_loop.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace hv {

class HVRefreshViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kNoMoreDataTitle = "已全部加载完毕";

    // The loop the finish step is deferred to.
    explicit HVRefreshViewController(platform::RunLoop& loop);
    std::string_view kind() const override { return "HVRefreshViewController"; }

    void viewDidLoad() override;

    platform::ui::Label& navTitleL() { return *navTitleL_; }
    // Made on first read.
    platform::ui::TableView& tableView();
    platform::ui::View& defaultFooterView();
    // The row models in display order.
    std::vector<nlohmann::json> dataSource;
    std::int32_t page = 0;
    std::int32_t totalPage = 0;

    bool showRefreshHeader() const { return header_ != nullptr; }
    void setShowRefreshHeader(bool show);
    bool showRefreshFooter() const { return footer_ != nullptr; }
    void setShowRefreshFooter(bool show);
    RefreshHeader* refreshHeader() const { return header_.get(); }
    RefreshFooter* refreshFooter() const { return footer_.get(); }
    bool isHeaderRefreshing() const { return header_ && header_->isRefreshing(); }
    bool isFooterRefreshing() const { return footer_ && footer_->isRefreshing(); }

    // Load the first page and the next page; empty here.
    virtual void tableViewDidTriggerHeaderRefresh() {}
    virtual void tableViewDidTriggerFooterRefresh() {}
    // After a load, on the loop's next turn: reload when asked (a first page from the list's top),
    // then settle the header and footer.
    void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);
    // Sends the header hook at once while the header is attached.
    void autoTriggerHeaderRefresh();

    // The "pagecode" of a load: 1 for the first page; for the next page `page` is raised first.
    std::int32_t pageCodeForLoad(bool isHeader);
    // A list reply's data (none: the request failed). Every first page that arrives is taken: its
    // rows of "lists" replace the list, "now_page" and "total_page" read as 0 when missing (which
    // ends paging) and the footer is attached. A next page needs "lists" and "now_page": its rows
    // are appended and `page` set; one without them counts as failed. A failed next page puts
    // `page` back so the same page is asked for again. `rowOf` turns one entry of "lists" into a
    // row model (the entry itself by default). Then the finish step. True when the reply was taken.
    bool finishPageLoad(bool isHeader, const std::optional<nlohmann::json>& data,
                        const std::function<nlohmann::json(const nlohmann::json&)>& rowOf = {});

protected:
    // Table answers until a subclass gives its own: one section, no rows, a plain cell "UITableViewCell".
    virtual int numberOfSections() { return 1; }
    virtual int numberOfRows(int /*section*/) { return 0; }
    virtual std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::IndexPath path);

private:
    void finishNow(bool isHeader, bool reload);

    platform::RunLoop& loop_;
    std::shared_ptr<platform::ui::Label> navTitleL_;
    std::shared_ptr<platform::ui::TableView> table_;
    std::shared_ptr<platform::ui::View> defaultFooter_;
    std::shared_ptr<RefreshHeader> header_;
    std::shared_ptr<RefreshFooter> footer_;
};

}  // namespace hv
