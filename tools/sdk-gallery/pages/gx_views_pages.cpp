// The props-mall shared views: prop tiles in every look, the reward pop-up, the optional-gift
// chooser and the prop tooltip, over a stand-in for the game's frame, with the SDK's own art and
// the demo's props and their pictures.
#include "tools/sdk-gallery/pages/demo_mall.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/views/common_gift_view.h"
#include "sdk/gx/views/float_tip_view.h"
#include "sdk/gx/views/optional_gift_view.h"
#include "sdk/gx/views/prop_buttons.h"

#include "platform/ui/label.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace platform::ui;

namespace gallery {
namespace {

// The demo's mall, kept with the page: its kit loads the tiles' pictures, and the page is drawn
// once they are in.
DemoMall& demoMall(GalleryContext& context) {
    // The context's keep list owns the mall. The returned reference and the raw pointer in the
    // readiness test both depend on that, so the push must stay. A page that sets its own test
    // afterwards replaces this one, as the tip page does.
    auto mall = std::make_shared<DemoMall>(context);
    context.keep.push_back(mall);
    context.ready = [shown = mall.get()] { return shown->idle(); };
    return *mall;
}

// The demo's welfare wheel prizes: eight props with their pictures and descriptions.
std::vector<gx::Items> demoProps(DemoMall& mall) {
    // Nothing here checks how many props came back, so callers that index into the list check its
    // size first.
    return itemsOf(mall.data("/newmenu/index?menu_id=12")["menu_info"]["items"]);
}

// Two flat views split the window at 60 percent of its height: with a height of 400 the sky covers
// 0 to 240 and the ground 240 to 400.
void gameFrame(Window& window) {
    const Rect bounds = window.bounds();
    auto sky = makeView<View>({0, 0, bounds.size.width, bounds.size.height * 0.6});
    sky->setBackgroundColor(Color::hex(0x4A7FC1));
    window.addSubview(sky);
    auto ground = makeView<View>({0, bounds.size.height * 0.6, bounds.size.width, bounds.size.height * 0.4});
    ground->setBackgroundColor(Color::hex(0x5B8C3A));
    window.addSubview(ground);
}

std::shared_ptr<gx::Fixed_Gift> slot(const gx::Items& item, std::int64_t state) {
    auto record = std::make_shared<gx::Fixed_Gift>();
    // The cast assigns the Items part alone, so the fields Fixed_Gift adds keep their defaults
    // except state, set next. A new record per call lets one prop serve several tiles in different
    // states.
    static_cast<gx::Items&>(*record) = item;
    record->state = state;
    return record;
}

std::shared_ptr<Label> caption(const std::string& text, const Rect& frame) {
    auto label = makeView<Label>(frame);
    label->setText(text);
    label->setFont("FZCuYuan-M03S", 11);
    label->setTextColor(Color::rgb(101, 80, 46));
    return label;
}

}  // namespace

GalleryPage gxPropTilesPage() {
    return {"gx-prop-tiles", [](Window& window, GalleryContext& context) {
                DemoMall& mall = demoMall(context);
                const gx::GXViewKit& kit = mall.services.kit;
                const auto props = demoProps(mall);
                // The rows below reach as far as props[7], so a list shorter than eight ends the
                // page before a view is added.
                if (props.size() < 8) return;
                const Rect area = safeArea(context, window);
                auto panel = makeView<View>(area);
                panel->setBackgroundColor(Color::rgb(250, 235, 211));
                window.addSubview(panel);
                panel->addSubview(caption("GXJHPropsButton: counts 0, 5, 123456, 123456789012345, a long name", {12, 8, area.size.width - 24, 16}));
                const std::int64_t counts[] = {0, 5, 123456, 123456789012345, 3};
                for (int i = 0; i < 5; ++i) {
                    auto tile = makeView<gx::GXJHPropsButton>({12 + kit.S(66) * i, 30, kit.S(56), kit.S(65)}, kit);
                    // A copy for each tile lets the name and amount change without touching props,
                    // which the second row reads again: props[4] keeps its own name there.
                    auto item = std::make_shared<gx::Items>(props[static_cast<size_t>(i)]);
                    if (i == 4) item->name = "超级无敌豪华至尊大礼包";
                    item->amount = counts[i];
                    tile->setModel(item);
                    panel->addSubview(tile);
                }
                // First-row tiles start at 30 and are S(65) high, so S(100) leaves room for the
                // next caption, which sits 22 above this row.
                const double row = 30 + kit.S(100);
                panel->addSubview(caption("GXJHFixButton: states 1, 2, 4 (masked), 3, 0 (add); chooser below", {12, row - 22, area.size.width - 24, 16}));
                const std::int64_t states[] = {1, 2, 4, 3, 0};
                for (int i = 0; i < 5; ++i) {
                    auto tile = makeView<gx::GXJHFixButton>({12 + kit.S(66) * i, row, kit.S(50), kit.S(65)}, kit);
                    // The index runs one ahead of the first row: i from 0 to 4 takes props[1] to
                    // props[5], so state 4 falls on props[3].
                    tile->setModel(slot(props[static_cast<size_t>(i) + 1], states[i]));
                    panel->addSubview(tile);
                }
                // A row of its own: six tiles do not fit across a narrow screen.
                auto large = makeView<gx::GXJHFixButton>({12, row + kit.S(80), kit.S(50), kit.S(65)}, kit);
                // One record serves both calls, setModel through the shared pointer and bindModel
                // by reference, so the two get the same item and state.
                const auto record = slot(props[7], 2);
                large->setModel(record);
                large->bindModel(*record);
                panel->addSubview(large);
            }};
}

GalleryPage gxRewardPage() {
    return {"gx-reward", [](Window& window, GalleryContext& context) {
                gameFrame(window);
                DemoMall& mall = demoMall(context);
                auto pop = std::make_shared<gx::GXCommonGiftView>(mall.services.kit);
                auto props = demoProps(mall);
                // The min keeps resize from growing the list: eight props are cut to four, while
                // two stay two instead of gaining two empty ones.
                props.resize(std::min<size_t>(props.size(), 4));
                pop->binData(props);
                pop->show();
            }};
}

GalleryPage gxChooserPage() {
    return {"gx-chooser", [](Window& window, GalleryContext& context) {
                gameFrame(window);
                DemoMall& mall = demoMall(context);
                auto chooser = std::make_shared<gx::GXJHOptionalGiftView>(mall.services.kit);
                std::vector<gx::GXJHOptionalGiftView::Record> records;
                for (const gx::Items& item : demoProps(mall)) {
                    auto record = std::make_shared<gx::Optional_Gift>();
                    static_cast<gx::Items&>(*record) = item;
                    records.push_back(record);
                }
                // Cut only when longer, since growing a vector of shared pointers would add null
                // records. Eight props give seven records, and five stay five.
                if (records.size() > 7) records.resize(7);
                chooser->setGiftArray(records);
                chooser->show();
                // The window holds the chooser; the page keeps it as its cell would.
                context.keep.push_back(chooser);
            }};
}

GalleryPage gxTipPage() {
    return {"gx-tip", [](Window& window, GalleryContext& context) {
                DemoMall& mall = demoMall(context);
                const gx::GXViewKit& kit = mall.services.kit;
                auto items = demoProps(mall);
                // With four items or more, resize(4) can only shorten the list, items[1] exists,
                // and the loop reaches i == 1, so tapped is set before the test below dereferences
                // it.
                if (items.size() < 4) return;
                items.resize(4);
                const Rect area = safeArea(context, window);
                auto panel = makeView<View>(area);
                panel->setBackgroundColor(Color::rgb(250, 235, 211));
                window.addSubview(panel);
                std::shared_ptr<gx::GXJHPropsButton> tapped;
                for (size_t i = 0; i < items.size(); ++i) {
                    auto tile = makeView<gx::GXJHPropsButton>({24 + kit.S(66) * i, 40, kit.S(56), kit.S(65)}, kit);
                    tile->setModel(std::make_shared<gx::Items>(items[i]));
                    panel->addSubview(tile);
                    if (i == 1) tapped = tile;
                }
                // The tip goes three seconds after it shows: it shows once the tiles' pictures are in.
                context.ready = [&mall, &kit, panel, tapped, tip = std::make_shared<gx::Items>(items[1])] {
                    // This test takes the place of the one demoMall set, so it has to wait for the
                    // mall itself.
                    if (!mall.idle()) return false;
                    // The test can run more than once; looking for the id first keeps a second tip
                    // from going up while one is on the panel.
                    if (!panel->viewWithAccessibilityId("gx.tip")) gx::showFloatTip(kit, *panel, *tapped, tip);
                    return true;
                };
            }};
}

}  // namespace gallery
