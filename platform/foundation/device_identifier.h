// The device identifier: a random UUID made once and kept in a file under the Library folder.
#pragma once

#include <string>

namespace platform {

class DeviceIdentifier {
public:
    static constexpr const char* kFileName = "device-identifier";

    // Nothing is read until value() is first asked.
    explicit DeviceIdentifier(std::string libraryFolder);

    // The identifier in upper-case UUID text ("8-4-4-4-12" hex digits). Read from the file, or made
    // and stored when the file is missing or does not hold one. Stays the same for this object
    // even when it could not be stored (see isPersisted).
    const std::string& value();
    bool isPersisted();
    const std::string& filePath() const { return path_; }

    // A new random version-4 UUID text; empty when no random source answers.
    static std::string makeUuid();
    static bool isUuid(const std::string& text);

private:
    void load();

    std::string folder_;
    std::string path_;
    std::string value_;
    bool persisted_ = false;
};

}  // namespace platform
