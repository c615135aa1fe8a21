// What table and collection views share: index paths, cells with reuse identifiers, a pool of
// cells that scrolled out, only the visible cells placed, and selection by tap. Main thread only.
#pragma once

#include "platform/ui/scroll_view.h"

#include <compare>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::ui {

struct IndexPath {
    int section = 0;
    int row = 0;  // the item, in a collection view
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// Where a selected row or item is scrolled to.
enum class ScrollPosition { None, Top, Middle, Bottom, Left = Top, CenteredHorizontally = Middle, Right = Bottom };

// A cell: its subviews go into the content view, which fills it.
class ReusableCell : public View {
public:
    explicit ReusableCell(std::string reuseIdentifier = {});
    std::string_view kind() const override { return "Cell"; }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    View& contentView() const { return *content_; }

    bool selected() const { return selected_; }
    // Cells that change their look with the selection override it and call this first.
    virtual void setSelected(bool selected, bool animated = false);
    // Before a pooled cell is handed out again.
    virtual void prepareForReuse() {}
    // The height a self-sizing row gives the cell at `width`: by default the lowest bottom edge
    // of the content view's shown subviews. Cells that lay out their text override it.
    virtual double fittingHeight(double width) const;

    // Touches the cell does not take go to its list, which scrolls or selects.
    void touch(TouchPhase phase, Point p) override;
    void describe(nlohmann::json& out) const override;

    // Called by the list when it places the cell: the content view follows the cell's size.
    void fitContent();

private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> content_;
    bool selected_ = false;
};

class CellListView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<ReusableCell>(const std::string& reuseIdentifier)>;

    // Cells for the identifier are made by the factory when the pool has none.
    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // A cell that scrolled out under the identifier (shown again, deselected, prepared for
    // reuse), else a new one from its factory, else null.
    std::shared_ptr<ReusableCell> dequeueReusableCell(const std::string& reuseIdentifier);
    // How many cells the factories made, for tests of reuse.
    size_t cellsMade() const { return made_; }

    // Asks the data source again: counts, sizes, then the visible cells. Clears the selection.
    void reloadData();
    // Asks the data source again for sizes and for the cells of these paths that are shown; the
    // selection stays while its path is still valid. Other shown cells stay as they are.
    void reloadItems(std::span<const IndexPath> paths);
    // Places the visible cells for the current bounds (after a frame change, say).
    void layoutVisibleCells();

    // The visible cell at the path, or null.
    ReusableCell* cellAt(IndexPath path) const;
    std::optional<IndexPath> indexPathFor(const ReusableCell& cell) const;
    std::vector<IndexPath> visibleIndexPaths() const;
    // In this view's content coordinates; empty for a path beyond the data.
    virtual Rect frameFor(IndexPath path) const = 0;
    virtual std::optional<IndexPath> indexPathAt(Point contentPoint) const;

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    std::optional<IndexPath> selectedIndexPath() const { return selected_; }
    // Selects without telling the delegate (the previous one is deselected), then scrolls.
    void selectItem(IndexPath path, bool animated, ScrollPosition position);
    void deselectItem(IndexPath path, bool animated);
    // Scrolls so that the item's frame sits at the position (None: just into view).
    void scrollToItem(IndexPath path, ScrollPosition position, bool animated);

    void describe(nlohmann::json& out) const override;

protected:
    // Back into the pool without showing (a cell asked for only to be measured).
    void returnToPool(std::shared_ptr<ReusableCell> cell);
    // Counts and sizes from the data source; sets the content size.
    virtual void computeLayout() = 0;
    // The paths whose frames meet the rect (content coordinates), in order.
    virtual std::vector<IndexPath> indexPathsIn(const Rect& rect) const = 0;
    virtual std::shared_ptr<ReusableCell> cellFromDataSource(IndexPath path) = 0;
    virtual bool isValid(IndexPath path) const = 0;
    // The delegate's selection hooks.
    virtual void userSelected(IndexPath) {}
    virtual void userDeselected(IndexPath) {}
    // Views other than cells placed for the visible rect (section headers and footers).
    virtual void layoutSupplementary(const Rect&) {}
    // Along which axes the list scrolls (scrollToItem moves only along those).
    virtual bool scrollsVertically() const { return true; }

    void offsetChanged() override;
    void tapped(Point p) override;

private:
    void recycle(IndexPath path);

    struct Registration {
        CellFactory factory;
        std::vector<std::shared_ptr<ReusableCell>> pool;
    };
    std::map<std::string, Registration, std::less<>> registrations_;
    std::map<IndexPath, std::shared_ptr<ReusableCell>> visible_;
    size_t made_ = 0;
    std::optional<IndexPath> selected_;
    bool allowsSelection_ = true;
    bool laying_ = false;
};

}  // namespace platform::ui
