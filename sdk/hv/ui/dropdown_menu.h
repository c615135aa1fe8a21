// A dropdown menu: a title with an arrow that opens a list of options below it. Choosing an
// option takes its text as the title, closes the list and tells the delegate. The open list lies
// on the menu's window above everything, over a clear backdrop that closes it. Main thread only.
#pragma once

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>

namespace hv {

class DropdownMenu : public platform::ui::View {
public:
    // More options than this are not shown.
    static constexpr int kMaxOptions = 50;
    static constexpr double kOpenSeconds = 0.25;

    // The menu's data source: how many options, each one's height and title.
    struct DataSource {
        std::function<int()> numberOfOptions;
        std::function<double(int index)> heightOfOption;
        std::function<std::string(int index)> titleOfOption;
    };
    // How the title and the options look.
    struct Style {
        platform::ui::TextStyle title;
        double titleLeftInset = 15;
        std::string arrowImageName;
        platform::ui::Size arrowSize{15, 15};
        platform::ui::TextStyle option;
        platform::ui::Color optionBackground = platform::ui::Color::white();
        platform::ui::Color separator = platform::ui::Color::rgb(240, 240, 240);
        platform::ui::Size optionIconSize{1, 1};
    };

    DropdownMenu(platform::ui::AppServices& services, const platform::ui::Rect& frame, Style style);
    ~DropdownMenu() override;
    std::string_view kind() const override { return "DropdownMenu"; }

    DataSource dataSource;
    // The delegate: the chosen option's index and text, after the title took it and the list closed.
    std::function<void(int index, const std::string& title)> didSelectOption;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    bool isOpen() const { return list_ != nullptr; }
    // Opens the list below the menu (nothing outside a window or without options) or closes it.
    void toggle();
    void close();
    // As if the player tapped the option.
    void chooseOption(int index);

    platform::ui::Button& titleButton() { return *titleButton_; }
    platform::ui::ImageView& arrow() { return *arrow_; }
    // The open list, or null.
    platform::ui::View* list() const { return list_.get(); }

    void layoutSubviews() override;
    void describe(nlohmann::json& out) const override;

private:
    void open();
    void turnArrow(bool open);
    int optionCount() const;

    platform::ui::AppServices& services_;
    Style style_;
    std::string title_;
    std::shared_ptr<platform::ui::Button> titleButton_;
    std::shared_ptr<platform::ui::ImageView> arrow_;
    std::shared_ptr<platform::ui::View> backdrop_;
    std::shared_ptr<platform::ui::View> list_;
};

}  // namespace hv
