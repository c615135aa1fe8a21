// Server check and crash report.
#include "sdk/gx/core/server_check.h"

#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/log_description.h"

#include "platform/foundation/secret_masking.h"

#include <algorithm>
#include <utility>

namespace gx {

// Asks the aggregation server whether a user may enter a game server, and builds and posts the
// signed crash report. The entry check boils the reply code down to "1" or "0" for its handlers.
// The report takes two steps: crashReportFields gathers and signs the fields or gives none, and
// crashIndex posts what it is handed, so the caller has to test the result in between.
void canEnterGame(const MallClient& client, const std::string& serviceId, const std::string& serviceName,
                  const std::string& userId, std::function<void(const std::string&)> success,
                  std::function<void(const std::string&)> failure) {
    const NetworkManager::Params form{{"game_id", client.settings().gameId}, {"super_user_id", userId},
                                      {"service_id", serviceId}, {"service_name", serviceName}};
    // `failure` is copied into the reply handler, not moved, because it is also passed on as the
    // handler for a failed transfer.
    client.post(
        client.settings().aggregationBase + "/login/enter", form,
        [success = std::move(success), failure](const nlohmann::json& reply) {
            if (MallClient::codeOf(reply) == "200") {
                if (success) success("1");
            } else if (failure) {
                failure("0");
            }
        },
        failure);
}

std::optional<platform::FormFields> crashReportFields(const MallSettings& settings, const std::string& platformId,
                                                      const std::string& crashLog, long category,
                                                      const platform::WallClock& clock) {
    // Both ids are part of the signed text, so without either no report is built.
    if (settings.gameId.empty() || platformId.empty()) return std::nullopt;
    // OS version and time are read once and used for both field and sign; a second clock reading
    // could differ and break the match.
    const std::string osVersion = deviceSystemVersion();
    const std::string time = nowTimestamp(clock);
    // crashType is the category plus 200: 3 gives "203". The clamp keeps the sum from overflowing:
    // 5000000 becomes "1000200". The game key goes into the sign only, not into a field of its
    // own.
    return platform::FormFields{
        {"osType", "2"},
        {"osVersion", osVersion},
        {"cpu", deviceCpuType()},
        {"deviceName", currentDeviceModel()},
        {"time", time},
        {"channelId", platformId},
        {"gameId", settings.gameId},
        {"crashLog", crashLog},
        {"HardwareInformation", "legal"},
        {"crashType", std::to_string(std::clamp<long>(category, -1000000, 1000000) + 200)},
        {"sign", md5Text("2" + settings.gameId + platformId + time + osVersion + settings.gameKey)},
    };
}

void crashIndex(const MallClient& client, const platform::FormFields& fields) {
    client.post(
        client.settings().gameBase + "/crash/index", fields,
        [log = client.logger()](const nlohmann::json& reply) {
            if (log) log("crash/index " + describeForLog(platform::maskSecretMembers(reply)));
        },
        nullptr);
}

}  // namespace gx
