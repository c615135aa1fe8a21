// The home-indicator test and the side margins it decides.
#include "sdk/hv/ui/home_indicator.h"

#include "sdk/hv/core/reply_values.h"

#include "platform/ui/application.h"

namespace hv {

namespace ui = platform::ui;

// Combines the system version with the key window's bottom inset to detect the home indicator, and
// picks page margins from the answer; without a key window the answer is no.
bool hasHomeIndicator(ui::AppServices& services, ShareVale& vale) {
    ui::Application& app = services.application();
    const ui::Window* key = app.keyWindow();
    return leadingInteger(vale.version().value_or("")) >= 11 && key && app.windows().safeInsets(*key).bottom > 0;
}

double sideMargin(ui::AppServices& services, ShareVale& vale, double narrow, double wide) {
    const ui::Size screen = services.application().windows().screen().bounds.size;
    // A square screen counts as portrait, and portrait takes narrow without testing for the
    // indicator.
    return screen.width > screen.height && hasHomeIndicator(services, vale) ? wide : narrow;
}

}  // namespace hv
