// Reads a reply through every account reply model and the value readers, as the requests and
// pages do; shared by the account reply fuzz targets.
#pragma once

#include "tests/fuzz/fuzz_support.h"

#include "sdk/hv/core/reply_models.h"
#include "sdk/hv/pay/coupons.h"
#include "sdk/hv/pay/money.h"
#include "sdk/hv/pay/pay_ways.h"

namespace larch::fuzz {

inline void readEveryAccountModel(const nlohmann::json& reply) {
    using namespace hv;
    const LoginResult login = LoginResult::responseWithDic(reply);
    require(login.code == member(reply, "z"), "a model keeps the raw value of its key");
    integerOf(login.code);
    textOf(login.userName);
    RegisterResult::responseWithDic(reply);
    RzResult::responseWithDic(reply);
    GetNotice::responseWithDic(reply);
    GetMyPtbResult::responseWithDic(reply);
    GetMyDiscountResult::responseWithDic(reply);
    BalancePayResult::responseWithDic(reply);
    NotifyServer::responseWithDic(reply);
    AlipayInfo::responseWithDic(reply);
    HelpQQAndTel::responseWithDic(reply);
    const OrderRecords records = OrderRecords::responseWithDic(reply);
    const Field data = member(reply, "data");
    require(records.dataArray.has_value() == (data && data->is_array()), "records are listed only from an array");
    LoginOutReply::responseWithDic(reply);
    const PayWay ways = PayWay::responseWithDic(reply);
    if (ways.data)
        for (const BaseResponse& way : *ways.data) integerOf(way.code), flagOf(way.mesage);
    QuickPay::responseWithDic(reply);
    GameDetail::responseWithDic(reply);
    WeiXinInfo::responseWithDic(reply);
    // The cashier's pay-way list, the coupon chooser's rows and their amounts.
    const PayWayOffer offer = readPayWays(reply);
    require(offer.firstSelected <= 1000 && offer.discount != 0, "a pay-way offer stays in range");
    if (data && data->is_array())
        for (const auto& entry : *data) {
            const HVCouponsModel coupon = HVCouponsModel::initWithDictionary(entry);
            calculateMoney("6", coupon.coupon_money, "-");
            calculateMoney(coupon.pay_money, "0.900000", "*");
        }
}

}  // namespace larch::fuzz
