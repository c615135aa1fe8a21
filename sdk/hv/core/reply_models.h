// The reply models: each copies a fixed set of reply keys into named fields, keeping the raw value
// (a number stays a number; a missing key leaves the field none). The only conversions are the
// flag fields and the "%@" texts their tables name. Built from any JSON value; a reply of another
// shape than expected leaves the fields none.
#pragma once

#include "sdk/hv/core/reply_values.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace hv {

struct BaseResponse {
    Field code;
    Field mesage;
};

struct LoginResult : BaseResponse {
    Field userName, urserPwd, sign, sinceTime, sid, rz, isCancel, isck, rzStatus, lmitTime;
    bool isMustRZ = false;
    static LoginResult responseWithDic(const nlohmann::json& reply);
};

struct RegisterResult : BaseResponse {
    Field userName, userPwd;
    // Declared by the interface, never filled.
    Field sign, sinceTime;
    static RegisterResult responseWithDic(const nlohmann::json& reply);
};

struct RzResult : BaseResponse {
    bool isMustRZ = false;
    Field rzStatus, lmitTime;
    static RzResult responseWithDic(const nlohmann::json& reply);
};

struct GetNotice : BaseResponse {
    Field content, noticeId;
    // "%@" of "status" in "data": "(null)" when missing.
    std::string status;
    static GetNotice responseWithDic(const nlohmann::json& reply);
};

struct GetMyPtbResult : BaseResponse {
    Field ptb;
    static GetMyPtbResult responseWithDic(const nlohmann::json& reply);
};

struct GetMyDiscountResult : BaseResponse {
    Field discountNum;
    static GetMyDiscountResult responseWithDic(const nlohmann::json& reply);
};

// The platform-coin payment (PtbPay) and the voucher and star-coin payments (DiscountPayWay) read
// the same keys.
struct BalancePayResult : BaseResponse {
    Field orderID;
    static BalancePayResult responseWithDic(const nlohmann::json& reply);
};
using PtbPay = BalancePayResult;
using DiscountPayWay = BalancePayResult;

struct NotifyServer : BaseResponse {
    // A field of its own; `mesage` stays none.
    Field messge, url;
    static NotifyServer responseWithDic(const nlohmann::json& reply);
};

struct AlipayInfo : BaseResponse {
    Field signStr;
    static AlipayInfo responseWithDic(const nlohmann::json& reply);
};

struct HelpQQAndTel : BaseResponse {
    Field QQ, TEL, ttbRate, libaoShow;
    static HelpQQAndTel responseWithDic(const nlohmann::json& reply);
};

struct OrderRecord : BaseResponse {
    Field orderID, amount, Paytype, creatSinceTime, creatTime;
};

struct OrderRecords : BaseResponse {
    // None unless "data" is an array.
    std::optional<std::vector<OrderRecord>> dataArray;
    static OrderRecords responseWithDic(const nlohmann::json& reply);
};

struct LoginOutReply : BaseResponse {
    static LoginOutReply responseWithDic(const nlohmann::json& reply);
};

struct PayWay : BaseResponse {
    // None unless "data" is an array; each entry's `code` and `mesage` come from "z" and "b".
    std::optional<std::vector<BaseResponse>> data;
    static PayWay responseWithDic(const nlohmann::json& reply);
};

struct QuickPay : BaseResponse {
    Field url, orderID;
    static QuickPay responseWithDic(const nlohmann::json& reply);
};

struct GameDetail : BaseResponse {
    Field iconURL, desc, downLoadURL, gameName;
    static GameDetail responseWithDic(const nlohmann::json& reply);
};

struct WeiXinInfo : BaseResponse {
    Field appid, noncestr, package, partnerid, prepayid, sign;
    // "%@" of "timestamp".
    std::string timestamp;
    static WeiXinInfo responseWithDic(const nlohmann::json& reply);
};

}  // namespace hv
