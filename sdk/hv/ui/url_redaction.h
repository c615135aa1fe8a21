// Addresses as the SDK's log lines show them: signed links keep their shape but not their sign.
#pragma once

#include <string>
#include <string_view>

namespace hv {

// Every "sign=" value (up to the next "&" or "#") becomes "***".
std::string redactSign(std::string_view address);

}  // namespace hv
