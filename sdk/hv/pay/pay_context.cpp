// The payment pages' shared context.
#include "sdk/hv/pay/pay_context.h"

#include "platform/ui/application.h"

#include <array>
#include <span>

namespace hv {

// Passes the stored box address to the opener, or does nothing when it is absent or empty; an
// empty box scheme shortens the allowed list to http and https.
void PayContext::openBoxAddress() const {
    const OptionalText& address = requests.vale.iosWapBoxUrl;
    if (!address || address->empty()) return;
    const std::array<std::string_view, 3> allowed = {"http", "https", boxAppScheme};
    services.application().openURL(*address, std::span(allowed.data(), boxAppScheme.empty() ? 2 : 3));
}

}  // namespace hv
