// Table layout: row tops per section summed once per reload, visible rows found by binary search,
// section headers and footers placed while their section shows.
#include "platform/ui/table_view.h"

#include "platform/ui/application.h"
#include "platform/ui/draw_context.h"
#include "platform/ui/window.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// Turns the answers of the data source and delegate into section geometry, then answers questions
// about frames and visible rows from it. computeLayout rebuilds sections_; frameFor, the header
// and footer rects and indexPathsIn only read it, so they are as fresh as the last layout. Section
// tops are content positions, while rowTops count from the end of the section's header. band gives
// the horizontal extent from sides_, and layoutSubviews sums again when those insets change.
// Negative, infinite and NaN heights become 0 here, so row tops never run backwards.
double tableLength(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

}  // namespace

void TableViewCell::drawContent(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    const Rect& b = bounds();
    if (selected() && selectionStyle_ == CellSelectionStyle::Default) {
        cairo_set_source_rgba(cr, 0xD9 / 255.0, 0xD9 / 255.0, 0xD9 / 255.0, 1);
        cairo_rectangle(cr, b.minX(), b.minY(), b.size.width, b.size.height);
        cairo_fill(cr);
    }
    if (separator_ && b.size.width > 15) {
        const double line = 0.5;
        cairo_set_source_rgba(cr, 0xC8 / 255.0, 0xC7 / 255.0, 0xCC / 255.0, 1);
        // The line lies in the last half point of the cell: one 320 wide and 44 high at the origin
        // gets x 15 to 320 and y 43.5 to 44.
        cairo_rectangle(cr, b.minX() + 15, b.maxY() - line, b.size.width - 15, line);
        cairo_fill(cr);
    }
}

// A phone's table bounces under a vertical drag however few its rows.
TableView::TableView() { setAlwaysBounceVertical(true); }

// The automatic value is -1, which tableLength would turn into 0, so it passes unchecked; -5 does
// become 0. Nothing is laid out here: row tops keep the old height until the next computeLayout.
void TableView::setRowHeight(double h) { rowHeight_ = h == kAutomaticDimension ? h : tableLength(h); }
void TableView::setSectionHeaderHeight(double h) { headerHeight_ = tableLength(h); }
void TableView::setSectionFooterHeight(double h) { footerHeight_ = tableLength(h); }

void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    // Only the cells now visible are told; others get the style in cellFromDataSource when they
    // are fetched.
    for (const IndexPath& path : visibleIndexPaths())
        if (TableViewCell* cell = cellForRow(path)) cell->setSeparatorShown(style == SeparatorStyle::SingleLine);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeader_) tableHeader_->removeFromSuperview();
    tableHeader_ = std::move(view);
    if (tableHeader_) addSubview(tableHeader_);
    // The header's height is the top of the first section, so every section moves and must be
    // summed again before cells are placed.
    computeLayout();
    layoutVisibleCells();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooter_) tableFooter_->removeFromSuperview();
    tableFooter_ = std::move(view);
    if (tableFooter_) addSubview(tableFooter_);
    // No section moves for a footer, but its height is part of the content size set at the end of
    // computeLayout.
    computeLayout();
    layoutVisibleCells();
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    // Tops of 0, 44 and 88 are two rows. An unknown section has already answered 0, which isValid
    // relies on.
    return static_cast<int>(sections_[static_cast<size_t>(section)].rowTops.size()) - 1;
}

double TableView::headerHeightOf(int section) {
    return tableLength(delegate.heightForHeader ? delegate.heightForHeader(*this, section) : headerHeight_);
}

double TableView::rowHeightOf(IndexPath path) {
    const double asked = delegate.heightForRow ? delegate.heightForRow(*this, path) : rowHeight_;
    if (asked != kAutomaticDimension) return tableLength(asked);
    auto cell = dataSource.cellForRow ? dataSource.cellForRow(*this, path) : nullptr;
    if (!cell) return 0;
    // The height depends on the width, so the cell is measured at the width left between the side
    // insets, the same one frameFor gives it.
    const double width = band(0, 0).size.width;
    cell->setFrame({0, 0, width, cell->bounds().size.height});
    cell->fitContent();
    const double height = tableLength(cell->fittingHeight(width));
    returnToPool(std::move(cell));
    return height;
}

