// The console button's layout.
#include "engine/core/ios/console_button.h"

#include "engine/core/ios/text_measurer.h"

namespace larch {

// Works by plain arithmetic on the frame, and the order matters: the corner is computed from the
// size, so sizing comes first, while a pan shifts only the origin.
ConsoleButton::ConsoleButton() : frame{0, 0, 100, 100} {}

void ConsoleButton::sizeToTitle(const ViewTextMeasurer& measurer, float maxWidth) {
    const ui::Size text = measurer.measure(title, fontSize, maxWidth);
    frame.size.width = text.width + 60;
    frame.size.height = text.height + 15;
}

void ConsoleButton::moveToCorner(const ui::Size& superview) {
    // A superview 400 wide and a button 100 wide give x = 275.
    frame.origin.x = superview.width - frame.size.width - 25;
    frame.origin.y = superview.height - frame.size.height - 15;
}

void ConsoleButton::pan(float dx, float dy) {
    frame.origin.x += dx;
    frame.origin.y += dy;
}

}  // namespace larch
