// Signed addresses made fit for logs.
#include "sdk/hv/ui/url_redaction.h"

#include "platform/foundation/secret_masking.h"

namespace hv {

// Copies an address piece by piece, passing what follows each "sign=" through maskedValue and
// leaving the rest as it is.
std::string redactSign(std::string_view address) {
    static constexpr std::string_view kKey = "sign=";
    std::string out;
    size_t from = 0;
    while (true) {
        const size_t at = address.find(kKey, from);
        if (at == std::string_view::npos) break;
        const size_t value = at + kKey.size();
        size_t end = address.find_first_of("&#", value);
        if (end == std::string_view::npos) end = address.size();
        out.append(address.substr(from, value - from));
        out.append(platform::maskedValue(address.substr(value, end - value)));
        // The search resumes at the delimiter, which is copied with the next piece, so
        // "a?sign=x&b=1" keeps its "&b=1".
        from = end;
    }
    out.append(address.substr(from));
    return out;
}

}  // namespace hv
