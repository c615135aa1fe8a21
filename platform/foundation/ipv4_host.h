// An IPv4 address in any form a URL may write it, read as a browser reads a URL's host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The dotted form ("127.0.0.1") of a host that is an IPv4 address as a URL may write one: one to
// four parts, each decimal, octal after a 0 or hex after 0x, the last filling the bytes left
// ("127.1", "0x7f.0.0.1", "2130706433"), with or without a final dot ("127.0.0.1."). None for
// any other host.
std::optional<std::string> dottedIpv4Host(std::string_view host);

// Whether a URL reads the host as an IPv4 address: its last part (before a final dot) is a number,
// decimal or 0x hex. Such a host that dottedIpv4Host does not read ("127.0.0.256", "1.2.3.4.5")
// fails the URL, as a browser's; any other is a name.
bool hostEndsInANumber(std::string_view host);

}  // namespace platform
