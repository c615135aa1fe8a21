// Cell reuse and placement shared by tables and collections: cells leave the visible rect into a
// pool first, then the newly visible paths ask the data source, which dequeues from that pool.
#include "platform/ui/cell_list_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace platform::ui {

// Keeps cells only for the paths in view and reuses the rest. Everything meets in
// layoutVisibleCells, which recycles cells that left the bounds, asks the data source for missing
// ones and sets the frames. visible_ holds placed cells by path, while registrations_ holds a
// factory and a pool for each reuse identifier. The selection lives in selected_ as a path, so it
// outlasts the cell that shows it. When data or sizes change, computeLayout has to run before
// layoutVisibleCells, as both reload methods do.
ReusableCell::ReusableCell(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)), content_(std::make_shared<PassThroughView>()) {
    addSubview(content_);
}

// The base look does not animate, and setting the same value again does not report a change.
void ReusableCell::setSelected(bool selected, bool) {
    if (selected_ != selected) selected_ = selected, changed();
}

// Walks up to the nearest enclosing list, however deep the cell sits. Without such a list the
// touch is dropped.
void ReusableCell::touch(TouchPhase phase, Point p) {
    for (View* up = superview(); up; up = up->superview())
        if (auto* list = dynamic_cast<CellListView*>(up)) return forwardTouch(*this, *list, phase, p);
}

void ReusableCell::fitContent() { content_->setFrame(bounds()); }

// The width is ignored here because the subviews' frames are taken as they stand. Subviews ending
// at 20 and 44 give 44; with none shown the result is 0.
double ReusableCell::fittingHeight(double) const {
    double bottom = 0;
    for (const auto& child : content_->subviews())
        if (!child->hidden()) bottom = std::max(bottom, child->frame().maxY());
    return bottom;
}

void ReusableCell::describe(nlohmann::json& out) const {
    if (!reuseIdentifier_.empty()) out["reuseIdentifier"] = reuseIdentifier_;
    out["selected"] = selected_;
}

// Registering an identifier again replaces the factory but keeps its pool, so cells already pooled
// are still handed out first.
void CellListView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    registrations_[reuseIdentifier].factory = std::move(factory);
}

// The cell handed out belongs to neither the pool nor visible_ until layoutVisibleCells records it
// under its path.
std::shared_ptr<ReusableCell> CellListView::dequeueReusableCell(const std::string& reuseIdentifier) {
    auto it = registrations_.find(reuseIdentifier);
    if (it == registrations_.end()) return nullptr;
    Registration& entry = it->second;
    if (!entry.pool.empty()) {
        auto cell = std::move(entry.pool.back());
        entry.pool.pop_back();
        cell->setHidden(false);
        cell->prepareForReuse();
        return cell;
    }
    if (!entry.factory) return nullptr;
    auto cell = entry.factory(reuseIdentifier);
    // A factory that returns null is not counted.
    if (cell) made_++;
    return cell;
}

void CellListView::recycle(IndexPath path) {
    auto it = visible_.find(path);
    if (it == visible_.end()) return;
    // Taking the pointer out before the erase keeps the cell alive for the steps below.
    auto cell = std::move(it->second);
    visible_.erase(it);
    // The pool is chosen by the cell's own identifier, which need not be the one the data source
    // asked for.
    auto reg = registrations_.find(cell->reuseIdentifier());
    // Cells of no registered identifier cannot be dequeued again; they are let go.
    if (reg == registrations_.end()) return cell->removeFromSuperview();
    // A pooled cell stays in the tree, hidden: a touch that began on it still reaches this list.
    cell->setSelected(false, false);
    cell->setHidden(true);
    reg->second.pool.push_back(std::move(cell));
}

// Nothing is done to visible_ or the view tree here. A measured cell that was never placed gets
// inserted by layoutVisibleCells once it is first used for a path.
void CellListView::returnToPool(std::shared_ptr<ReusableCell> cell) {
    if (!cell) return;
    auto reg = registrations_.find(cell->reuseIdentifier());
    if (reg == registrations_.end()) return;
    cell->setHidden(true);
    reg->second.pool.push_back(std::move(cell));
}

void CellListView::reloadData() {
    selected_.reset();
    // Last row first into the pool, so that each row gets its own cell back when nothing changed.
    const auto shown = visibleIndexPaths();
    // With rows 0, 1 and 2 shown, the pool receives 2, 1, 0. Dequeuing takes from the back, so row
    // 0 is served first and gets cell 0.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) recycle(*it);
    computeLayout();
    layoutVisibleCells();
}

void CellListView::reloadItems(std::span<const IndexPath> paths) {
    // Paths that are not shown, or are listed twice, find nothing in visible_ and are skipped.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) recycle(*it);
    computeLayout();
    // Validity is judged by the new counts, so this must follow computeLayout. Recycling cleared
    // the cell's selected look, and layoutVisibleCells sets it again from selected_.
    if (selected_ && !isValid(*selected_)) selected_.reset();
    layoutVisibleCells();
}

void CellListView::offsetChanged() { layoutVisibleCells(); }

