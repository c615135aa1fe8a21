// The page bases: back items, pop or dismiss, the return key, the bar styles and SDK pictures.
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/page_bases.h"
#include "sdk/hv/ui/sdk_image.h"

#include "hv_ui_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

#include <gtest/gtest.h>

#include <array>

namespace {

namespace ui = platform::ui;
using hv::HVBaseVC;

// A plain page under the window's root, to present stacks from.
struct StackKit : hv::testing::UiServices {
    // Made before the constructor body runs, but after the UiServices base, so the application and
    // window exist when the body installs it.
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    StackKit() {
        f.app.setRootViewController(window(), root);
        loop().runUntilIdle();
    }
    void settle() {
        // Two seconds of manual time in 120 frame-sized steps. Small steps give work that is
        // started by a finished transition later steps to run in, which one long advance might
        // not.
        for (int i = 0; i < 120; ++i) loop().advance(1.0 / 60);
    }
};

TEST(BaseVC, PopActionDismissesTheRootPageAndPopsADeeperOne) {
    StackKit kit;
    auto first = std::make_shared<HVBaseVC>(*kit.services);
    auto nav = std::make_shared<hv::HVNavigationController>(*kit.services, first);
    kit.root->present(nav, true);
    kit.settle();
    auto second = std::make_shared<HVBaseVC>(*kit.services);
    nav->pushViewController(second, true);
    // Pushes and presentations are given time to end before the next action, so the tests act on a
    // stack at rest.
    kit.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);

    second->popAction();
    kit.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Popping the deeper page must leave the stack itself presented.
    EXPECT_EQ(kit.root->presentedViewController(), nav.get());

    first->SetBarTitleViewWithTitle("登录", hv::imageWithColor(ui::Color::black()));
    // Makes sure the title view is really on the bar; otherwise its absence after the dismissal
    // would prove nothing.
    ASSERT_NE(nav->navigationBar().viewWithTag(HVBaseVC::kTitleViewTag), nullptr);
    // The same call as on the second page, but this one is now alone in its stack, so the whole
    // stack is dismissed.
    first->popAction();
    kit.settle();
    EXPECT_EQ(kit.root->presentedViewController(), nullptr);
    EXPECT_EQ(nav->navigationBar().viewWithTag(HVBaseVC::kTitleViewTag), nullptr);
    // The back item is gone: an empty view stands in its place.
    ASSERT_TRUE(first->navigationItem().leftView);
    EXPECT_TRUE(first->navigationItem().leftView->subviews().empty());
}

TEST(BaseVC, BackButtonTapPops) {
    StackKit kit;
    auto first = std::make_shared<HVBaseVC>(*kit.services);
    auto nav = std::make_shared<hv::HVNavigationController>(*kit.services, first);
    kit.root->present(nav, false);
    kit.settle();
    auto second = std::make_shared<HVBaseVC>(*kit.services);
    nav->pushViewController(second, false);
    kit.settle();
    // The pushed page's own back item (its createLeftItem ran after the stack's back button).
    auto* back = dynamic_cast<ui::Button*>(second->navigationItem().leftView->viewWithAccessibilityId("hv.page.back"));
    ASSERT_NE(back, nullptr);
    // Fires the button's own action, so the wiring from button to popAction is tested and not just
    // the method.
    back->sendActions(ui::ControlEvent::TouchUpInside);
    kit.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST(BaseVC, TitleGoesIntoTheTitleLabelNotTheControllerTitle) {
    StackKit kit;
    auto page = std::make_shared<HVBaseVC>(*kit.services);
    auto nav = std::make_shared<hv::HVNavigationController>(*kit.services, page);
    kit.root->present(nav, false);
    kit.settle();
    page->setTitle("账号登录");
    // The text goes to the label alone; code that reads title() on such a page gets an empty
    // string.
    EXPECT_EQ(page->title(), "");
    ASSERT_NE(page->titlelable(), nullptr);
    EXPECT_EQ(page->titlelable()->text(), "账号登录");
    // The label must be the very view the navigation item shows, not a second one with the same
    // text.
    EXPECT_EQ(page->navigationItem().titleView.get(), page->titlelable());
    // The bar places it; its size is the page's.
    EXPECT_EQ(page->titlelable()->bounds().size, (ui::Size{95, 30}));
    EXPECT_TRUE(page->titlelable()->style().bold);
    EXPECT_EQ(page->titlelable()->style().fontSize, 20);
}

TEST(BaseVC, TitleViewHoldsTheIconLeftOfTheTitle) {
    StackKit kit;
    auto page = std::make_shared<HVBaseVC>(*kit.services);
    auto nav = std::make_shared<hv::HVNavigationController>(*kit.services, page);
    kit.root->present(nav, false);
    kit.settle();
    page->SetBarTitleViewWithTitle("收银台", hv::imageWithColor(ui::Color::white()));
    ui::View* box = page->navigationItem().titleView.get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag(), 10001);
    EXPECT_EQ(box->bounds().size.width, 120);
    EXPECT_EQ(box->bounds().size.height, 30);
    const ui::View* icon = box->viewWithAccessibilityId("hv.page.titleIcon");
    ASSERT_NE(icon, nullptr);
    // A 20-point icon centred at 10 covers 0 to 20 and leaves the other 100 of the box's 120
    // points for the title. 15 is half the box's height.
    EXPECT_EQ(icon->center().x, 10);
    EXPECT_EQ(icon->center().y, 15);
    EXPECT_EQ(icon->bounds().size.width, 20);
}

