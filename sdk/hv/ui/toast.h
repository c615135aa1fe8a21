// Toasts: a message in a black box two thirds of the way down its container that fades out and
// removes itself. Every failure a player sees on an SDK page is one of these. Main thread only.
#pragma once

#include "platform/runloop/timer.h"
#include "platform/ui/app_services.h"
#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// The toast's box: the kind and accessibility id tests and tree dumps see.
class ToastView : public platform::ui::View {
public:
    static constexpr std::string_view kId = "hv.toast";
    std::string_view kind() const override { return "CXRMessage"; }

    // The fade waits here, so the toast shows at full strength until it starts.
    platform::DelayedCall fade;
};

class CXRMessage {
public:
    static constexpr double kFontSize = 16;
    // The box shows this long before it fades, and fades over this long.
    static constexpr double kFadeDelay = 0.3;
    static constexpr double kFadeSeconds = 2;

    // Shows the message inside the container; no message, no toast. The toast is returned for the
    // caller to look at; the container keeps it until it has faded.
    static std::shared_ptr<ToastView> showMessage(platform::ui::AppServices& services,
                                                  const std::optional<std::string>& message,
                                                  platform::ui::View& container);
    // The same inside CXRWindowManager::topWindow; nothing without a window.
    static std::shared_ptr<ToastView> showMessage(platform::ui::AppServices& services,
                                                  const std::optional<std::string>& message);
    // The width of the text on one line in the system font of that size; an empty text is
    // measured as "无", a size not above 0 as 13, a negative height as 0.
    static double getWidthWithText(platform::ui::AppServices& services, std::string_view text, double height,
                                   double fontSize);
};

}  // namespace hv
