// The parameter checker of the entry: the first blank field of a role or an order gives its message.
#pragma once

#include "sdk/gx/core/role_models.h"

#include <optional>
#include <string>

namespace gx {

// The message of the first blank field, in the checks' order; none when every field is filled.
std::optional<std::string> firstBlankRoleField(const SuperRoleModel& role);
std::optional<std::string> firstBlankPayField(const SuperPayModel& order);
// Blank as the checks read it: absent, or a blank text.
bool isBlankText(const Text& value);

}  // namespace gx
