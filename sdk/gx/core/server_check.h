// The server check ("/login/enter": may the user enter the chosen game server) and the crash report
// ("/crash/index": one caught fault, signed).
#pragma once

#include "sdk/gx/core/mall_client.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
class WallClock;
}

namespace gx {

// "200" answers "1" to the success handler; another code "0" to the failure handler; a failed
// transfer its message (which the network manager has shown).
void canEnterGame(const MallClient& client, const std::string& serviceId, const std::string& serviceName,
                  const std::string& userId, std::function<void(const std::string&)> success,
                  std::function<void(const std::string&)> failure);

// The crash report's fields with their sign; none without a game id or a platform id.
std::optional<platform::FormFields> crashReportFields(const MallSettings& settings, const std::string& platformId,
                                                      const std::string& crashLog, long category,
                                                      const platform::WallClock& clock);
// Sends the report once; the reply is only logged.
void crashIndex(const MallClient& client, const platform::FormFields& fields);

}  // namespace gx
