// The console button's layout.
#include "engine/core/ios/console_button.h"

#include "engine/core/ios/text_measurer.h"

namespace larch {

ConsoleButton::ConsoleButton() : frame{0, 0, 100, 100} {}

void ConsoleButton::sizeToTitle(const ViewTextMeasurer& measurer, float maxWidth) {
    const ViewSize text = measurer.measure(title, fontSize, maxWidth);
    frame.width = text.width + 60;
    frame.height = text.height + 15;
}

void ConsoleButton::moveToCorner(const ViewSize& superview) {
    frame.x = superview.width - frame.width - 25;
    frame.y = superview.height - frame.height - 15;
}

void ConsoleButton::pan(float dx, float dy) {
    frame.x += dx;
    frame.y += dy;
}

}  // namespace larch
