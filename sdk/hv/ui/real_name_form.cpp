// How the real-name forms go away.
#include "sdk/hv/ui/real_name_form.h"

namespace hv {

void leaveRealNameForm(platform::ui::View& form, platform::ui::TextField& name, platform::ui::TextField& code,
                       bool onCover) {
    // The form may hold the last reference to itself through its cover.
    const auto keep = form.shared_from_this();
    name.setText("");
    code.setText("");
    if (onCover && form.superview()) form.superview()->removeFromSuperview();
    form.removeFromSuperview();
}

void closeRealNameForm(platform::ui::View& form, platform::ui::TextField& name, platform::ui::TextField& code,
                       bool onCover, const std::function<void()>& rzBlock) {
    const auto keep = form.shared_from_this();
    if (!onCover && rzBlock) rzBlock();
    leaveRealNameForm(form, name, code, onCover);
}

}  // namespace hv
