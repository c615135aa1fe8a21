// A user-defaults suite: string values under string keys, kept as one JSON file per suite in a
// preferences folder. Written whole on synchronize (temporary file, then rename; mode 0600).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class UserDefaults {
public:
    // Loads "<folder>/<escaped suite>.json" when it exists and holds a JSON object; otherwise the
    // suite starts empty. The suite name is escaped so that no name leaves the folder.
    UserDefaults(std::string folder, std::string_view suiteName);

    // The stored text; none when the key is missing or holds something other than a string.
    std::optional<std::string> stringForKey(std::string_view key) const;
    bool hasObject(std::string_view key) const;
    void setString(std::string_view key, std::string_view value);
    void removeObject(std::string_view key);
    std::vector<std::string> keys() const;

    // Writes the suite to its file (creating the folder); false when it could not be written, and
    // the old file is then left as it was.
    bool synchronize() const;

    const std::string& filePath() const { return path_; }
    // Letters, digits, '.', '-' and '_' stay; every other byte becomes %XX.
    static std::string fileNameForSuite(std::string_view suiteName);

private:
    std::string folder_;
    std::string path_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace platform
