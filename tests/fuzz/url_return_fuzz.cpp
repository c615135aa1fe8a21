// Fuzz target: an address handed back to the app, through the account SDK's URL-return router
// while a quick login is awaited and a payment bridge answers.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "sdk/hv/entry/url_return_router.h"
#include "tests/support/temp_folder.h"

#include <memory>
#include <string>

namespace larch::fuzz {

namespace {

// One state for every input: made once, its stored name put back before each run.
struct UrlReturnState {
    larch::testing::TempFolder folder{"fuzz-url-return"};
    platform::UserDefaults defaults{folder.file("Preferences"), "standard"};
    platform::SecretStore secrets{folder.file("Secrets")};
    hv::ShareVale vale{{folder.file("bundle"), &defaults, &secrets, "13.0"}};
    int payments = 0;
    int arrivals = 0;
    hv::UrlReturnRouter router{vale, [] { return 0.0; }, [this] { ++arrivals; }};

    UrlReturnState() {
        vale.setGameID(std::string("g-42"));
        router.setPaymentReturn([this](std::string_view) { return ++payments > 0; });
    }
};

}  // namespace

bool fuzzUrlReturn(const uint8_t* data, size_t size) {
    static UrlReturnState state;
    const std::string url(reinterpret_cast<const char*>(data), size);
    state.vale.setUserName(std::string("before"));
    state.router.quickLoginOpened();
    const int payments = state.payments, arrivals = state.arrivals;
    const auto route = state.router.route(url);
    const bool ours = url.rfind("HolvetAliPaySchemeg-42://", 0) == 0;
    require(route == hv::UrlReturnRouter::Route::Ignored || ours, "only this game's scheme is routed");
    require((route == hv::UrlReturnRouter::Route::Payment) == (state.payments == payments + 1),
            "a payment return reaches the bridge exactly when routed as one");
    if (route == hv::UrlReturnRouter::Route::QuickLogin) {
        require(state.arrivals == arrivals + 1, "a quick login is announced once");
        const auto name = state.vale.userName();
        require(name && !name->empty() && (url.find(*name) != std::string::npos || url.find('%') != std::string::npos),
                "the stored name comes from the address");
        require(url.rfind("HolvetAliPaySchemeg-42://HOL_QUICK&", 0) == 0, "the quick-login mark is the whole first item");
        require(name->find('\0') == std::string::npos && name->size() <= hv::UrlReturnRouter::kMaxNameBytes,
                "a stored name has no NUL and a bounded length");
        require(state.router.route(url) == hv::UrlReturnRouter::Route::Ignored, "a quick login is taken once");
    } else {
        require(state.arrivals == arrivals, "nothing is announced for another route");
        require(state.vale.userName() == "before", "an address not taken stores nothing");
    }
    return route != hv::UrlReturnRouter::Route::Ignored;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzUrlReturn)
