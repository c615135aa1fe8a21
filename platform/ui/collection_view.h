// Collection views laid out by a flow layout (items of one size in lines, vertical or horizontal),
// with the same cell reuse and selection as tables. Main thread only.
#pragma once

#include "platform/ui/cell_list_view.h"

namespace platform::ui {

inline constexpr int kMaxCollectionSections = 10000;
inline constexpr int kMaxCollectionItems = 1000000;

enum class ScrollDirection { Vertical, Horizontal };

// Vertical: items fill a line left to right, lines stack downwards; horizontal: items fill a
// column top to bottom, columns stack rightwards. Full lines spread their items edge to edge.
struct FlowLayout {
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    Insets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    friend bool operator==(const FlowLayout&, const FlowLayout&) = default;
};

class CollectionViewCell : public ReusableCell {
public:
    explicit CollectionViewCell(std::string reuseIdentifier = {}) : ReusableCell(std::move(reuseIdentifier)) {}
    std::string_view kind() const override { return "CollectionViewCell"; }
};

class CollectionView : public CellListView {
public:
    struct DataSource {
        std::function<int(CollectionView&)> numberOfSections;  // empty: one
        std::function<int(CollectionView&, int section)> numberOfItems;
        std::function<std::shared_ptr<CollectionViewCell>(CollectionView&, IndexPath)> cellForItem;
    };
    struct Delegate {
        std::function<void(CollectionView&, IndexPath)> didSelectItem;
        std::function<void(CollectionView&, IndexPath)> didDeselectItem;
    };

    std::string_view kind() const override { return "CollectionView"; }

    DataSource dataSource;
    Delegate delegate;

    // The pooled or new cell as a collection cell; null also when the factory made another kind.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier) {
        return std::dynamic_pointer_cast<CollectionViewCell>(CellListView::dequeueReusableCell(reuseIdentifier));
    }

    const FlowLayout& layout() const { return layout_; }
    // Takes effect at the next reloadData.
    void setLayout(const FlowLayout& layout) { layout_ = layout; }

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfItems(int section) const;
    Rect frameFor(IndexPath path) const override;
    CollectionViewCell* cellForItem(IndexPath path) const { return static_cast<CollectionViewCell*>(cellAt(path)); }

    void describe(nlohmann::json& out) const override;

protected:
    void computeLayout() override;
    std::vector<IndexPath> indexPathsIn(const Rect& rect) const override;
    std::shared_ptr<ReusableCell> cellFromDataSource(IndexPath path) override;
    bool isValid(IndexPath path) const override;
    void userSelected(IndexPath path) override;
    void userDeselected(IndexPath path) override;
    bool scrollsVertically() const override { return layout_.scrollDirection == ScrollDirection::Vertical; }

private:
    // One section's lines, measured along the scrolling axis ("main") and across it ("cross").
    struct Section {
        int items = 0;
        int perLine = 1;
        double start = 0;     // main-axis position of the first line (after the leading inset)
        double crossStart = 0;  // cross-axis position of the first item of a line
        double crossStep = 0;   // item size plus the spread spacing across
        double end = 0;       // main-axis end including the trailing inset
    };

    FlowLayout layout_;
    std::vector<Section> sections_;
};

}  // namespace platform::ui
