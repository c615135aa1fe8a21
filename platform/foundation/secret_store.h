// Secrets by service and account in an owner-only file: "<folder>/secrets.json", mode 0600, in a
// folder of mode 0700. A desktop keyring needs a session bus and an unlocked daemon, which a
// headless player does not have, so the file is the one backend.
#pragma once

#include "platform/foundation/json_file.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class SecretStore {
public:
    // Reads the file when it exists; a broken one is moved aside with an ERROR line.
    explicit SecretStore(std::string folder, FileLogHook log = {});

    std::optional<std::string> secret(std::string_view service, std::string_view account) const;
    // Both write the file at once; false when it could not be written (memory and file then
    // keep the old state).
    bool setSecret(std::string_view service, std::string_view account, std::string_view secret);
    bool removeSecret(std::string_view service, std::string_view account);

    const std::string& filePath() const { return path_; }

private:
    bool write(const nlohmann::json& values) const;

    std::string folder_;
    std::string path_;
    nlohmann::json values_;  // {service: {account: secret}}
};

}  // namespace platform
