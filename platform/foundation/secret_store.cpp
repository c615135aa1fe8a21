// The owner-only secret file.
#include "platform/foundation/secret_store.h"

#include <filesystem>
#include <sys/stat.h>

namespace platform {

// Keeps the secrets in memory as one JSON object and mirrors it to a file. Lookups read memory
// alone; a change is made on a copy, written out, and adopted only once the write succeeded. The
// members are initialised in their declared order, which matters here: the path needs the folder
// and the reading needs the path.
SecretStore::SecretStore(std::string folder, FileLogHook log)
    : folder_(std::move(folder)), path_(folder_ + "/secrets.json"), values_(readJsonObjectFile(path_, log)) {}

// An entry of the wrong type, such as a number, reads the same as a missing one.
std::optional<std::string> SecretStore::secret(std::string_view service, std::string_view account) const {
    const auto accounts = values_.find(service);
    if (accounts == values_.end() || !accounts->is_object()) return std::nullopt;
    const auto found = accounts->find(account);
    if (found == accounts->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool SecretStore::setSecret(std::string_view service, std::string_view account, std::string_view secret) {
    nlohmann::json next = values_;
    nlohmann::json& accounts = next[std::string(service)];
    // A new service starts as null and a damaged entry may be any type; both become an empty
    // object before the account is added.
    if (!accounts.is_object()) accounts = nlohmann::json::object();
    accounts[std::string(account)] = std::string(secret);
    if (!write(next)) return false;
    values_ = std::move(next);
    return true;
}

bool SecretStore::removeSecret(std::string_view service, std::string_view account) {
    // Removing what is not there succeeds without touching the file. Past this check the service
    // is known to be an object holding the account.
    if (!secret(service, account)) return true;
    nlohmann::json next = values_;
    nlohmann::json& accounts = next[std::string(service)];
    accounts.erase(std::string(account));
    if (accounts.empty()) next.erase(std::string(service));
    if (!write(next)) return false;
    values_ = std::move(next);
    return true;
}

bool SecretStore::write(const nlohmann::json& values) const {
    std::error_code error;
    // The error is not looked at: if the folder is missing, the chmod below fails and reports it.
    std::filesystem::create_directories(folder_, error);
    // The folder too, so that the file's name and age are not for others either.
    if (::chmod(folder_.c_str(), 0700) != 0) return false;
    return writeFileAtomically(path_, values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 0600);
}

}  // namespace platform
