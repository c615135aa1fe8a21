// Shared pieces of the request categories.
#include "sdk/hv/core/request_support.h"

namespace hv {

OptionalText textForState(const Field& value) {
    if (!value || value->is_null()) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    return textOf(value);
}

}  // namespace hv
