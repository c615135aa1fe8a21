// A network URL's host as a browser reads it, before it looks the host up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The host of an http, https, ws, wss or ftp URL (without user information or port) as a browser
// writes it: percent-escapes decoded, full-width forms and the ideographic full stops read as
// their ASCII characters, letters lower-cased, an IPv4 address in its dotted form
// ("%31%32%37.0.0.1", "１２７。0.0.1" and "127.1" are all "127.0.0.1"). None where a browser's URL
// reader fails: a bad escape or text that is no UTF-8, a character no host may hold (controls and
// #%/:<>?@[\]^|; a space or "*" is kept escaped), a host ending in a number that is no IPv4
// address ("127.0.0.256"), or a bracketed address that is no IPv6 address ("[::1", "[127.0.0.1]").
// An empty host stays empty.
std::optional<std::string> canonicalUrlHost(std::string_view host);

}  // namespace platform
