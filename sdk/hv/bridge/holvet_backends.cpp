// The table of account-SDK backends: the real one when the host gives what it needs, else the
// scripted stand-in.
#include "sdk/hv/bridge/holvet_sdk.h"
#include "sdk/hv/bridge/stand_in_holvet.h"
#include "sdk/hv/entry/account_holvet.h"

#include <array>
#include <string>

namespace hv {
namespace {

struct Backend {
    std::string_view name;
    std::unique_ptr<HolvetSDK> (*create)(std::string_view script, const HolvetHost* host);
};

constexpr std::array<Backend, 2> kBackends{{
    {"account-server",
     [](std::string_view, const HolvetHost* host) -> std::unique_ptr<HolvetSDK> {
         if (!host) return nullptr;
         return AccountHolvet::create(*host);
     }},
    {"stand-in",
     [](std::string_view script, const HolvetHost*) {
         const auto parsed = StandInHolvet::parseScript(script);
         return parsed ? std::unique_ptr<HolvetSDK>(std::make_unique<StandInHolvet>(*parsed)) : nullptr;
     }},
}};

}  // namespace

std::unique_ptr<HolvetSDK> makeHolvetSDK(std::string_view setting, HolvetLog log, std::string_view script,
                                         const HolvetHost* host) {
    const auto say = [&](const std::string& line) {
        if (log) log(line);
    };
    for (const Backend& backend : kBackends) {
        if (!setting.empty() && backend.name != setting) continue;
        if (auto sdk = backend.create(script, host)) {
            say("HolvetSDK: using the " + std::string(backend.name) + " backend" +
                (backend.name == "stand-in" ? " (answers as scripted, no account server)" : ""));
            return sdk;
        }
    }
    say("HolvetSDK: no backend named \"" + std::string(setting) + "\" can run here with the script \"" +
        std::string(script) + "\"");
    return nullptr;
}

}  // namespace hv