void CellListView::layoutVisibleCells() {
    // A data source that scrolls or reloads from inside cellFromDataSource must not recurse here.
    if (laying_) return;
    laying_ = true;
    const Rect visible = bounds();
    const std::vector<IndexPath> wanted = indexPathsIn(visible);
    const std::set<IndexPath> keep(wanted.begin(), wanted.end());
    // Loops over a copy of the paths, since recycle erases from visible_. It runs before any cell
    // is requested so that the cells just freed can be dequeued below.
    for (const auto& path : visibleIndexPaths())
        if (!keep.contains(path)) recycle(path);
    for (const IndexPath& path : wanted) {
        auto it = visible_.find(path);
        std::shared_ptr<ReusableCell> cell = it != visible_.end() ? it->second : nullptr;
        if (!cell) {
            cell = cellFromDataSource(path);
            // A path without a cell stays out of visible_, so the next pass asks for it again.
            if (!cell) continue;
            cell->setSelected(selected_ == path, false);
            visible_[path] = cell;
            // Cells stay behind the supplementary views and the list's other subviews.
            if (cell->superview() != this) insertSubview(cell, 0);
        }
        // Cells that were already shown get their frame too, because a reload may have moved or
        // resized them.
        cell->setFrame(frameFor(path));
        cell->fitContent();
    }
    layoutSupplementary(visible);
    laying_ = false;
}

ReusableCell* CellListView::cellAt(IndexPath path) const {
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second.get();
}

// Searches the placed cells by address; a pooled cell has no path.
std::optional<IndexPath> CellListView::indexPathFor(const ReusableCell& cell) const {
    for (const auto& [path, shown] : visible_)
        if (shown.get() == &cell) return path;
    return std::nullopt;
}

// Returns a copy in ascending order, by section and then row, which callers may hold while
// visible_ changes.
std::vector<IndexPath> CellListView::visibleIndexPaths() const {
    std::vector<IndexPath> out;
    out.reserve(visible_.size());
    for (const auto& entry : visible_) out.push_back(entry.first);
    return out;
}

// The one-point rect only narrows the candidates. It can reach into a neighbouring item, so the
// frame itself decides.
std::optional<IndexPath> CellListView::indexPathAt(Point contentPoint) const {
    for (const IndexPath& path : indexPathsIn({contentPoint, Size{1, 1}}))
        if (frameFor(path).contains(contentPoint)) return path;
    return std::nullopt;
}

void CellListView::selectItem(IndexPath path, bool animated, ScrollPosition position) {
    if (!isValid(path)) return;
    if (selected_ && *selected_ != path)
        if (ReusableCell* old = cellAt(*selected_)) old->setSelected(false, animated);
    // The path is kept even when its cell is out of view; layoutVisibleCells marks the cell once
    // it appears.
    selected_ = path;
    if (ReusableCell* cell = cellAt(path)) cell->setSelected(true, animated);
    if (position != ScrollPosition::None) scrollToItem(path, position, animated);
}

void CellListView::deselectItem(IndexPath path, bool animated) {
    // Also returns when nothing is selected, as an empty optional differs from every path.
    if (selected_ != path) return;
    selected_.reset();
    if (ReusableCell* cell = cellAt(path)) cell->setSelected(false, animated);
}

void CellListView::scrollToItem(IndexPath path, ScrollPosition position, bool animated) {
    if (!isValid(path)) return;
    const Rect item = frameFor(path);
    const Size& size = bounds().size;
    const Point now = contentOffset();
    // Gives the new offset along one axis. For an item at 300 of length 44 in a view of 200 at
    // offset 0, Top gives 300, Middle 222 and Bottom 144. None also gives 144, since the item ends
    // beyond 200.
    const auto along = [&](double start, double length, double side, double current) {
        switch (position) {
            case ScrollPosition::Top: return start;
            case ScrollPosition::Middle: return start + length / 2 - side / 2;
            case ScrollPosition::Bottom: return start + length - side;
            case ScrollPosition::None: break;
        }
        // Just into view: the nearer edge.
        if (start < current) return start;
        if (start + length > current + side) return start + length - side;
        return current;
    };
    Point target = now;
    if (scrollsVertically()) target.y = along(item.minY(), item.size.height, size.height, now.y);
    else target.x = along(item.minX(), item.size.width, size.width, now.x);
    setContentOffset(target, animated);
}

void CellListView::tapped(Point p) {
    if (!allowsSelection_) return;
    const auto path = indexPathAt(p);
    if (!path) return;
    // The delegate may reload or drop the list.
    const auto keep = weak_from_this().lock();
    if (selected_ && *selected_ != *path) {
        // Copied because deselectItem clears selected_ before the hook needs the path.
        const IndexPath old = *selected_;
        deselectItem(old, false);
        userDeselected(old);
    }
    // Tapping the selected item again skips the deselection but still reports the tap through
    // userSelected.
    selectItem(*path, false, ScrollPosition::None);
    userSelected(*path);
}

void CellListView::describe(nlohmann::json& out) const {
    ScrollView::describe(out);
    if (selected_) out["selectedIndexPath"] = {selected_->section, selected_->row};
    out["cellsMade"] = made_;
}

}  // namespace platform::ui
