// HVSuCouponModel: one coupon of the coupon centre or the own-coupons page, read from its reply
// entry (a missing key stays missing).
#pragma once

#include "sdk/hv/core/reply_values.h"

#include <nlohmann/json.hpp>

namespace hv {

struct HVSuCouponModel {
    Field gamename, time, cid, coupon_money, pay_money, is_get, end_time;

    static HVSuCouponModel fromJson(const nlohmann::json& entry) {
        return {member(entry, "gamename"),     member(entry, "time"),      member(entry, "cid"),
                member(entry, "coupon_money"), member(entry, "pay_money"), member(entry, "is_get"),
                member(entry, "end_time")};
    }
};

}  // namespace hv
