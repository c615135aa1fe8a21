// Shared plumbing of the props-mall requests.
#include "sdk/gx/core/mall_client.h"

#include "sdk/gx/core/data_format.h"

#include "platform/foundation/value_text.h"

#include <cstdlib>
#include <utility>

namespace gx {
namespace {

// Reads the servers' addresses and keys from the environment and carries the requests made with
// them. The settings are loaded first and handed to the client, which keeps them for its lifetime.
// A claim is turned into a signed form and posted; it and the plain GET and POST send their
// replies through handOver, so that callers receive a JSON value in every case.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A missing value becomes an empty object, so reply handlers can look up members without a test.
// An empty handler is allowed and drops the reply.
NetworkManager::Success handOver(MallClient::Reply reply) {
    return [reply = std::move(reply)](const std::optional<nlohmann::json>& value) {
        if (reply) reply(value ? *value : nlohmann::json::object());
    };
}

}  // namespace

bool isSigningKey(std::string_view key) {
    // Capital digits and any other length fail, the empty text included, so callers that accept an
    // unset key must test for it first.
    return key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<MallSettings> mallSettingsFromEnvironment(const std::string& propertyListFile, std::string* problem) {
    MallSettings settings;
    settings.aggregationBase = environment("LARCH_GX_AGGREGATION_URL");
    settings.gameBase = environment("LARCH_GX_GAME_URL");
    settings.voucherBase = environment("LARCH_GX_VOUCHER_URL");
    // Each pair holds a pointer into settings, so the loop stores the key in its field. The
    // aggregation key is checked first, and the first malformed key ends the loading.
    for (const auto& [name, key] : {std::pair{"LARCH_GX_AGGREGATION_KEY", &settings.aggregationKey},
                                    std::pair{"LARCH_GX_GAME_KEY", &settings.gameKey}}) {
        *key = environment(name);
        // An unset key is accepted and stays empty; only a given key must have the right form.
        if (key->empty() || isSigningKey(*key)) continue;
        // The key itself stays out of the message.
        if (problem) *problem = std::string(name) + " is not 32 lowercase hexadecimal digits";
        return std::nullopt;
    }
    // A missing game id gives an empty text here and does not stop the loading.
    settings.gameId = gameIdFromPropertyList(propertyListFile);
    return settings;
}

MallClient::MallClient(NetworkManager& net, MallSettings settings, ShowError showError, Log log)
    : net_(net), settings_(std::move(settings)), showError_(std::move(showError)), log_(std::move(log)) {}

void MallClient::signedClaim(std::string_view path, const ClaimValues& claim, const SuperRoleModel& role, Reply reply,
                             Failure failure) const {
    const auto form = claimForm(claim, role, settings_.gameId, settings_.gameKey);
    // Base and path are joined without a separator, so the path must begin with "/".
    net_.post(settings_.gameBase + std::string(path), form, handOver(std::move(reply)), std::move(failure));
}

void MallClient::get(const std::string& url, const std::optional<NetworkManager::Params>& params, Reply reply,
                     Failure failure) const {
    net_.get(url, params, handOver(std::move(reply)), std::move(failure));
}

void MallClient::post(const std::string& url, const NetworkManager::Params& params, Reply reply,
                      Failure failure) const {
    net_.post(url, params, handOver(std::move(reply)), std::move(failure));
}

void MallClient::show(std::string message) const {
    // Without a sink the message is dropped.
    if (showError_) showError_(std::move(message));
}

void MallClient::log(std::string_view line) const {
    if (log_) log_(line);
}

std::string MallClient::codeOf(const nlohmann::json& reply) { return platform::textOfMember(reply, "code"); }
std::string MallClient::msgOf(const nlohmann::json& reply) { return platform::textOfMember(reply, "msg"); }

}  // namespace gx
