// The account SDK's shared state: the game's configuration from "HV.plist" and the bundle's
// channel folder, the device facts every request sends, the logged-in user kept across runs
// (user defaults under "HV_" keys, secrets in the secret store) and the switches of this run.
// Main thread. The owner keeps one instance for the SDK; a new instance forgets only the cached
// configuration and the memory-only state.
#pragma once

#include "platform/foundation/secret_store.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/hv/core/reply_values.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hv {

using OptionalText = std::optional<std::string>;

struct ShareValeEnvironment {
    // The main bundle's folder, holding "HV.plist" and "HVAppInfo/Channel".
    std::string bundleFolder;
    // The standard suite; outlives the state object.
    platform::UserDefaults* defaults = nullptr;
    // Passwords, the login token and the session id; outlives the state object.
    platform::SecretStore* secrets = nullptr;
    // The system version the device reports (device facts' app system version).
    std::string systemVersion;
};

class ShareVale {
public:
    explicit ShareVale(ShareValeEnvironment environment);

    // "HV.plist" of the main bundle as an object; none when missing or unreadable.
    std::optional<nlohmann::json> getHVPlist() const;

    // Configuration, read on first use and again while it is still none.
    OptionalText appID();
    OptionalText gameID();
    OptionalText appKey();
    // The first file of the channel folder (blanks and line feeds removed), else "HOLVET_AGENT".
    OptionalText chanelid();
    OptionalText phoneType();
    OptionalText version();
    void setAppID(OptionalText value) { appID_ = std::move(value); }
    void setGameID(OptionalText value) { gameID_ = std::move(value); }
    void setAppKey(OptionalText value) { appKey_ = std::move(value); }
    void setChanelid(OptionalText value) { chanelid_ = std::move(value); }
    void setPhoneType(OptionalText value) { phoneType_ = std::move(value); }
    void setVersion(OptionalText value) { version_ = std::move(value); }

    // Persisted; each setter writes through at once, and none removes the value.
    std::uint64_t loginStyle() const;
    void setLoginStyle(std::uint64_t value);
    OptionalText userName() const { return text("HV_username"); }
    void setUserName(const OptionalText& value) { setText("HV_username", value); }
    OptionalText subUserName() const { return text("HV_subUserName"); }
    void setSubUserName(const OptionalText& value) { setText("HV_subUserName", value); }
    OptionalText isRz() const { return text("HV_isRz"); }
    // Kept as the reply delivered it: a number stays a number; a missing or null value removes it.
    void setIsRz(const Field& value);
    OptionalText noticeId() const { return text("HV_noticeId"); }
    void setNoticeId(const OptionalText& value) { setText("HV_noticeId", value); }
    OptionalText ptbValue() const { return text("HV_ptbValue"); }
    void setPtbValue(const OptionalText& value) { setText("HV_ptbValue", value); }
    bool isNotAutoLogin() const;
    void setIsNotAutoLogin(bool value);
    std::int64_t suHomeCount() const { return integer("HV_suHomeCount"); }
    void setSuHomeCount(std::int64_t value) { setInteger("HV_suHomeCount", value); }
    std::int64_t suGiftCount() const { return integer("HV_suGiftCount"); }
    void setSuGiftCount(std::int64_t value) { setInteger("HV_suGiftCount", value); }
    std::int64_t suCouponCount() const { return integer("HV_suCouponCount"); }
    void setSuCouponCount(std::int64_t value) { setInteger("HV_suCouponCount", value); }

    // Persisted in the secret store, never in the user defaults.
    OptionalText passWord() const { return secret(kPasswordAccount); }
    void setPassWord(const OptionalText& value) { setSecret(kPasswordAccount, value); }
    OptionalText sid() const { return secret(kSidAccount); }
    void setSid(const OptionalText& value) { setSecret(kSidAccount, value); }
    OptionalText loginToken() const { return secret(kLoginTokenAccount); }
    void setLoginToken(const OptionalText& value) { setSecret(kLoginTokenAccount, value); }

    // The remembered accounts: names in "HV_accounts" in order, passwords in the secret store.
    // Remembering a name again moves it to the end.
    void rememberAccount(const std::string& userName, const OptionalText& password);
    std::vector<std::pair<std::string, OptionalText>> rememberedAccounts() const;

    // Memory only.
    bool isHideSuspend = false;
    OptionalText iosWapBoxUrl;
    OptionalText userID;
    OptionalText productName;
    OptionalText productDesc;

    static constexpr const char* kSecretService = "hv.account";
    static constexpr const char* kAccountsSecretService = "hv.accounts";

private:
    static constexpr const char* kPasswordAccount = "password";
    static constexpr const char* kSidAccount = "sid";
    static constexpr const char* kLoginTokenAccount = "loginToken";

    OptionalText plistText(const char* key) const;
    OptionalText text(const char* key) const;
    void setText(const char* key, const OptionalText& value);
    std::int64_t integer(const char* key) const;
    void setInteger(const char* key, std::int64_t value);
    OptionalText secret(const char* account) const;
    void setSecret(const char* account, const OptionalText& value);

    ShareValeEnvironment environment_;
    OptionalText appID_, gameID_, appKey_, chanelid_, phoneType_, version_;
};

}  // namespace hv
