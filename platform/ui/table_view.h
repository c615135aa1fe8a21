// Plain table views: sections of rows from a data source of callbacks, fixed or per-row heights,
// section header and footer views or gaps, a table header and footer view, separators, cell reuse
// and selection. Rows, section views and the table's own header and footer keep out of the side
// strips of the window's safe area that the table reaches into, as the screen's cutout covers
// them. Main thread only.
#pragma once

#include "platform/ui/cell_list_view.h"

#include <cstdint>

namespace platform::ui {

// Caps on what a data source may answer: counts beyond them are cut, odd heights are 0.
inline constexpr int kMaxTableSections = 10000;
inline constexpr int kMaxTableRows = 1000000;

enum class SeparatorStyle { None, SingleLine };
enum class CellSelectionStyle { None, Default };

class TableViewCell : public ReusableCell {
public:
    explicit TableViewCell(std::string reuseIdentifier = {}) : ReusableCell(std::move(reuseIdentifier)) {}
    std::string_view kind() const override { return "TableViewCell"; }

    CellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(CellSelectionStyle style) { selectionStyle_ = style, changed(); }
    // Set by the table from its separator style.
    void setSeparatorShown(bool shown) { separator_ = shown, changed(); }

    void drawContent(DrawContext& context) const override;

private:
    CellSelectionStyle selectionStyle_ = CellSelectionStyle::Default;
    bool separator_ = false;
};

class TableView : public CellListView {
public:
    // A row height (from rowHeight or heightForRow) that asks the row's cell for its height.
    static constexpr double kAutomaticDimension = -1;

    // Every callback may be empty: one section, no rows, no cells.
    struct DataSource {
        std::function<int(TableView&)> numberOfSections;
        std::function<int(TableView&, int section)> numberOfRows;
        std::function<std::shared_ptr<TableViewCell>(TableView&, IndexPath)> cellForRow;
    };
    // Heights left empty use rowHeight, sectionHeaderHeight and sectionFooterHeight; a header
    // or footer view fills its height. kAutomaticDimension makes a row as high as its cell's
    // fittingHeight: the cell is asked for and bound at layout time, then pooled again.
    struct Delegate {
        std::function<double(TableView&, IndexPath)> heightForRow;
        std::function<double(TableView&, int section)> heightForHeader;
        std::function<double(TableView&, int section)> heightForFooter;
        std::function<std::shared_ptr<View>(TableView&, int section)> viewForHeader;
        std::function<std::shared_ptr<View>(TableView&, int section)> viewForFooter;
        std::function<void(TableView&, IndexPath)> didSelectRow;
        std::function<void(TableView&, IndexPath)> didDeselectRow;
    };

    TableView();
    std::string_view kind() const override { return "TableView"; }

    DataSource dataSource;
    Delegate delegate;

    // The pooled or new cell as a table cell; null also when the factory made another kind.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier) {
        return std::dynamic_pointer_cast<TableViewCell>(CellListView::dequeueReusableCell(reuseIdentifier));
    }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h);
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double h);
    // Kept for callers that set it; heights are always asked for, never estimated.
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }

    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);

    // Views above the first section and below the last, at their own heights and the table's width.
    void setTableHeaderView(std::shared_ptr<View> view);
    void setTableFooterView(std::shared_ptr<View> view);
    View* tableHeaderView() const { return tableHeader_.get(); }
    View* tableFooterView() const { return tableFooter_.get(); }

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRows(int section) const;
    Rect rectForHeader(int section) const;
    Rect rectForFooter(int section) const;
    Rect frameFor(IndexPath path) const override;
    TableViewCell* cellForRow(IndexPath path) const { return static_cast<TableViewCell*>(cellAt(path)); }

    void selectRow(IndexPath path, bool animated, ScrollPosition position) { selectItem(path, animated, position); }
    void deselectRow(IndexPath path, bool animated) { deselectItem(path, animated); }
    void reloadRows(std::span<const IndexPath> paths) { reloadItems(paths); }
    void scrollToRow(IndexPath path, ScrollPosition position, bool animated) { scrollToItem(path, position, animated); }

    void describe(nlohmann::json& out) const override;
    // Follows the side insets of the window the table lies in.
    void layoutSubviews() override;

protected:
    void computeLayout() override;
    std::vector<IndexPath> indexPathsIn(const Rect& rect) const override;
    std::shared_ptr<ReusableCell> cellFromDataSource(IndexPath path) override;
    bool isValid(IndexPath path) const override;
    void userSelected(IndexPath path) override;
    void userDeselected(IndexPath path) override;
    void layoutSupplementary(const Rect& visible) override;

private:
    struct Section {
        double top = 0;
        double header = 0;
        // Row tops from the end of the header, one more than rows (the last is the rows' end).
        std::vector<double> rowTops;
        double footer = 0;
        double bottom() const { return top + header + rowTops.back() + footer; }
    };
    double headerHeightOf(int section);
    double rowHeightOf(IndexPath path);
    double footerHeightOf(int section);
    void placeTableViews();
    // A band of the table's content across the safe part of its width.
    Rect band(double y, double height) const;
    void showSupplementary(std::map<int, std::shared_ptr<View>>& shown, bool header, const Rect& visible);

    double rowHeight_ = 44;
    double headerHeight_ = 0;
    double footerHeight_ = 0;
    double estimatedRowHeight_ = 0;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    std::shared_ptr<View> tableHeader_;
    std::shared_ptr<View> tableFooter_;
    std::vector<Section> sections_;
    // The side insets that rows are laid out with (top and bottom unused).
    Insets sides_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::map<int, std::shared_ptr<View>> footers_;
};

}  // namespace platform::ui
