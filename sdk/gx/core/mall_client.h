// What the props-mall requests share: the servers' addresses and keys, the network manager, the
// error messages, and the signed claim POST to the game server.
#pragma once

#include "sdk/gx/core/network_manager.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/core/signed_request.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gx {

struct MallSettings {
    // Base addresses without a trailing "/"; https, or plain http to loopback.
    std::string aggregationBase;
    std::string gameBase;
    std::string voucherBase;
    // 32 lowercase hexadecimal digits each; never logged.
    std::string aggregationKey;
    std::string gameKey;
    // game_id of the bundle's property list.
    std::string gameId;
};

// LARCH_GX_AGGREGATION_URL, LARCH_GX_GAME_URL, LARCH_GX_VOUCHER_URL, LARCH_GX_AGGREGATION_KEY and
// LARCH_GX_GAME_KEY; the game id from the property list file. None, with `problem` naming the
// variable, when a key is given that is not 32 lowercase hexadecimal digits: a request signed with
// no key would only fail later at the server.
std::optional<MallSettings> mallSettingsFromEnvironment(const std::string& propertyListFile, std::string* problem);
bool isSigningKey(std::string_view key);

class MallClient {
public:
    using Reply = std::function<void(const nlohmann::json& reply)>;
    using Failure = NetworkManager::Failure;
    using Log = std::function<void(std::string_view line)>;

    // `net` outlives the client.
    MallClient(NetworkManager& net, MallSettings settings, ShowError showError, Log log = {});

    // The signed claim form POSTed to the game server's base address and path; the reply (an empty
    // object when the body was no JSON object) or the transfer's message.
    void signedClaim(std::string_view path, const ClaimValues& claim, const SuperRoleModel& role, Reply reply,
                     Failure failure) const;
    // A GET or POST whose reply is handed over the same way.
    void get(const std::string& url, const std::optional<NetworkManager::Params>& params, Reply reply,
             Failure failure) const;
    void post(const std::string& url, const NetworkManager::Params& params, Reply reply, Failure failure) const;

    void show(std::string message) const;
    // A copy of the message sink, for replies that may outlive the client.
    ShowError shower() const { return showError_; }
    Log logger() const { return log_; }
    void log(std::string_view line) const;
    const MallSettings& settings() const { return settings_; }

    // The text form of the reply's code ("(null)" when missing) and msg.
    static std::string codeOf(const nlohmann::json& reply);
    static std::string msgOf(const nlohmann::json& reply);

private:
    NetworkManager& net_;
    MallSettings settings_;
    ShowError showError_;
    Log log_;
};

}  // namespace gx
