#include "platform/foundation/ipv4_host.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Ipv4Host, EveryFormAUrlAllowsHasItsDottedForm) {
    struct Case {
        const char* host;
        const char* dotted;  // null: not an IPv4 address
    };
    // The last part fills all bytes that are left: in 127.1 the 1 covers three bytes, and 65535
    // gives 255.255 where 65536 is too large. 2130706433 is 0x7F000001. A leading 0 means octal,
    // so 09 is refused, and a bare 0x counts as zero.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.0.0.1.", "127.0.0.1"},
        {"127.1", "127.0.0.1"},
        {"127.1.", "127.0.0.1"},
        {"0x7f.0.0.1", "127.0.0.1"},
        {"0X7F.0x.0.1", "127.0.0.1"},
        {"0177.0.0.1", "127.0.0.1"},
        {"2130706433", "127.0.0.1"},
        {"1", "0.0.0.1"},
        {"192.168.65535", "192.168.255.255"},
        {"255.255.255.255", "255.255.255.255"},
        {"127.0.0.256", nullptr},
        {"192.168.65536", nullptr},
        {"4294967296", nullptr},
        {"99999999999999999999999", nullptr},
        {"1.2.3.4.5", nullptr},
        {"127.0.0.1..", nullptr},
        {"127..0.1", nullptr},
        {".", nullptr},
        {"", nullptr},
        {"09.1", nullptr},
        {"0x7g.1", nullptr},
        {"localhost", nullptr},
        {"example.com.", nullptr},
        {"[::1]", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> dotted = dottedIpv4Host(c.host);
        EXPECT_EQ(dotted.value_or("<none>"), c.dotted ? c.dotted : "<none>") << c.host;
    }
}

// As a browser's URL reader: a host whose last part is a number must be an address.
TEST(Ipv4Host, AHostEndingInANumberMustBeAnAddress) {
    struct Case {
        const char* host;
        bool endsInANumber;
    };
    // Digits alone are enough, so 09 counts although it is not valid octal. One dot at the end is
    // skipped; a second leaves an empty last part.
    const Case cases[] = {
        {"127.0.0.256", true}, {"1.2.3.4.5", true},   {"foo.09", true},     {"foo.0x", true},
        {"foo.0XaF", true},    {"127.0.0.1.", true},  {"4294967296", true}, {"99999999999999999999999", true},
        {"1.2.3.4.5x", false}, {"foo.0x1g", false},   {"localhost", false}, {"127.0.0.1..", false},
        {".", false},          {"", false},           {"example.com.", false}, {"[::1]", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hostEndsInANumber(c.host), c.endsInANumber) << c.host;
}

}  // namespace
}  // namespace platform
