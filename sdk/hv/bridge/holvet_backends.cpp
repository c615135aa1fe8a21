// The table of account-SDK backends: the real one when the host gives what it needs, else the
// scripted stand-in.
#include "sdk/hv/bridge/holvet_sdk.h"
#include "sdk/hv/bridge/stand_in_holvet.h"
#include "sdk/hv/entry/account_holvet.h"
#include "sdk/hv/entry/orientation_mask.h"

#include <array>
#include <string>

namespace hv {
namespace {

// Builds the SDK object by walking a fixed table of named factories. makeHolvetSDK skips entries
// whose name differs from a non-empty setting, calls the rest in table order and returns the first
// object made. A factory answers null when it cannot run with what it was given.
struct Backend {
    std::string_view name;
    std::unique_ptr<HolvetSDK> (*create)(std::string_view script, const HolvetHost* host, const std::string& bundleFolder);
};

constexpr std::array<Backend, 2> kBackends{{
    {"account-server",
     [](std::string_view, const HolvetHost* host, const std::string&) -> std::unique_ptr<HolvetSDK> {
         if (!host) return nullptr;
         return AccountHolvet::create(*host);
     }},
    {"stand-in",
     [](std::string_view script, const HolvetHost* host, const std::string& bundleFolder) -> std::unique_ptr<HolvetSDK> {
         const auto parsed = StandInHolvet::parseScript(script);
         if (!parsed) return nullptr;
         auto sdk = std::make_unique<StandInHolvet>(*parsed);
         const std::string& folder = host ? host->bundleFolder : bundleFolder;
         if (!folder.empty()) sdk->setSupportedInterfaceOrientations(orientationMaskOfBundle(folder));
         return sdk;
     }},
}};

}  // namespace

std::unique_ptr<HolvetSDK> makeHolvetSDK(std::string_view setting, HolvetLog log, std::string_view script,
                                         const HolvetHost* host, const std::string& bundleFolder) {
    const auto say = [&](const std::string& line) {
        if (log) log(line);
    };
    for (const Backend& backend : kBackends) {
        if (!setting.empty() && backend.name != setting) continue;
        if (auto sdk = backend.create(script, host, bundleFolder)) {
            say("HolvetSDK: using the " + std::string(backend.name) + " backend" +
                (backend.name == "stand-in" ? " (answers as scripted, no account server)" : ""));
            return sdk;
        }
    }
    // Reached for an unknown name and also when the factories that were tried answered null.
    say("HolvetSDK: no backend named \"" + std::string(setting) + "\" can run here with the script \"" +
        std::string(script) + "\"");
    return nullptr;
}

}  // namespace hv
