// Tabs: one child controller shown at a time above a bar of items (image over title); a tap on
// an item, or setSelectedIndex, switches with the disappear and appear hooks. Main thread only.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/view_controller.h"

#include <cstddef>

namespace platform::ui {

class TabBar : public View {
public:
    std::string_view kind() const override { return "TabBar"; }
    void describe(nlohmann::json& out) const override;
    // What the bar shows; for the tree dump.
    std::vector<std::string> titles;
    size_t selectedIndex = 0;
};

class TabBarController : public ViewController {
public:
    static constexpr double kBarHeight = 49;

    // Item pictures come from `images` (none: titles only).
    explicit TabBarController(ImageLibrary* images = nullptr) : images_(images) {}
    std::string_view kind() const override { return "TabBarController"; }

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    // A child is a new last tab.
    void addChild(std::shared_ptr<ViewController> child) override;
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children(); }
    size_t selectedIndex() const { return selected_; }
    // An index past the last tab is ignored.
    void setSelectedIndex(size_t index);
    ViewController* selectedViewController() const;

    TabBar& tabBar();
    // The selected item's title and picture colour.
    void setTintColor(const Color& color);
    // Shows the items again, and hides the bar while the selected tab's navigation stack holds a
    // controller that hides it.
    void updateTabBar();

protected:
    void loadView() override;
    std::vector<ViewController*> appearanceChildren() const override;
    void layoutChildren() override;

private:
    double barHeight() const;

    ImageLibrary* images_;
    std::shared_ptr<TabBar> bar_;
    size_t selected_ = 0;
    Color tint_ = Color::hex(0x007AFF);
};

}  // namespace platform::ui