TEST(BaseVC, ReturnKeyClosesTheKeyboardAndInsertsNothing) {
    StackKit kit;
    auto page = std::make_shared<HVBaseVC>(*kit.services);
    kit.root->present(page, false);
    kit.settle();
    auto field = std::make_shared<ui::TextField>(kit.services->keyboard());
    field->setFrame({{10, 10}, {200, 30}});
    page->view()->addSubview(field);
    // Adoption connects the page to the field's return key, so it has to come before the key is
    // pressed.
    page->adoptTextField(*field);
    // The field must hold the keyboard first, or finding it without focus later would say nothing
    // about the return key.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("abc");
    field->pressReturn();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "abc");

    // The multi-line view is the harder case, since return there would normally add a line break
    // to the text.
    auto area = std::make_shared<ui::TextView>(kit.services->keyboard());
    area->setFrame({{10, 50}, {200, 60}});
    page->view()->addSubview(area);
    page->adoptTextField(*area);
    ASSERT_TRUE(area->becomeFirstResponder());
    area->insertText("一");
    area->pressReturn();
    EXPECT_FALSE(area->isFirstResponder());
    EXPECT_EQ(area->text(), "一");
}

TEST(NavigationStack, PushedPagesGetTheBackButtonAndHideTheTabBar) {
    StackKit kit;
    // Plain controllers, not HVBaseVC, so the back button found below can only come from the
    // stack.
    auto first = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<hv::HVNavigationController>(*kit.services, first);
    kit.root->present(nav, false);
    kit.settle();
    // The stack's first page keeps the tab bar; only the pushed one is told to hide it.
    EXPECT_FALSE(first->hidesBottomBarWhenPushed());
    EXPECT_EQ(nav->navigationBar().backgroundColor(), ui::Color::white());
    EXPECT_EQ(nav->navigationBar().titleTextAttributes().color, ui::Color::black());
    ASSERT_TRUE(nav->navigationBar().shadowImage());
    EXPECT_EQ(nav->navigationBar().shadowImage()->size().width, 1);

    auto second = std::make_shared<ui::ViewController>();
    nav->pushViewController(second, false);
    kit.settle();
    EXPECT_TRUE(second->hidesBottomBarWhenPushed());
    // Here the left view is itself the button, while an HVBaseVC page wraps its own in a container
    // that has to be searched.
    auto* back = dynamic_cast<ui::Button*>(second->navigationItem().leftView.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->accessibilityId(), "hv.nav.back");
    EXPECT_EQ(back->bounds().size, (ui::Size{25, 25}));
    back->sendActions(ui::ControlEvent::TouchUpInside);
    kit.settle();
    EXPECT_EQ(nav->topViewController(), first.get());
}

