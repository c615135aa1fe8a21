// The account requests over the scrambled post and the form post.
#include "sdk/hv/core/account_requests.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/log_description.h"

namespace hv {
namespace {

// Sends the account requests and turns each reply into one of the caller's blocks. The three
// logins start from loginCommon and share sendLogin, which also stores the token or the box
// address in the ShareVale; the other requests build and read their own members. Most go through
// postScrambledPath, while the verification code uses postForm. State links the calls:
// doNoPwdLogin sends the user name and token stored earlier, and logout clears that name. The key
// letters change meaning from one request to the next, so they can't be shared freely.
const nlohmann::json kServerError = kServerErrorText;
// A JSON text, "501", not a number; sendLogin and getNotice pass it as the code when the transport
// fails.
const nlohmann::json kTransportCode = kTransportFailureCode;

}  // namespace

// Reads the shared state afresh on each call and returns its own Params, so callers add their
// fields without affecting one another.
Params AccountRequests::loginCommon() {
    ShareVale& vale = context_.vale;
    Params params;
    params.setOPField("c", vale.phoneType())
        .setOPField("d", vale.gameID())
        .setOPField("e", context_.device.value())
        .setOPField("f", vale.chanelid())
        .setOPField("x", vale.appID());
    return params;
}

void AccountRequests::sendLogin(std::string_view path, Params params, const char* transportText, bool keepsToken,
                                bool keepsBoxUrl, LoginSuccess success, LoginFailure failed) {
    // The reply block holds a plain pointer, so the ShareVale must still exist when the reply
    // arrives.
    ShareVale* vale = &context_.vale;
    context_.transport.postScrambledPath(
        path, params,
        [vale, keepsToken, keepsBoxUrl, success, failed](std::optional<nlohmann::json> reply) {
            // A reply that did not decode has no "z" and ends here as a failure. That is what
            // allows *reply to be dereferenced further down.
            if (integerOf(replyMember(reply, "z")) != 1) {
                if (failed) failed(replyMember(reply, "x"), replyMember(reply, "z"));
                return;
            }
            // The state is stored before the success block runs, so that block can already read
            // the new token and address from the ShareVale.
            if (keepsToken) vale->setLoginToken(textForState(replyMember(reply, "tk")));
            if (keepsBoxUrl) vale->iosWapBoxUrl = textForState(replyMember(reply, "url"));
            if (success) success(LoginResult::responseWithDic(*reply));
        },
        [transportText, failed](std::optional<TransportError>) {
            // Only the pointer is captured, so transportText must outlive the request. The callers
            // pass string constants, which do.
            if (failed) failed(nlohmann::json(transportText), kTransportCode);
        });
}

void AccountRequests::doPhoneYzmLogin(const OptionalText& number, const OptionalText& code, LoginSuccess success,
                                      LoginFailure failed) {
    Params params = loginCommon();
    params.setOPField("z", number).setOPField("h", context_.vale.version()).setOPField("i", code);
    // The two flags are keepsToken and keepsBoxUrl; this login stores both values from the reply.
    sendLogin(path::kPhoneCodeLogin, std::move(params), kServerErrorText, true, true, std::move(success),
              std::move(failed));
}

void AccountRequests::doNoPwdLogin(LoginSuccess success, LoginFailure failed) {
    Params params = loginCommon();
    // Name and token come from the ShareVale rather than from arguments, so an earlier login must
    // have left them there. On success the reply's token replaces the one sent, while iosWapBoxUrl
    // stays as it was.
    params.setOPField("z", context_.vale.userName()).setOPField("b", "").setOPField("tk", context_.vale.loginToken());
    sendLogin(path::kNoPasswordLogin, std::move(params), kCannotConnectText, true, false, std::move(success),
              std::move(failed));
}

void AccountRequests::loginWithUsername(const OptionalText& userName, const OptionalText& password,
                                        LoginSuccess success, LoginFailure failed) {
    Params params = loginCommon();
    params.setOPField("z", userName).setOPField("b", password);
    // With keepsToken false, a password login leaves the stored token untouched and updates only
    // iosWapBoxUrl.
    sendLogin(path::kPasswordLogin, std::move(params), kServerErrorText, false, true, std::move(success),
              std::move(failed));
}

void AccountRequests::getSdkCode(const OptionalText& number, const OptionalText& name, const OptionalText& type,
                                 std::function<void(const BaseResponse&)> success, MessageFailure failed) {
    Params params;
    params.setOPField("sj", number).setOPField("username", name).setOPField("type", type);
    context_.transport.postForm(
        path::kVerificationCode, params,
        [success, failed](nlohmann::json reply) {
            // postForm delivers a plain JSON value, not an optional, hence member instead of
            // replyMember. Here the result is under "a" and the message under "b".
            if (integerOf(member(reply, "a")) == 1) {
                if (success) success(BaseResponse{std::nullopt, nlohmann::json("验证码已发送")});
            } else if (failed) {
                failed(member(reply, "b"));
            }
        },
        [failed](TransportError) {
            if (failed) failed(kServerError);
        });
}

void AccountRequests::registerNew(const OptionalText& userName, const OptionalText& password,
                                  std::function<void(const RegisterResult&)> success, MessageFailure failed) {
    // Shares the login fields but not sendLogin: a registration writes nothing to the ShareVale,
    // and its refusal message is under "d", where a login has "x".
    Params params = loginCommon();
    params.setOPField("z", userName).setOPField("b", password).setOPField("h", context_.vale.version());
    context_.transport.postScrambledPath(
        path::kRegister, params,
        [success, failed](std::optional<nlohmann::json> reply) {
            if (integerOf(replyMember(reply, "z")) == 1) {
                if (success) success(RegisterResult::responseWithDic(*reply));
            } else if (failed) {
                failed(replyMember(reply, "d"));
            }
        },
        [failed](std::optional<TransportError>) {
            if (failed) failed(kServerError);
        });
}

void AccountRequests::postRealName(const OptionalText& realName, const OptionalText& idNumber,
                                   std::function<void(const RzResult&)> success, MessageFailure failed) {
    // Does not start from loginCommon, because the letters differ: "i" carries the user name here,
    // while doPhoneYzmLogin uses it for the code.
    Params params;
    params.setOPField("id", idNumber)
        .setOPField("r", realName)
        .setOPField("i", context_.vale.userName())
        .setOPField("g", context_.vale.gameID());
    context_.transport.postScrambledPath(
        path::kRealNameCheck, params,
        [success, failed](std::optional<nlohmann::json> reply) {
            if (integerOf(replyMember(reply, "z")) == 1) {
                if (success) success(RzResult::responseWithDic(*reply));
            } else if (failed) {
                failed(replyMember(reply, "b"));
            }
        },
        [failed](std::optional<TransportError>) {
            if (failed) failed(kServerError);
        });
}

void AccountRequests::getNotice(std::function<void(const GetNotice&)> success, LoginFailure failed) {
    Params params;
    params.setOPField("z", context_.vale.userName())
        .setOPField("b", context_.vale.chanelid())
        .setOPField("c", context_.vale.gameID());
    context_.transport.postScrambledPath(
        path::kLoginNotice, params,
        [success, failed](std::optional<nlohmann::json> reply) {
            if (integerOf(replyMember(reply, "code")) == 1) {
                if (success) success(GetNotice::responseWithDic(*reply));
            } else if (failed) {
                // A refusal gets this fixed text but keeps the server's own code; a transport
                // failure reports "501" instead.
                failed(nlohmann::json("获取失败"), replyMember(reply, "code"));
            }
        },
        [failed](std::optional<TransportError>) {
            if (failed) failed(kServerError, kTransportCode);
        });
}

void AccountRequests::logout() {
    ShareVale& vale = context_.vale;
    Params params;
    // Same values as loginCommon under shifted letters: the phone type is "b" here and "c" there,
    // the device id "d" here and "e" there. The user name is read now, before the reply clears it.
    params.setOPField("z", vale.userName())
        .setOPField("b", vale.phoneType())
        .setOPField("c", vale.gameID())
        .setOPField("e", vale.chanelid())
        .setOPField("f", vale.appID())
        .setOPField("h", vale.version())
        .setOPField("d", context_.device.value());
    ShareVale* target = &vale;
    // The reply's content is not looked at, so a refusal clears the name as well. Neither outcome
    // is reported to the caller.
    context_.transport.postScrambledPath(
        path::kLogout, params, [target](std::optional<nlohmann::json>) { target->setUserName(""); },
        [](std::optional<TransportError>) {});
}

void AccountRequests::setRoleInfo(const nlohmann::json& info, std::function<void()> success, MessageFailure failed) {
    // Captures info by reference, which holds because it is called only while the parameters are
    // built and is not passed to the reply blocks.
    const auto infoText = [&](std::string_view key) { return textForState(member(info, key)); };
    Params params;
    params.setOPField("z", context_.vale.userName())
        .setOPField("b", context_.vale.gameID())
        .setOPField("c", infoText("roleId"))
        .setOPField("d", infoText("roleName"))
        .setOPField("e", infoText("roleLevel"))
        .setOPField("f", infoText("zoneId"))
        .setOPField("x", infoText("zoneName"))
        .setOPField("h", infoText("ext"))
        .setOPField("i", context_.vale.appID())
        .setOPField("xh", context_.vale.subUserName());
    context_.transport.postScrambledPath(
        path::kSetRole, params,
        [success, failed](std::optional<nlohmann::json> reply) {
            if (integerOf(replyMember(reply, "code")) == 1) {
                if (success) success();
            } else if (failed) {
                // The server's own message is dropped; the caller gets this text for any code
                // other than 1.
                failed(nlohmann::json("信息错误"));
            }
        },
        [failed](std::optional<TransportError>) {
            if (failed) failed(kServerError);
        });
}

void AccountRequests::uploadOnlineTime(std::function<void(const Field& message)> stop) {
    Params params;
    params.setOPField("n", context_.vale.userName()).setOPField("g", context_.vale.gameID());
    // Copied so that the reply block has its own hook and needs nothing from this object.
    const LogHook log = context_.log;
    context_.transport.postScrambledPath(
        path::kPlayTime, params,
        [log, stop](std::optional<nlohmann::json> reply) {
            if (log) log("心跳返回 = " + describeReplyForLog(reply));
            // Any other "z" is only logged. With -2 the message under "b" goes to stop, if one was
            // given.
            if (integerOf(replyMember(reply, "z")) == -2 && stop) stop(replyMember(reply, "b"));
        },
        [](std::optional<TransportError>) {});
}

void AccountRequests::userLoginInfoWriteToLocal(const LoginResult& result) {
    const OptionalText name = textForState(result.userName);
    // Without a user name nothing is remembered. A missing password does not prevent the call
    // below. No login here calls this method; the caller does so with its LoginResult.
    if (!name) return;
    context_.vale.rememberAccount(*name, textForState(result.urserPwd));
}

}  // namespace hv
