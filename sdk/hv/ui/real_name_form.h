// How the login road's and the user centre's real-name forms go away.
#pragma once

#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

#include <functional>

namespace hv {

// Empties the name and id fields and takes the form away, with the cover it sits on when
// `onCover`.
void leaveRealNameForm(platform::ui::View& form, platform::ui::TextField& name, platform::ui::TextField& code,
                       bool onCover);
// The close button: a form on its own (not on a cover) reports to its road first, then it leaves.
void closeRealNameForm(platform::ui::View& form, platform::ui::TextField& name, platform::ui::TextField& code,
                       bool onCover, const std::function<void()>& rzBlock);

}  // namespace hv
