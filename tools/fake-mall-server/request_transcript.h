// The fake servers' record of every request, one JSON object a line appended to a file that
// several servers may share: {"server", "method", "path", "fields" (query and form, decoded),
// "sign" (true, false, or null where nothing is signed), "code" (the HTTP status) and "reply_code"
// (the reply's own "code", when it has one)}. Secret fields are written as their length only.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace fakeservers {

struct SecretFields {
    // Names that hold a secret on every path.
    std::set<std::string, std::less<>> anywhere;
    // Names that hold a secret on one path only (short names mean other things elsewhere).
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> byPath;
};

// "(N characters)" for each secret text of the object; other values as they are.
nlohmann::json hideSecrets(const nlohmann::json& fields, std::string_view path, const SecretFields& secrets);

class RequestTranscript {
public:
    // Appends to the file; none when it cannot be opened.
    static std::unique_ptr<RequestTranscript> open(const std::string& file, std::string server, SecretFields secrets);
    ~RequestTranscript();
    RequestTranscript(const RequestTranscript&) = delete;
    RequestTranscript& operator=(const RequestTranscript&) = delete;

    // One request: its fields are hidden where secret, and the line is written whole at once.
    void write(std::string_view method, std::string_view path, const nlohmann::json& fields, const nlohmann::json& sign,
               int status, const nlohmann::json& replyCode);

private:
    RequestTranscript(int file, std::string server, SecretFields secrets);
    std::mutex mutex_;
    int file_;
    std::string server_;
    SecretFields secrets_;
};

}  // namespace fakeservers
