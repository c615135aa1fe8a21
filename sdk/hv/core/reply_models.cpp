// The reply models' key tables.
#include "sdk/hv/core/reply_models.h"

namespace hv {

LoginResult LoginResult::responseWithDic(const nlohmann::json& reply) {
    LoginResult r;
    r.code = member(reply, "z");
    r.userName = member(reply, "b");
    r.urserPwd = member(reply, "c");
    r.sign = member(reply, "d");
    r.sinceTime = member(reply, "e");
    r.mesage = member(reply, "x");
    r.sid = member(reply, "sid");
    r.rz = member(reply, "rz");
    r.isCancel = member(reply, "ic");
    r.isck = member(reply, "isck");
    r.isMustRZ = flagOf(member(reply, "frz"));
    r.rzStatus = member(reply, "nrz");
    r.lmitTime = member(reply, "lmit");
    return r;
}

RegisterResult RegisterResult::responseWithDic(const nlohmann::json& reply) {
    RegisterResult r;
    r.code = member(reply, "z");
    r.userName = member(reply, "b");
    r.userPwd = member(reply, "c");
    r.mesage = member(reply, "d");
    return r;
}

RzResult RzResult::responseWithDic(const nlohmann::json& reply) {
    RzResult r;
    r.code = member(reply, "z");
    r.mesage = member(reply, "b");
    r.isMustRZ = flagOf(member(reply, "frz"));
    r.rzStatus = member(reply, "nrz");
    r.lmitTime = member(reply, "lmit");
    return r;
}

GetNotice GetNotice::responseWithDic(const nlohmann::json& reply) {
    GetNotice r;
    const Field data = member(reply, "data");
    r.code = member(reply, "code");
    r.content = member(data, "content");
    r.status = textOf(member(data, "status"));
    r.mesage = member(reply, "msg");
    r.noticeId = member(data, "id");
    return r;
}

GetMyPtbResult GetMyPtbResult::responseWithDic(const nlohmann::json& reply) {
    GetMyPtbResult r;
    r.code = member(reply, "z");
    r.ptb = member(reply, "b");
    r.mesage = member(reply, "c");
    return r;
}

GetMyDiscountResult GetMyDiscountResult::responseWithDic(const nlohmann::json& reply) {
    GetMyDiscountResult r;
    r.code = member(reply, "z");
    r.discountNum = member(reply, "b");
    r.mesage = member(reply, "c");
    return r;
}

BalancePayResult BalancePayResult::responseWithDic(const nlohmann::json& reply) {
    BalancePayResult r;
    r.code = member(reply, "z");
    r.orderID = member(reply, "b");
    r.mesage = member(reply, "c");
    return r;
}

NotifyServer NotifyServer::responseWithDic(const nlohmann::json& reply) {
    NotifyServer r;
    r.code = member(reply, "z");
    r.messge = member(reply, "b");
    r.url = member(reply, "c");
    return r;
}

AlipayInfo AlipayInfo::responseWithDic(const nlohmann::json& reply) {
    AlipayInfo r;
    r.signStr = member(reply, "c");
    return r;
}

HelpQQAndTel HelpQQAndTel::responseWithDic(const nlohmann::json& reply) {
    HelpQQAndTel r;
    const Field data = member(reply, "data");
    r.QQ = member(data, "b");
    r.TEL = member(data, "z");
    r.mesage = member(data, "d");
    r.ttbRate = member(data, "c");
    r.libaoShow = member(data, "e");
    return r;
}

OrderRecords OrderRecords::responseWithDic(const nlohmann::json& reply) {
    OrderRecords r;
    const Field data = member(reply, "data");
    if (!data || !data->is_array()) return r;
    r.dataArray.emplace();
    r.dataArray->reserve(data->size());
    for (const nlohmann::json& entry : *data) {
        OrderRecord item;
        item.orderID = member(entry, "z");
        item.amount = member(entry, "b");
        item.Paytype = member(entry, "paytype");
        item.creatSinceTime = member(entry, "create_time");
        item.creatTime = member(entry, "d");
        r.dataArray->push_back(std::move(item));
    }
    return r;
}

LoginOutReply LoginOutReply::responseWithDic(const nlohmann::json& reply) {
    LoginOutReply r;
    r.code = member(reply, "z");
    r.mesage = member(reply, "b");
    return r;
}

PayWay PayWay::responseWithDic(const nlohmann::json& reply) {
    PayWay r;
    r.code = member(reply, "code");
    r.mesage = member(reply, "msg");
    const Field data = member(reply, "data");
    if (!data || !data->is_array()) return r;
    r.data.emplace();
    r.data->reserve(data->size());
    for (const nlohmann::json& entry : *data) r.data->push_back(BaseResponse{member(entry, "z"), member(entry, "b")});
    return r;
}

QuickPay QuickPay::responseWithDic(const nlohmann::json& reply) {
    QuickPay r;
    r.code = member(reply, "z");
    r.url = member(reply, "b");
    r.mesage = member(reply, "c");
    r.orderID = member(reply, "d");
    return r;
}

GameDetail GameDetail::responseWithDic(const nlohmann::json& reply) {
    GameDetail r;
    const Field data = member(reply, "data");
    r.iconURL = member(data, "z");
    r.desc = member(data, "b");
    r.downLoadURL = member(data, "e");
    r.gameName = member(data, "f");
    return r;
}

WeiXinInfo WeiXinInfo::responseWithDic(const nlohmann::json& reply) {
    WeiXinInfo r;
    const Field data = member(reply, "data");
    r.appid = member(data, "appid");
    r.noncestr = member(data, "noncestr");
    r.package = member(data, "package");
    r.partnerid = member(data, "partnerid");
    r.prepayid = member(data, "prepayid");
    r.sign = member(data, "sign");
    r.timestamp = textOf(member(data, "timestamp"));
    return r;
}

}  // namespace hv
