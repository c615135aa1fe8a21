// The account SDK's shared state over the bundle, the user defaults and the secret store.
#include "sdk/hv/core/share_vale.h"

#include "platform/foundation/property_list.h"
#include "platform/foundation/value_text.h"
#include "sdk/hv/core/request_support.h"

#include <algorithm>
#include <filesystem>

namespace hv {
namespace {

// A bundle is ours, but a listing is still bounded.
constexpr size_t kMaxChannelEntries = 4096;
// The sorted recursive listing's first entry, relative to the folder; "" when there is none.
std::string firstChannelEntry(const std::filesystem::path& folder) {
    // The overloads taking an error code keep file system failures from throwing; a folder that
    // can't be read ends as an empty listing.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return {};
    std::vector<std::string> entries;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator() && entries.size() < kMaxChannelEntries;
         it.increment(error))
        entries.push_back(std::filesystem::relative(it->path(), folder, error).string());
    if (entries.empty()) return {};
    // Plain string order decides, and a folder comes before its own contents, as "a" sorts before
    // "a/b".
    return *std::min_element(entries.begin(), entries.end());
}

}  // namespace

ShareVale::ShareVale(ShareValeEnvironment environment) : environment_(std::move(environment)) {}

// Reads and parses the file on each call; the caching is done by the accessors, one value at a
// time.
std::optional<nlohmann::json> ShareVale::getHVPlist() const {
    std::optional<nlohmann::json> plist =
        platform::readPropertyListFile(std::filesystem::path(environment_.bundleFolder) / "HV.plist");
    if (!plist || !plist->is_object()) return std::nullopt;
    return plist;
}

OptionalText ShareVale::plistText(const char* key) const {
    const auto plist = getHVPlist();
    if (!plist) return std::nullopt;
    const auto found = plist->find(key);
    // Only texts and numbers serve as configuration. A number is turned into text, so an id
    // written either way in the file works.
    if (found == plist->end() || !(found->is_string() || found->is_number())) return std::nullopt;
    return platform::textOfValue(&*found);
}

// Only a value that was found is cached, so a missing key costs a file read per call. A value set
// through setAppID wins over the file, and setting none makes the next call read the file again.
// gameID and appKey work the same way.
OptionalText ShareVale::appID() {
    if (!appID_) appID_ = plistText("HOLVET_APPID");
    return appID_;
}

OptionalText ShareVale::gameID() {
    if (!gameID_) gameID_ = plistText("HOLVET_GAMEID");
    return gameID_;
}

OptionalText ShareVale::appKey() {
    if (!appKey_) appKey_ = plistText("HOLVET_APPKEY");
    return appKey_;
}

// The channel is the entry's name relative to the folder, not its contents. An entry named "ch 01"
// gives "ch01".
OptionalText ShareVale::chanelid() {
    if (chanelid_) return chanelid_;
    std::string entry = firstChannelEntry(std::filesystem::path(environment_.bundleFolder) / "HVAppInfo" / "Channel");
    // Read before the choice is made, so the file is opened even when the folder supplies the
    // channel.
    const OptionalText agent = plistText("HOLVET_AGENT");
    if (!entry.empty()) {
        std::erase_if(entry, [](char c) { return c == ' ' || c == '\n'; });
        chanelid_ = entry;
    } else {
        chanelid_ = agent;
    }
    return chanelid_;
}

// Setting none does not clear this for good: the next read brings "3" back.
OptionalText ShareVale::phoneType() {
    if (!phoneType_) phoneType_ = "3";
    return phoneType_;
}

OptionalText ShareVale::version() {
    if (!version_) version_ = environment_.systemVersion;
    return version_;
}

std::uint64_t ShareVale::loginStyle() const {
    // Only the low 32 bits count, read as signed and then widened: a stored 5 stays 5, while a
    // stored 4294967295 becomes -1 and so the largest 64-bit value.
    return static_cast<std::uint64_t>(static_cast<std::int32_t>(environment_.defaults->integerForKey("HV_LoginStyle")));
}