double TableView::footerHeightOf(int section) {
    return tableLength(delegate.heightForFooter ? delegate.heightForFooter(*this, section) : footerHeight_);
}

void TableView::computeLayout() {
    // Shown views are keyed by section number, and a number may mean another section after a
    // reload; left here, the old view would be reused for it.
    for (auto* shown : {&headers_, &footers_}) {
        for (auto& [section, view] : *shown) view->removeFromSuperview();
        shown->clear();
    }
    sections_.clear();
    const int count = std::clamp(dataSource.numberOfSections ? dataSource.numberOfSections(*this) : 1, 0, kMaxTableSections);
    double y = tableHeader_ ? tableHeader_->frame().size.height : 0;
    int rowsLeft = kMaxTableRows;
    for (int s = 0; s < count; s++) {
        Section section;
        section.top = y;
        section.header = headerHeightOf(s);
        // The row cap is shared by the whole table: after a section of 900000 rows, the next gets
        // at most 100000. A negative count becomes 0.
        const int rows = std::clamp(dataSource.numberOfRows ? dataSource.numberOfRows(*this, s) : 0, 0, rowsLeft);
        rowsLeft -= rows;
        section.rowTops.reserve(static_cast<size_t>(rows) + 1);
        double rowY = 0;
        // This first 0 keeps rowTops from being empty even without rows, as bottom() reads its
        // last entry.
        section.rowTops.push_back(0);
        for (int r = 0; r < rows; r++) {
            rowY += rowHeightOf({s, r});
            section.rowTops.push_back(rowY);
        }
        section.footer = footerHeightOf(s);
        // bottom() needs header, rows and footer all set. With top 0, header 20, rows of 44 and 60
        // and footer 10, the next section starts at 134.
        y = section.bottom();
        sections_.push_back(std::move(section));
    }
    placeTableViews();
    setContentSize({bounds().size.width, y + (tableFooter_ ? tableFooter_->frame().size.height : 0)});
}

void TableView::placeTableViews() {
    if (tableHeader_) tableHeader_->setFrame(band(0, tableHeader_->frame().size.height));
    // With no sections the footer sits directly under the table header.
    const double end = sections_.empty() ? (tableHeader_ ? tableHeader_->frame().size.height : 0) : sections_.back().bottom();
    if (tableFooter_) tableFooter_->setFrame(band(end, tableFooter_->frame().size.height));
}

Rect TableView::band(double y, double height) const {
    const double width = bounds().size.width;
    const double left = std::min(sides_.left, width);
    // A table 800 wide with insets of 44 on both sides gives x 44 and width 712. Insets wider than
    // the table give width 0, not a negative one.
    return {left, y, std::max(0.0, width - left - sides_.right), height};
}

void TableView::layoutSubviews() {
    CellListView::layoutSubviews();
    const Insets sides = platform::ui::unsafeSides(*this);
    // Without this stop each layout pass would ask for all the heights again.
    if (sides == sides_) return;
    // Stored before the layout, since band reads it for automatic heights and for frames.
    sides_ = sides;
    computeLayout();
    layoutVisibleCells();
}

Rect TableView::frameFor(IndexPath path) const {
    if (!isValid(path)) return {};
    const Section& s = sections_[static_cast<size_t>(path.section)];
    const auto r = static_cast<size_t>(path.row);
    // With top 100, header 20 and row tops 0, 44 and 104, row 1 lies at y 164 and is 60 high.
    return band(s.top + s.header + s.rowTops[r], s.rowTops[r + 1] - s.rowTops[r]);
}

Rect TableView::rectForHeader(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[static_cast<size_t>(section)];
    return band(s.top, s.header);
}

Rect TableView::rectForFooter(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[static_cast<size_t>(section)];
    return band(s.bottom() - s.footer, s.footer);
}

