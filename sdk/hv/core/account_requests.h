// The account requests: the three logins, the verification code, registration, the real-name
// check, the login notice, logout, the role report and the play-time heartbeat. Each builds its
// parameters from its arguments and the shared state, leaving nil values out, and calls exactly
// one of its blocks on the main loop (the logout and the heartbeat name their own rules).
#pragma once

#include "sdk/hv/core/reply_models.h"
#include "sdk/hv/core/request_support.h"

#include <functional>

namespace hv {

inline constexpr const char* kServerErrorText = "服务器错误";
inline constexpr const char* kCannotConnectText = "无法连接服务器";
inline constexpr const char* kTransportFailureCode = "501";

class AccountRequests {
public:
    using LoginSuccess = std::function<void(const LoginResult&)>;
    // The message and the code as the reply delivers them; both none for a reply that did not decode.
    using LoginFailure = std::function<void(const Field& message, const Field& code)>;
    using MessageFailure = std::function<void(const Field& message)>;

    explicit AccountRequests(RequestContext context) : context_(std::move(context)) {}

    void doPhoneYzmLogin(const OptionalText& number, const OptionalText& code, LoginSuccess success,
                         LoginFailure failed);
    void doNoPwdLogin(LoginSuccess success, LoginFailure failed);
    void loginWithUsername(const OptionalText& userName, const OptionalText& password, LoginSuccess success,
                           LoginFailure failed);
    // Success carries a response whose message is "验证码已发送" whatever the server said.
    void getSdkCode(const OptionalText& number, const OptionalText& name, const OptionalText& type,
                    std::function<void(const BaseResponse&)> success, MessageFailure failed);
    void registerNew(const OptionalText& userName, const OptionalText& password,
                     std::function<void(const RegisterResult&)> success, MessageFailure failed);
    void postRealName(const OptionalText& realName, const OptionalText& idNumber,
                      std::function<void(const RzResult&)> success, MessageFailure failed);
    void getNotice(std::function<void(const GetNotice&)> success, LoginFailure failed);
    // Any reply clears the stored user name (to ""); a transfer without a body keeps it.
    void logout();
    // `info` holds "roleId", "roleName", "roleLevel", "zoneId", "zoneName" and "ext".
    void setRoleInfo(const nlohmann::json& info, std::function<void()> success, MessageFailure failed);
    // Calls `stop` once with the reply's "b" when its "z" is -2 (a minor's time is used up).
    void uploadOnlineTime(std::function<void(const Field& message)> stop);

    // Remembers the login's user name and password (the password in the secret store).
    void userLoginInfoWriteToLocal(const LoginResult& result);

private:
    // Phone type, game id, device id, channel and application id under "c", "d", "e", "f" and "x".
    Params loginCommon();
    void sendLogin(std::string_view path, Params params, const char* transportText, bool keepsToken,
                   bool keepsBoxUrl, LoginSuccess success, LoginFailure failed);

    RequestContext context_;
};

}  // namespace hv
