// A user-defaults suite: JSON values under string keys, kept as one JSON file per suite in a
// preferences folder. Written whole on synchronize (temporary file, then rename; mode 0600).
#pragma once

#include "platform/foundation/json_file.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class UserDefaults {
public:
    // Loads "<folder>/<escaped suite>.json" when it exists. A file that does not hold a JSON
    // object is moved aside with an ERROR line to `log` and the suite starts empty. The suite
    // name is escaped so that no name leaves the folder.
    UserDefaults(std::string folder, std::string_view suiteName, FileLogHook log = {});

    // The stored value; none when the key is missing.
    std::optional<nlohmann::json> objectForKey(std::string_view key) const;
    // Text as it is and numbers as their digits; none for a missing key or another kind.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // Numbers, booleans (1, 0) and texts that start with a number; 0 otherwise.
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // True for true, a non-zero number, or a text that is "yes"/"true" in any case or starts
    // with a non-zero number.
    bool boolForKey(std::string_view key) const;
    bool hasObject(std::string_view key) const;

    // A JSON null removes the key, as storing nil does.
    void setObject(std::string_view key, nlohmann::json value);
    void setString(std::string_view key, std::string_view value);
    void setInteger(std::string_view key, std::int64_t value);
    void setDouble(std::string_view key, double value);
    void setBool(std::string_view key, bool value);
    void removeObject(std::string_view key);
    std::vector<std::string> keys() const;

    // Writes the suite to its file (creating the folder); false when it could not be written, and
    // the old file is then left as it was.
    bool synchronize() const;

    const std::string& filePath() const { return path_; }
    // Letters, digits, '.', '-' and '_' stay; every other byte becomes %XX.
    static std::string fileNameForSuite(std::string_view suiteName);

private:
    const nlohmann::json* find(std::string_view key) const;

    std::string folder_;
    std::string path_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace platform