bool TableView::isValid(IndexPath path) const { return path.row >= 0 && path.row < numberOfRows(path.section); }

std::vector<IndexPath> TableView::indexPathsIn(const Rect& rect) const {
    std::vector<IndexPath> out;
    const double y0 = rect.minY(), y1 = rect.maxY();
    // The first section that ends below the rect's top.
    auto first = std::partition_point(sections_.begin(), sections_.end(), [&](const Section& s) { return s.bottom() <= y0; });
    for (auto it = first; it != sections_.end() && it->top < y1; ++it) {
        const auto& tops = it->rowTops;
        const double base = it->top + it->header;
        // Rows ending at or above the top are out; a row of no height exactly at the top is in.
        auto r = std::lower_bound(tops.begin() + 1, tops.end(), y0 - base) - tops.begin() - 1;
        // The search runs over row ends. With base 20, tops 0, 44, 88, 132 and a rect from 64 to
        // 120, it finds the end 44 and starts at row 0; the test below drops that row, which ends
        // exactly at 64, and rows 1 and 2 are taken. A rect that starts in the footer begins past
        // the last row and adds none.
        for (auto row = static_cast<size_t>(r); row + 1 < tops.size() && base + tops[row] < y1; row++) {
            const double top = base + tops[row], bottom = base + tops[row + 1];
            if (bottom > y0 || (bottom == top && top >= y0))
                out.push_back({static_cast<int>(it - sections_.begin()), static_cast<int>(row)});
        }
    }
    return out;
}

std::shared_ptr<ReusableCell> TableView::cellFromDataSource(IndexPath path) {
    if (!dataSource.cellForRow) return nullptr;
    auto cell = dataSource.cellForRow(*this, path);
    // Set on each fetch, as a reused cell may still carry an earlier separator state.
    if (cell) cell->setSeparatorShown(separatorStyle_ == SeparatorStyle::SingleLine);
    return cell;
}

void TableView::userSelected(IndexPath path) {
    if (delegate.didSelectRow) delegate.didSelectRow(*this, path);
}

void TableView::userDeselected(IndexPath path) {
    if (delegate.didDeselectRow) delegate.didDeselectRow(*this, path);
}

void TableView::showSupplementary(std::map<int, std::shared_ptr<View>>& shown, bool header, const Rect& visible) {
    auto& make = header ? delegate.viewForHeader : delegate.viewForFooter;
    std::map<int, std::shared_ptr<View>> next;
    for (int s = 0; s < numberOfSections(); s++) {
        const Rect r = header ? rectForHeader(s) : rectForFooter(s);
        // A section view that merely touches the edge of the visible rect is out, and one of no
        // height is not asked for.
        if (r.size.height <= 0 || r.maxY() <= visible.minY() || r.minY() >= visible.maxY()) continue;
        auto it = shown.find(s);
        // A view already shown is kept, and the delegate is asked only when a section comes into
        // view. Scrolling from sections 0 and 1 to 1 and 2 keeps the view of 1, makes that of 2
        // and removes that of 0. No view leaves a gap of the same height.
        std::shared_ptr<View> view = it != shown.end() ? it->second : (make ? make(*this, s) : nullptr);
        if (!view) continue;
        view->setFrame(r);
        if (view->superview() != this) addSubview(view);
        next[s] = std::move(view);
    }
    for (auto& [s, view] : shown)
        if (!next.contains(s)) view->removeFromSuperview();
    shown = std::move(next);
}

void TableView::layoutSupplementary(const Rect& visible) {
    showSupplementary(headers_, true, visible);
    showSupplementary(footers_, false, visible);
}

void TableView::describe(nlohmann::json& out) const {
    CellListView::describe(out);
    out["sections"] = numberOfSections();
    // Shows -1 when rows take their height from their cells.
    out["rowHeight"] = rowHeight_;
    out["separator"] = separatorStyle_ == SeparatorStyle::SingleLine ? "singleLine" : "none";
}

}  // namespace platform::ui
