// The flow layout as arithmetic: each section is a grid of equal items, so frames and the items
// in a rect follow from the item's index without a list of frames.
#include "platform/ui/collection_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// Turns the data source's counts and the flow layout into one record per section, and derives item
// frames from those records. computeLayout fills sections_ and sets the content size; isValid,
// frameFor and indexPathsIn then read sections_ without asking the data source. New counts or
// bounds therefore show in the frames only after computeLayout has run again. Lengths taken from
// the layout pass through a helper that turns negative and non-finite values into 0, which keeps
// the arithmetic finite.
double flowLength(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

}  // namespace

// Reports the count after capping, which can be lower than what the data source answered.
int CollectionView::numberOfItems(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return sections_[static_cast<size_t>(section)].items;
}

// A section out of range counts 0 items, so no row in it passes.
bool CollectionView::isValid(IndexPath path) const { return path.row >= 0 && path.row < numberOfItems(path.section); }

void CollectionView::computeLayout() {
    sections_.clear();
    const bool vertical = scrollsVertically();
    const Size item{flowLength(layout_.itemSize.width), flowLength(layout_.itemSize.height)};
    const double itemMain = vertical ? item.height : item.width;
    const double itemCross = vertical ? item.width : item.height;
    const double lineGap = flowLength(layout_.minimumLineSpacing);
    const double itemGap = flowLength(layout_.minimumInteritemSpacing);
    const Insets& in = layout_.sectionInset;
    const double leadMain = flowLength(vertical ? in.top : in.left), trailMain = flowLength(vertical ? in.bottom : in.right);
    const double leadCross = flowLength(vertical ? in.left : in.top), trailCross = flowLength(vertical ? in.right : in.bottom);
    const double crossAvail = std::max(0.0, (vertical ? bounds().size.width : bounds().size.height) - leadCross - trailCross);

    // A negative answer becomes 0, and a missing callback means one section.
    const int count = std::clamp(dataSource.numberOfSections ? dataSource.numberOfSections(*this) : 1, 0, kMaxCollectionSections);
    // The item limit is shared by all sections: once earlier ones use it up, later ones get 0
    // items.
    int itemsLeft = kMaxCollectionItems;
    double pos = 0;
    for (int s = 0; s < count; s++) {
        Section section;
        section.items = std::clamp(dataSource.numberOfItems ? dataSource.numberOfItems(*this, s) : 0, 0, itemsLeft);
        itemsLeft -= section.items;
        // A line of n items has n - 1 gaps, so one gap is added to the space before dividing. With
        // 320 available, items of 50 and gaps of 10, floor(330 / 60) gives 5. The test avoids
        // dividing by 0.
        const double fits = itemCross + itemGap > 0 ? std::floor((crossAvail + itemGap) / (itemCross + itemGap)) : 1;
        // An item wider than the space gives 0, which is raised to 1 because perLine is a divisor
        // below.
        section.perLine = static_cast<int>(std::clamp(fits, 1.0, double(kMaxCollectionItems)));
        if (section.perLine > 1) {
            // Full lines reach from edge to edge; other lines keep the same columns.
            section.crossStart = leadCross;
            // Continuing those numbers, the step is 50 + (320 - 250) / 4 = 67.5, so the fifth item
            // starts at 270 and ends at 320.
            section.crossStep = itemCross + (crossAvail - section.perLine * itemCross) / (section.perLine - 1);
        } else {
            // A single column is centred; an item too wide for the space starts at the leading
            // inset.
            section.crossStart = leadCross + std::max(0.0, (crossAvail - itemCross) / 2);
        }
        section.start = pos + leadMain;
        // Rounds up, so 12 items at 5 per line take 3 lines. A section without items has no body
        // but keeps its insets.
        const int lines = (section.items + section.perLine - 1) / section.perLine;
        const double body = lines > 0 ? lines * itemMain + (lines - 1) * lineGap : 0;
        section.end = section.start + body + trailMain;
        pos = section.end;
        sections_.push_back(section);
    }
    setContentSize(vertical ? Size{bounds().size.width, pos} : Size{pos, bounds().size.height});
}

Rect CollectionView::frameFor(IndexPath path) const {
    if (!isValid(path)) return {};
    const Section& s = sections_[static_cast<size_t>(path.section)];
    const bool vertical = scrollsVertically();
    const double itemMain = flowLength(vertical ? layout_.itemSize.height : layout_.itemSize.width);
    const double line = path.row / s.perLine, column = path.row % s.perLine;
    const double main = s.start + line * (itemMain + flowLength(layout_.minimumLineSpacing));
    const double cross = s.crossStart + column * s.crossStep;
    const Size size{flowLength(layout_.itemSize.width), flowLength(layout_.itemSize.height)};
    return vertical ? Rect{{cross, main}, size} : Rect{{main, cross}, size};
}

std::vector<IndexPath> CollectionView::indexPathsIn(const Rect& rect) const {
    std::vector<IndexPath> out;
    const bool vertical = scrollsVertically();
    const double m0 = vertical ? rect.minY() : rect.minX(), m1 = vertical ? rect.maxY() : rect.maxX();
    const double itemMain = flowLength(vertical ? layout_.itemSize.height : layout_.itemSize.width);
    const double pitch = itemMain + flowLength(layout_.minimumLineSpacing);
    // The comparisons are strict, so a frame that only touches the rect's edge is left out.
    const auto meets = [&](const Rect& f) {
        return f.minX() < rect.maxX() && f.maxX() > rect.minX() && f.minY() < rect.maxY() && f.maxY() > rect.minY();
    };
    for (size_t i = 0; i < sections_.size(); i++) {
        const Section& s = sections_[i];
        if (s.items == 0 || s.end <= m0 || s.start >= m1) continue;
        const int lines = (s.items + s.perLine - 1) / s.perLine;
        const int firstLine = pitch > 0 ? std::clamp(static_cast<int>(std::floor((m0 - s.start) / pitch)), 0, lines - 1) : 0;
        for (int line = firstLine; line < lines && s.start + line * pitch < m1; line++)
            for (int item = line * s.perLine; item < std::min(s.items, (line + 1) * s.perLine); item++) {
                const IndexPath path{static_cast<int>(i), item};
                // The starting line may end in the gap before the rect, and the cross axis has not
                // been checked yet, so each frame is tested.
                if (meets(frameFor(path))) out.push_back(path);
            }
    }
    return out;
}

std::shared_ptr<ReusableCell> CollectionView::cellFromDataSource(IndexPath path) {
    // Null makes layoutVisibleCells leave the item unplaced.
    return dataSource.cellForItem ? dataSource.cellForItem(*this, path) : nullptr;
}

// Reached from taps; selectItem called by code does not notify the delegate.
void CollectionView::userSelected(IndexPath path) {
    if (delegate.didSelectItem) delegate.didSelectItem(*this, path);
}

void CollectionView::userDeselected(IndexPath path) {
    if (delegate.didDeselectItem) delegate.didDeselectItem(*this, path);
}

void CollectionView::describe(nlohmann::json& out) const {
    CellListView::describe(out);
    out["sections"] = numberOfSections();
    out["scrollDirection"] = scrollsVertically() ? "vertical" : "horizontal";
    out["itemSize"] = {layout_.itemSize.width, layout_.itemSize.height};
}

}  // namespace platform::ui
