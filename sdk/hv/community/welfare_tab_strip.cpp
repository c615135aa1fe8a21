// The segmented strip: items, separators and the recolouring on a tap.
#include "sdk/hv/community/welfare_tab_strip.h"

#include <nlohmann/json.hpp>

namespace hv {

namespace ui = platform::ui;

// Builds a row of equal-width buttons with thin lines between them and keeps one button coloured
// as selected. create stores the line's width and colour, which setItemsWithTitle then needs for
// the separators, so it comes first. setItemsWithTitle also stores the four item colours that
// recolour applies later. A tap runs clickedButton, which recolours and then tells the delegate;
// setTabStateIndex recolours only. Both find the item by its tag, 1000 plus its index.
std::shared_ptr<HVTab> HVTab::create(const ui::Rect& frame, double lineWidth, const ui::Color& lineColor) {
    auto tab = std::make_shared<HVTab>(Token{}, frame);
    tab->setClipsToBounds(true);
    tab->setBorderWidth(lineWidth);
    tab->setBorderColor(lineColor);
    tab->lineWidth_ = lineWidth;
    tab->lineColor_ = lineColor;
    return tab;
}

void HVTab::setItemsWithTitle(std::span<const std::string> titles, const ui::Color& normalItemColor,
                              const ui::Color& selectItemColor, const ui::Color& normalTitleColor,
                              const ui::Color& selectTitleColor, double titleTextSize, long selectItemNumber) {
    normalItemColor_ = normalItemColor;
    selectItemColor_ = selectItemColor;
    normalTitleColor_ = normalTitleColor;
    selectTitleColor_ = selectTitleColor;
    if (titles.empty()) return;
    const ui::Size size = frame().size;
    // A strip 300 wide with three titles gives items 100 wide, at x 0, 100 and 200.
    const double w = size.width / static_cast<double>(titles.size());
    // The strip owns its buttons, so a strong capture in their tap handlers would form a cycle and
    // keep the strip alive.
    std::weak_ptr<ui::View> weak = weak_from_this();
    for (size_t i = 0; i < titles.size(); ++i) {
        const bool selected = static_cast<long>(i) == selectItemNumber;
        auto button = ui::makeView<ui::Button>(ui::Rect{{w * static_cast<double>(i), 0}, {w, size.height}});
        button->setTitle(titles[i]);
        button->setFont("PingFang SC", titleTextSize);
        button->setTag(kFirstItemTag + static_cast<int>(i));
        button->setAccessibilityId("hv.tab.item." + std::to_string(i));
        button->setTitleColor(selected ? selectTitleColor : normalTitleColor);
        button->setBackgroundColor(selected ? selectItemColor : normalItemColor);
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& tapped) {
            if (auto self = weak.lock()) static_cast<HVTab&>(*self).clickedButton(static_cast<ui::Button&>(tapped));
        });
        addSubview(button);
    }
    for (size_t k = 1; k < titles.size(); ++k) {
        // Centred on the boundary: with items 100 wide and a line of 2, the first separator starts
        // at x 99.
        auto line = ui::makeView<ui::View>(
            ui::Rect{{w * static_cast<double>(k) - lineWidth_ / 2, 0}, {lineWidth_, size.height}});
        line->setAccessibilityId("hv.tab.separator");
        line->setBackgroundColor(lineColor_);
        addSubview(line);
    }
}

void HVTab::recolour(long selectedTag) {
    for (const auto& view : subviews()) {
        if (view->tag() <= kFirstItemTag - 1) continue;
        auto* button = dynamic_cast<ui::Button*>(view.get());
        if (!button) continue;
        const bool selected = button->tag() == selectedTag;
        button->setTitleColor(selected ? selectTitleColor_ : normalTitleColor_);
        button->setBackgroundColor(selected ? selectItemColor_ : normalItemColor_);
    }
}

void HVTab::clickedButton(ui::Button& button) {
    // The delegate may drop the last reference to the strip during its callback; this one keeps it
    // alive until the method returns.
    auto keep = shared_from_this();
    recolour(button.tag());
    if (auto listener = delegate.lock()) listener->tabDidSelectedItemNumber(*this, button.tag() - kFirstItemTag);
}

void HVTab::setTabStateIndex(unsigned long index) {
    const unsigned long tag = index + kFirstItemTag;
    // Index 2 gives tag 1002. A tag too large for an int becomes -1, which matches no item, and a
    // sum that wraps ends below 1000, so it selects none either.
    recolour(tag > static_cast<unsigned long>(INT32_MAX) ? -1 : static_cast<long>(tag));
}

void HVTab::describe(nlohmann::json& out) const {
    View::describe(out);
    out["lineWidth"] = lineWidth_;
}

}  // namespace hv
