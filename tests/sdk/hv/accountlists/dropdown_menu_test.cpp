// The SDK dropdown menu on its own: opening only in a window with options, the option cap and
// heights held to sane values, choosing, and a menu that goes away while open.
#include "sdk/hv/ui/dropdown_menu.h"

#include "../ui/hv_ui_kit.h"

#include <cmath>
#include <limits>

namespace {

namespace ui = platform::ui;
using hv::DropdownMenu;

// Runs a DropdownMenu with no page around it: its data source reads the kit's vectors at the
// moment it is asked, so a test changes titles or heights between toggles and the next toggle sees
// the change. Choices come back through didSelectOption into chosen. The tests open the menu with
// toggle, read the open list through list(), and close it by choosing or by removing the menu. The
// callbacks hold the kit's address, so the kit has to stay where it was built while its menu is in
// use.
struct MenuKit : hv::testing::UiServices {
    std::vector<std::string> titles;
    std::vector<double> heights;
    std::vector<std::pair<int, std::string>> chosen;
    std::shared_ptr<DropdownMenu> menu =
        std::make_shared<DropdownMenu>(*services, ui::Rect{{20, 100}, {100, 30}}, DropdownMenu::Style{});
    MenuKit() {
        menu->dataSource.numberOfOptions = [this] { return static_cast<int>(titles.size()); };
        // With no heights given, 30 stands for each row; otherwise heights needs an entry for each
        // title, since the index is not checked.
        menu->dataSource.heightOfOption = [this](int i) {
            return heights.empty() ? 30 : heights[static_cast<size_t>(i)];
        };
        menu->dataSource.titleOfOption = [this](int i) { return titles[static_cast<size_t>(i)]; };
        menu->didSelectOption = [this](int i, const std::string& t) { chosen.emplace_back(i, t); };
    }
    // Counts the buttons only, because the list holds other subviews between its options. A null
    // list counts as 0.
    size_t optionsShown() const {
        size_t n = 0;
        if (auto* list = menu->list())
            for (const auto& v : list->subviews()) n += v->kind() == "Button";
        return n;
    }
};

TEST(DropdownMenu, OpensOnlyInAWindowWithOptions) {
    MenuKit kit;
    kit.titles = {"一", "二"};
    kit.menu->toggle();
    EXPECT_FALSE(kit.menu->isOpen()) << "not in a window";
    kit.window().addSubview(kit.menu);
    // Cleared once the menu is in the window, so that only the missing options can keep this
    // toggle from opening.
    kit.titles.clear();
    kit.menu->toggle();
    EXPECT_FALSE(kit.menu->isOpen()) << "no options";
    kit.titles = {"一", "二"};
    kit.menu->toggle();
    ASSERT_TRUE(kit.menu->isOpen());
    EXPECT_EQ(kit.optionsShown(), 2u);
    EXPECT_EQ(kit.menu->list()->superview(), &kit.window());
    // The menu starts at y 100 and is 30 high, so the list starts at 130.
    EXPECT_EQ(kit.menu->list()->frame().origin.y, 130) << "right below the menu";
    kit.menu->chooseOption(5);
    kit.menu->chooseOption(-1);
    EXPECT_TRUE(kit.menu->isOpen()) << "an index past the options chooses nothing";
    EXPECT_TRUE(kit.chosen.empty());
    kit.menu->chooseOption(1);
    EXPECT_FALSE(kit.menu->isOpen());
    EXPECT_EQ(kit.menu->title(), "二");
    EXPECT_EQ(kit.menu->titleButton().currentTitle(), "二");
    ASSERT_EQ(kit.chosen.size(), 1u);
    EXPECT_EQ(kit.chosen[0], std::make_pair(1, std::string("二")));
}

TEST(DropdownMenu, OptionCountAndHeightsAreHeldToSaneValues) {
    MenuKit kit;
    kit.window().addSubview(kit.menu);
    for (int i = 0; i < 80; ++i) kit.titles.push_back(std::to_string(i));
    // One height for each of the 80 titles; the first three are then spoiled in different ways.
    kit.heights.assign(80, 30);
    kit.heights[0] = std::numeric_limits<double>::quiet_NaN();
    kit.heights[1] = -50;
    kit.heights[2] = 1e9;
    kit.menu->toggle();
    ASSERT_TRUE(kit.menu->isOpen());
    EXPECT_EQ(kit.optionsShown(), static_cast<size_t>(DropdownMenu::kMaxOptions));
    const auto& options = kit.menu->list()->subviews();
    // Options sit at every other subview here, so rows 0, 1 and 2 are found at 0, 2 and 4. NaN
    // falls back to 30, -50 becomes 0 and 1e9 is cut to 200.
    EXPECT_EQ(options[0]->frame().size.height, 30) << "NaN";
    EXPECT_EQ(options[2]->frame().size.height, 0) << "negative";
    EXPECT_EQ(options[4]->frame().size.height, 200) << "huge";
}

TEST(DropdownMenu, AMenuThatGoesAwayTakesItsOpenListWithIt) {
    MenuKit kit;
    kit.titles = {"一"};
    kit.window().addSubview(kit.menu);
    kit.menu->toggle();
    ASSERT_TRUE(kit.menu->isOpen());
    // Counted while open, so it includes the three views that must go.
    const size_t withList = kit.window().subviews().size();
    kit.menu->removeFromSuperview();
    // The window let go of the menu on the line before; this drops the kit's own pointer to it.
    kit.menu.reset();
    EXPECT_EQ(kit.window().subviews().size(), withList - 3) << "the menu, its list and the backdrop";
}

}  // namespace