void ShareVale::setLoginStyle(std::uint64_t value) {
    environment_.defaults->setObject("HV_LoginStyle", value);
    environment_.defaults->synchronize();
}

bool ShareVale::isNotAutoLogin() const { return environment_.defaults->boolForKey("HV_isNotAutoLogin"); }

void ShareVale::setIsNotAutoLogin(bool value) {
    environment_.defaults->setBool("HV_isNotAutoLogin", value);
    environment_.defaults->synchronize();
}

OptionalText ShareVale::text(const char* key) const { return environment_.defaults->stringForKey(key); }

// None removes the key instead of storing "", so a later read can tell an absent value from an
// empty one.
void ShareVale::setText(const char* key, const OptionalText& value) {
    if (value)
        environment_.defaults->setString(key, *value);
    else
        environment_.defaults->removeObject(key);
    environment_.defaults->synchronize();
}

void ShareVale::setIsRz(const Field& value) {
    // Only numbers skip the text conversion and keep their type. Missing and null reach setText as
    // none, which removes the key.
    if (!value || !value->is_number()) return setText("HV_isRz", textForState(value));
    environment_.defaults->setObject("HV_isRz", *value);
    environment_.defaults->synchronize();
}

std::int64_t ShareVale::integer(const char* key) const { return environment_.defaults->integerForKey(key); }

void ShareVale::setInteger(const char* key, std::int64_t value) {
    environment_.defaults->setInteger(key, value);
    environment_.defaults->synchronize();
}

// Single secrets and remembered passwords live under different services, so a remembered user
// called "sid" can't overwrite the session id.
OptionalText ShareVale::secret(const char* account) const {
    return environment_.secrets->secret(kSecretService, account);
}

void ShareVale::setSecret(const char* account, const OptionalText& value) {
    if (value)
        environment_.secrets->setSecret(kSecretService, account, *value);
    else
        environment_.secrets->removeSecret(kSecretService, account);
}

// With ["a", "b"] stored, remembering "a" leaves ["b", "a"], so the last name is the one
// remembered most recently. The names hold no passwords; the user name is what links an entry to
// its secret.
void ShareVale::rememberAccount(const std::string& userName, const OptionalText& password) {
    nlohmann::json names = nlohmann::json::array();
    // Anything stored that is not an array is dropped, and the list starts afresh.
    if (const auto stored = environment_.defaults->objectForKey("HV_accounts"); stored && stored->is_array())
        names = *stored;
    // Removing one match is enough, as each call leaves the name in the list once. The comparison
    // is between JSON values, so a number 12 is not the text "12".
    const auto same = std::find(names.begin(), names.end(), nlohmann::json(userName));
    if (same != names.end()) names.erase(same);
    names.push_back(userName);
    environment_.defaults->setObject("HV_accounts", names);
    environment_.defaults->synchronize();
    // Remembering a name without a password deletes the one kept before; otherwise
    // rememberedAccounts would go on returning the old one.
    if (password)
        environment_.secrets->setSecret(kAccountsSecretService, userName, *password);
    else
        environment_.secrets->removeSecret(kAccountsSecretService, userName);
}

// Keeps the stored order, oldest first. Entries that are not texts are skipped, and a name without
// a secret is still listed, with none as its password.
std::vector<std::pair<std::string, OptionalText>> ShareVale::rememberedAccounts() const {
    std::vector<std::pair<std::string, OptionalText>> accounts;
    const auto stored = environment_.defaults->objectForKey("HV_accounts");
    if (!stored || !stored->is_array()) return accounts;
    for (const nlohmann::json& name : *stored)
        if (name.is_string())
            accounts.emplace_back(name.get<std::string>(),
                                  environment_.secrets->secret(kAccountsSecretService, name.get<std::string>()));
    return accounts;
}

}  // namespace hv
