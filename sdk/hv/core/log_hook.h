// Where the SDK's core writes its console lines: request paths, result codes and parse errors,
// never request bodies or secrets.
#pragma once

#include <functional>
#include <string_view>

namespace hv {

using LogHook = std::function<void(std::string_view line)>;

}  // namespace hv
