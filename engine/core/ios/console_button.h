// The draggable "JSConsole" button of the root view: its look, its size from its title, its place
// in the bottom-right corner, the drag that moves it and the tap that shows or hides the console.
#pragma once

#include "engine/core/ios/view_model.h"

#include <string>

namespace larch {

class ViewTextMeasurer;

class ConsoleButton {
public:
    static constexpr const char* kTitle = "JSConsole";
    static constexpr float kFontSize = 15;

    // Frame (0, 0, 100, 100) until layout sizes it.
    ConsoleButton();

    // The size the title needs: its width + 60 by its height + 15.
    void sizeToTitle(const ViewTextMeasurer& measurer, float maxWidth);
    // 25 points from the right and 15 from the bottom of a superview of that size.
    void moveToCorner(const ui::Size& superview);
    // The centre follows the pan gesture's translation (which the caller then resets).
    void pan(float dx, float dy);

    ui::Rect frame;
    ui::Color backgroundColor{0, 106.0f / 255.0f, 178.0f / 255.0f, 1};
    ui::Color borderColor = kBlackColor;
    float borderWidth = 1;
    float cornerRadius = 15;
    std::string title = kTitle;
    float fontSize = kFontSize;
};

}  // namespace larch