class PortraitPage : public ui::ViewController {
public:
    // Both answers differ from those of the plain root page, so the test can tell whose answer the
    // stack passes on.
    unsigned supportedOrientations() const override { return ui::kOrientationMaskPortrait; }
    bool shouldAutorotate() const override { return false; }
};

TEST(CashierStack, TheTopPageDecidesRotation) {
    auto nav = std::make_shared<hv::HVBaseNav>(std::make_shared<ui::ViewController>());
    // The stack is never presented: it asks its top page at the time of the call, so no window or
    // loop is needed.
    EXPECT_TRUE(nav->shouldAutorotate());
    nav->pushViewController(std::make_shared<PortraitPage>(), false);
    EXPECT_FALSE(nav->shouldAutorotate());
    EXPECT_EQ(nav->supportedOrientations(), static_cast<unsigned>(ui::kOrientationMaskPortrait));
}

// The RGBA of one pixel of a picture drawn in an image view at scale 1.
std::array<int, 4> pixelAt(hv::testing::UiServices& kit, std::shared_ptr<const ui::Image> image, int x, int y) {
    // Read before the image is moved into the view, after which the pointer here is empty.
    const ui::Size size = image->size();
    auto view = ui::makeView<ui::ImageView>(ui::Rect{{0, 0}, size});
    view->setImage(std::move(image), "probe");
    ui::Renderer renderer(kit.services->fonts(), kit.services->images());
    const ui::RgbaPixels pixels = renderer.render(*view, 1);
    // Rows follow one another with four bytes a pixel: in a picture 100 wide, pixel (99, 50)
    // starts at (50 * 100 + 99) * 4 = 20396. Widening first keeps the product out of int.
    const size_t at = (static_cast<size_t>(y) * pixels.width + x) * 4;
    return {pixels.pixels[at], pixels.pixels[at + 1], pixels.pixels[at + 2], pixels.pixels[at + 3]};
}

TEST(SdkPictures, ColourAndGradientImages) {
    hv::testing::UiServices kit;
    auto dot = hv::imageWithColor(hv::colorWithHexString("#6137E7"));
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->size().width, 1);
    EXPECT_EQ(pixelAt(kit, dot, 0, 0), (std::array<int, 4>{0x61, 0x37, 0xE7, 255}));

    const ui::Color ends[] = {ui::Color::black(), ui::Color::white()};
    // Black comes first and white last. Type 1 runs left to right, 2 from the top left corner to
    // the bottom right, 3 from the top right to the bottom left, and 0 from top to bottom. The
    // unknown type 9 falls back to the vertical run.
    struct Case {
        int type;
        int darkX, darkY, lightX, lightY;
    } cases[] = {{1, 0, 50, 99, 50}, {2, 0, 0, 99, 99}, {3, 99, 0, 0, 99}, {0, 50, 0, 50, 99}, {9, 50, 0, 50, 99}};
    for (const auto& c : cases) {
        auto picture = hv::gradientColorImage(ends, c.type, {100, 100});
        ASSERT_TRUE(picture);
        // Limits and not exact ends, because a pixel is sampled at its centre: the first of 100
        // lies 0.5% along the run, about 1 of 255, and the last about 254.
        EXPECT_LT(pixelAt(kit, picture, c.darkX, c.darkY)[0], 10) << c.type;
        EXPECT_GT(pixelAt(kit, picture, c.lightX, c.lightY)[0], 245) << c.type;
        EXPECT_EQ(pixelAt(kit, picture, c.lightX, c.lightY)[3], 255) << c.type;
    }
    // No colours, a zero width and an oversized width each give no picture, so callers have to
    // test the result before using it.
    EXPECT_FALSE(hv::gradientColorImage({}, 1, {10, 10}));
    EXPECT_FALSE(hv::gradientColorImage(ends, 1, {0, 10}));
    EXPECT_FALSE(hv::gradientColorImage(ends, 1, {100000, 10}));
}

}  // namespace
