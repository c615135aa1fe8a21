// The payment pages' labels.
#include "sdk/hv/pay/pay_label.h"

#include <utility>

namespace hv {

namespace ui = platform::ui;

// Fills a whole text style before assigning it to the label, so font, size and colour are set
// together; the label's text is left to the caller.
std::shared_ptr<ui::Label> payLabel(ui::AppServices& services, ui::Rect frame, std::string id, double size,
                                    ui::Color color) {
    auto made = ui::makeView<ui::Label>(frame);
    made->setAccessibilityId(std::move(id));
    ui::TextStyle style;
    style.fontName = services.systemFontName();
    style.fontSize = size;
    style.color = color;
    made->setStyle(style);
    return made;
}

}  // namespace hv
