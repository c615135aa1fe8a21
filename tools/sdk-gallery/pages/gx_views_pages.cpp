// The props-mall shared views: prop tiles in every look, the reward pop-up, the optional-gift
// chooser and the prop tooltip, over a stand-in for the game's frame, with the SDK's own art.
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/gx/views/common_gift_view.h"
#include "sdk/gx/views/float_tip_view.h"
#include "sdk/gx/views/optional_gift_view.h"
#include "sdk/gx/views/prop_buttons.h"

#include "platform/ui/label.h"

#include <memory>
#include <string>

using namespace platform::ui;

namespace gallery {
namespace {

// The SDK's art for the screen's scale, kept with the page.
gx::GXViewKit viewKit(GalleryContext& context) {
    auto images = std::make_shared<ImageLibrary>(LARCH_GX_SDK_DIR, context.windows.screen().scale);
    context.keep.push_back(images);
    return {*images, context.fonts, context.windows, context.loop, nullptr};
}

void gameFrame(Window& window) {
    const Rect bounds = window.bounds();
    auto sky = makeView<View>({0, 0, bounds.size.width, bounds.size.height * 0.6});
    sky->setBackgroundColor(Color::hex(0x4A7FC1));
    window.addSubview(sky);
    auto ground = makeView<View>({0, bounds.size.height * 0.6, bounds.size.width, bounds.size.height * 0.4});
    ground->setBackgroundColor(Color::hex(0x5B8C3A));
    window.addSubview(ground);
}

std::vector<gx::Items> rewards(size_t count) {
    const char* names[] = {"金币", "钻石", "经验药水", "强化石", "神秘宝箱", "超级无敌豪华大礼包", "体力"};
    std::vector<gx::Items> items(count);
    for (size_t i = 0; i < count; ++i) {
        items[i].name = names[i % 7];
        items[i].amount = static_cast<std::int64_t>((i + 1) * (i + 1) * 37);
    }
    return items;
}

std::shared_ptr<gx::Fixed_Gift> slot(std::string name, std::int64_t amount, std::int64_t state) {
    auto record = std::make_shared<gx::Fixed_Gift>();
    record->name = std::move(name);
    record->amount = amount;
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
                const gx::GXViewKit kit = viewKit(context);
                const Rect area = safeArea(context, window);
                auto panel = makeView<View>(area);
                panel->setBackgroundColor(Color::rgb(250, 235, 211));
                window.addSubview(panel);
                panel->addSubview(caption("GXJHPropsButton: counts 0, 5, 123456, 123456789012345, a long name", {12, 8, area.size.width - 24, 16}));
                const std::int64_t counts[] = {0, 5, 123456, 123456789012345, 3};
                for (int i = 0; i < 5; ++i) {
                    auto tile = makeView<gx::GXJHPropsButton>({12 + kit.S(66) * i, 30, kit.S(56), kit.S(65)}, kit);
                    auto item = std::make_shared<gx::Items>();
                    item->name = i == 4 ? "超级无敌豪华至尊大礼包" : "金币";
                    item->amount = counts[i];
                    tile->setModel(item);
                    panel->addSubview(tile);
                }
                const double row = 30 + kit.S(100);
                panel->addSubview(caption("GXJHFixButton: states 1, 2, 4 (masked), 3, 0 (add); chooser below", {12, row - 22, area.size.width - 24, 16}));
                const std::int64_t states[] = {1, 2, 4, 3, 0};
                for (int i = 0; i < 5; ++i) {
                    auto tile = makeView<gx::GXJHFixButton>({12 + kit.S(66) * i, row, kit.S(50), kit.S(65)}, kit);
                    tile->setModel(slot("宝石", 20 * (i + 1), states[i]));
                    panel->addSubview(tile);
                }
                // A row of its own: six tiles do not fit across a narrow screen.
                auto large = makeView<gx::GXJHFixButton>({12, row + kit.S(80), kit.S(50), kit.S(65)}, kit);
                const auto record = slot("自选宝箱", 12, 2);
                large->setModel(record);
                large->bindModel(*record);
                panel->addSubview(large);
            }};
}

GalleryPage gxRewardPage() {
    return {"gx-reward", [](Window& window, GalleryContext& context) {
                gameFrame(window);
                auto pop = std::make_shared<gx::GXCommonGiftView>(viewKit(context));
                pop->binData(rewards(4));
                pop->show();
            }};
}

GalleryPage gxChooserPage() {
    return {"gx-chooser", [](Window& window, GalleryContext& context) {
                gameFrame(window);
                auto chooser = std::make_shared<gx::GXJHOptionalGiftView>(viewKit(context));
                std::vector<gx::GXJHOptionalGiftView::Record> records;
                for (const gx::Items& item : rewards(7)) {
                    auto record = std::make_shared<gx::Optional_Gift>();
                    static_cast<gx::Items&>(*record) = item;
                    records.push_back(record);
                }
                chooser->setGiftArray(records);
                chooser->show();
                // The window holds the chooser; the page keeps it as its cell would.
                context.keep.push_back(chooser);
            }};
}

GalleryPage gxTipPage() {
    return {"gx-tip", [](Window& window, GalleryContext& context) {
                const gx::GXViewKit kit = viewKit(context);
                const Rect area = safeArea(context, window);
                auto panel = makeView<View>(area);
                panel->setBackgroundColor(Color::rgb(250, 235, 211));
                window.addSubview(panel);
                std::shared_ptr<gx::GXJHPropsButton> tapped;
                const auto items = rewards(4);
                for (size_t i = 0; i < items.size(); ++i) {
                    auto tile = makeView<gx::GXJHPropsButton>({24 + kit.S(66) * i, 40, kit.S(56), kit.S(65)}, kit);
                    tile->setModel(std::make_shared<gx::Items>(items[i]));
                    panel->addSubview(tile);
                    if (i == 1) tapped = tile;
                }
                auto item = std::make_shared<gx::Items>(items[1]);
                item->desc = "稀有的宝石，可用于强化装备，提升角色的战斗力。";
                gx::showFloatTip(kit, *panel, *tapped, item);
            }};
}

}  // namespace gallery
