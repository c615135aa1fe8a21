// HVTab: a stand-alone segmented strip of the SDK's kit: equal items with separators, one shown
// as selected; a tap recolours the items and tells the delegate. No page of the SDK makes one.
// Main thread only.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/view.h"

#include <memory>
#include <span>
#include <string>

namespace hv {

class HVTab;

class HVTabDelegate {
public:
    virtual ~HVTabDelegate() = default;
    virtual void tabDidSelectedItemNumber(HVTab& tab, long index) = 0;
};

class HVTab : public platform::ui::View {
public:
    static constexpr int kFirstItemTag = 1000;

    // The only way to make one: a strip that clips to its bounds with a border of the line's width
    // and colour. There is no strip without a line.
    static std::shared_ptr<HVTab> create(const platform::ui::Rect& frame, double lineWidth,
                                         const platform::ui::Color& lineColor);
    std::string_view kind() const override { return "HVTab"; }
    void describe(nlohmann::json& out) const override;

    // Not retained.
    std::weak_ptr<HVTabDelegate> delegate;

    // Replaces nothing: adds one button per title (tags from 1000) and the separators between them.
    void setItemsWithTitle(std::span<const std::string> titles, const platform::ui::Color& normalItemColor,
                           const platform::ui::Color& selectItemColor, const platform::ui::Color& normalTitleColor,
                           const platform::ui::Color& selectTitleColor, double titleTextSize, long selectItemNumber);
    // An item's tap: recolour, then the delegate hears the index.
    void clickedButton(platform::ui::Button& button);
    // Shows the item as selected without telling the delegate; past the last item none is.
    void setTabStateIndex(unsigned long index);

    double lineWidth() const { return lineWidth_; }
    const platform::ui::Color& lineColor() const { return lineColor_; }

private:
    struct Token {};

public:
    HVTab(Token, const platform::ui::Rect& frame) : View(frame) {}

private:
    void recolour(long selectedTag);

    double lineWidth_ = 0;
    platform::ui::Color lineColor_, normalItemColor_, selectItemColor_, normalTitleColor_, selectTitleColor_;
};

}  // namespace hv
