// Field lengths as the SDK's checks count them: in UTF-16 units.
#pragma once

#include "platform/ui/attributed_text.h"

#include <cstddef>
#include <string_view>

namespace hv {

inline size_t utf16Length(std::string_view text) { return platform::ui::toUtf16(text).size(); }

}  // namespace hv
