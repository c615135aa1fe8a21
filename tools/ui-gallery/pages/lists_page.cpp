// A table with section headers and a selected row, a flow-layout grid of tiles and a paging scroll
// view, each scrolled a little so the offset and the clipping show.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <string>

using namespace platform::ui;

namespace gallery {
namespace {

// Tag shared by the table's and the grid's cells. The cell factories put it on the one label they
// create, and the data sources find that label again through viewWithTag. Both sides must use the
// same number, and the tagged view must stay a Label because the lookups cast it without a check.
constexpr int kCellTextTag = 10;

// Builds the one-font labels used throughout this page: titles, cells, headers and cards. Only the
// size, colour and alignment vary.
std::shared_ptr<Label> listsPageLabel(const Rect& frame, std::string text, double size, const Color& color,
                                      TextAlignment alignment = TextAlignment::Left) {
    auto label = makeView<Label>(frame);
    label->setText(std::move(text));
    label->setFont("FZLanTingKanHei-R-GBK", size);
    label->setTextColor(color);
    label->setAlignment(alignment);
    return label;
}

// Wires up a table of two sections through closures. Cells come from the registered factory with
// empty labels, and cellForRow fills them in, so a cell's look belongs in the factory and its text
// in the data source.
std::shared_ptr<TableView> vipTable(const Rect& frame) {
    auto table = makeView<TableView>(frame);
    table->setBackgroundColor(Color::white());
    table->setBorderWidth(1);
    table->setBorderColor(Color::hex(0xF08726));
    table->setShowsVerticalScrollIndicator(false);
    table->setSectionHeaderHeight(28);
    // The identifier must match the one passed to dequeueReusableCell below. The label is 40 high
    // to fill the row height set further down; change the two together.
    table->registerCell("HVWelfareVipCell", [](const std::string& id) {
        auto cell = std::make_shared<TableViewCell>(id);
        auto text = listsPageLabel({16, 0, 240, 40}, {}, 15, Color::hex(0x666666));
        text->setTag(kCellTextTag);
        cell->contentView().addSubview(text);
        return cell;
    });
    table->setRowHeight(40);
    table->dataSource.numberOfSections = [](TableView&) { return 2; };
    // Section 0 holds three gifts and section 1 twenty VIP levels, enough rows at 40 points each
    // to run 800 points long.
    table->dataSource.numberOfRows = [](TableView&, int section) { return section == 0 ? 3 : 20; };
    table->dataSource.cellForRow = [](TableView& t, IndexPath path) {
        auto cell = t.dequeueReusableCell("HVWelfareVipCell");
        auto* text = static_cast<Label*>(cell->viewWithTag(kCellTextTag));
        // Rows count from zero and the text from one: row 2 of section 1 reads "VIP3  充值 300 元".
        // The whole text is set on each call, so a reused cell keeps nothing from its former row.
        text->setText(path.section == 0 ? "礼包 " + std::to_string(path.row + 1) + " · 每日可领"
                                        : "VIP" + std::to_string(path.row + 1) + "  充值 " + std::to_string((path.row + 1) * 100) + " 元");
        return cell;
    };
    // The header label spans the table's width from x = 0 so that its background fills the strip;
    // the two leading spaces in the text serve as the indent. Its height of 28 repeats the section
    // header height set above.
    table->delegate.viewForHeader = [](TableView& t, int section) {
        auto header = listsPageLabel({0, 0, t.bounds().size.width, 28}, section == 0 ? "  今日礼包" : "  VIP 等级", 13,
                                     Color::hex(0x4816CA));
        header->setBackgroundColor(Color::hex(0xE2EAFD));
        return header;
    };
    // Loading comes after the factory, the data source and the header closure are in place, and
    // the selection follows once there are rows to select.
    table->reloadData();
    table->selectRow({0, 1}, false, ScrollPosition::None);
    return table;
}

// Builds a vertical grid of 30 tiles, three to a row, with one tile marked in red. As in the
// table, the factory makes the cell and the data source gives it its contents, here including the
// label's frame.
std::shared_ptr<CollectionView> tileGrid(const Rect& frame) {
    auto grid = makeView<CollectionView>(frame);
    grid->setBackgroundColor(Color::hex(0xFFF6E5));
    grid->setCornerRadius(8);
    // Takes off the two 8-point side insets and the two 6-point gaps, then splits the rest in
    // three. A 328-point frame leaves 300, so tiles are 100 wide and 80 high. The layout below
    // repeats these insets and gaps; if they differ, three tiles may no longer fit a row.
    const double side = (frame.size.width - 8 * 2 - 6 * 2) / 3;
    grid->setLayout({{side, side * 0.8}, 6, 6, {8, 8, 8, 8}, ScrollDirection::Vertical});
    grid->registerCell("GXPrivilegeChildCell", [](const std::string& id) {
        auto cell = std::make_shared<CollectionViewCell>(id);
        cell->setBackgroundColor(Color::hex(0xF5C022));
        cell->setCornerRadius(6);
        // The factory is given only the identifier, so the label starts with an empty frame and is
        // sized in cellForItem from the layout's item size.
        auto name = listsPageLabel({}, {}, 13, Color::hex(0x795E18), TextAlignment::Center);
        name->setTag(kCellTextTag);
        cell->contentView().addSubview(name);
        return cell;
    });
    grid->dataSource.numberOfItems = [](CollectionView&, int) { return 30; };
    grid->dataSource.cellForItem = [](CollectionView& g, IndexPath path) {
        auto cell = g.dequeueReusableCell("GXPrivilegeChildCell");
        auto* name = static_cast<Label*>(cell->viewWithTag(kCellTextTag));
        name->setFrame({0, 0, g.layout().itemSize.width, g.layout().itemSize.height});
        name->setText("道具 " + std::to_string(path.row + 1));
        // The marked cell's red takes white text; the brown of the others would not read on it.
        name->setTextColor(path.row == 4 ? Color::white() : Color::hex(0x795E18));
        // Both colours are set for each item, not just the red one, because a reused cell may have
        // been the marked tile before.
        cell->setBackgroundColor(path.row == 4 ? Color::hex(0xF24242) : Color::hex(0xF5C022));
        return cell;
    };
    grid->reloadData();
    // The first row starts 8 points down, so an offset of 20 cuts 12 points off its top.
    grid->setContentOffset({0, 20});
    return grid;
}

// Lays four cards side by side, one to a page, in a scroll view that snaps to its own width.
std::shared_ptr<ScrollView> pager(const Rect& frame) {
    auto scroll = makeView<ScrollView>(frame);
    scroll->setPagingEnabled(true);
    scroll->setBounces(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    const Size page = frame.size;
    const unsigned colors[] = {0x6137E7, 0x3478F6, 0x2BB673, 0xFF7A00};
    const char* titles[] = {"福利", "活动", "礼包", "客服"};
    for (int i = 0; i < 4; i++) {
        // Cards step by the full page width but are inset 6 points on each side, so each stays
        // centred in its page with 12 points between neighbours. With 300-point pages, the second
        // card runs from 306 to 594.
        auto card = makeView<View>({i * page.width + 6, 6, page.width - 12, page.height - 12});
        card->setBackgroundColor(Color::hex(colors[i]));
        card->setCornerRadius(10);
        card->setUserInteractionEnabled(false);
        card->addSubview(listsPageLabel({0, 0, page.width - 12, page.height - 12},
                                        std::string("第 ") + std::to_string(i + 1) + " 页 · " + titles[i], 18, Color::white(),
                                        TextAlignment::Center));
        scroll->addSubview(card);
    }
    // The 4 here must match the number of cards made by the loop, or the last page could not be
    // reached or an empty one would follow.
    scroll->setContentSize({4 * page.width, page.height});
    // Part of the way to the second page, so both show clipped at the edges.
    scroll->setContentOffset({page.width * 0.35, 0});
    return scroll;
}

}  // namespace

// Places the title, then shares out the space below it: in a wide window the table takes the left
// half with the grid above the pager on the right; otherwise the three are stacked. A square
// window is stacked too.
GalleryPage listsPage() {
    return {"lists", [](Window& window, GalleryContext& context) {
                const Insets safe = context.windows.safeInsets(window);
                // Margins inside the safe insets are 12 points at each side and 8 at top and
                // bottom, hence the 24 and 16 taken off the size.
                const Rect area{safe.left + 12, safe.top + 8, window.bounds().size.width - safe.left - safe.right - 24,
                                window.bounds().size.height - safe.top - safe.bottom - 16};
                window.addSubview(listsPageLabel({area.minX(), area.minY(), area.size.width, 26}, "列表 Lists", 20,
                                                 Color::hex(0x222222)));
                // The title's 26 points and a 6-point gap make up the 32.
                const double top = area.minY() + 32, height = area.maxY() - top;
                if (window.bounds().size.width > window.bounds().size.height) {
                    const double half = (area.size.width - 12) / 2;
                    window.addSubview(vipTable({area.minX(), top, half, height}));
                    // The 12-point gap comes off before the split. With a height of 312 the grid
                    // gets 180 and the pager the remaining 120.
                    const double gridHeight = (height - 12) * 0.6;
                    window.addSubview(tileGrid({area.minX() + half + 12, top, half, gridHeight}));
                    window.addSubview(pager({area.minX() + half + 12, top + gridHeight + 12, half, height - gridHeight - 12}));
                } else {
                    // The pager takes what is left after the two shares and two 10-point gaps.
                    // With a height of 500 the table gets 210, the grid 180 and the pager 90,
                    // ending exactly at the area's bottom.
                    const double tableHeight = height * 0.42, gridHeight = height * 0.36;
                    window.addSubview(vipTable({area.minX(), top, area.size.width, tableHeight}));
                    window.addSubview(tileGrid({area.minX(), top + tableHeight + 10, area.size.width, gridHeight}));
                    const double y = top + tableHeight + gridHeight + 20;
                    window.addSubview(pager({area.minX(), y, area.size.width, area.maxY() - y}));
                }
            }};
}

}  // namespace gallery
