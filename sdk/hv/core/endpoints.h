// The account server's endpoint table: the version text and the relative paths, each appended to
// the base address of the settings as it is. Paths keep their case exactly.
#pragma once

#include <array>
#include <string_view>

namespace hv {

// Names the server's relative paths once, so that request code refers to a constant and not to a
// literal. The constants in path stand in the same order as kEndpointPaths, which gives access by
// position: the entry for slot n is at index n - 5. The two lists are kept in step by hand, so a
// change of order or a new path has to be made in both.
inline constexpr std::string_view kSdkVersionText = "V2.71";

namespace path {
// Slot 5, index 0 of kEndpointPaths.
inline constexpr std::string_view kLoginRecord = "Index/adddllog";
inline constexpr std::string_view kOneClickRegister = "login/oneRegister";
// The first segment is "Login" here and in kNoPasswordLogin but "login" in kPasswordLogin and
// kRegister. The difference is part of the path, so don't even it out.
inline constexpr std::string_view kPhoneCodeLogin = "Login/telregister";
inline constexpr std::string_view kNoPasswordLogin = "Login/auto_login";
inline constexpr std::string_view kForgetPassword = "Sdkhome/forgetpassword";
// Posted as a form by getSdkCode, while the other paths used by AccountRequests go through the
// scrambled post.
inline constexpr std::string_view kVerificationCode = "Sdkhome/yzm";
inline constexpr std::string_view kPasswordLogin = "login/dologin";
inline constexpr std::string_view kRegister = "login/register";
inline constexpr std::string_view kRealNameCheck = "login/idcheck";
// Replies to this path and to kSetRole carry their result under "code"; the logins, the
// registration and the real-name check have it under "z".
inline constexpr std::string_view kLoginNotice = "Sdkmsg/getmsg";
inline constexpr std::string_view kSetRole = "User/setRole";
inline constexpr std::string_view kSubAccountsAtLogin = "login/xiaohao";
inline constexpr std::string_view kMySubAccounts = "Sdkhome/myxiaohao";
inline constexpr std::string_view kAddSubAccount = "login/addxiaohao";
inline constexpr std::string_view kLogout = "login/logout";
// Slot 20, so index 15 of kEndpointPaths.
inline constexpr std::string_view kPlayTime = "login/setTime";
// The only path that starts with a lower-case "sdkhome"; the others spell it "Sdkhome".
inline constexpr std::string_view kUserCentreHome = "sdkhome/index";
inline constexpr std::string_view kMessageRead = "Mynews/news";
inline constexpr std::string_view kTopUpWx = "Wxh5ptb/wxpay";
inline constexpr std::string_view kTopUpAlipay = "Alipay/alipay";
inline constexpr std::string_view kRenameSubAccount = "Sdkhome/editxiaohao";
inline constexpr std::string_view kBindPhone = "Sdkhome/bdtel";
inline constexpr std::string_view kUnbindPhone = "Sdkhome/jiebang";
// The two ptb logs are under "Userexpand", unlike the voucher and star coin logs that follow,
// which are under "Sdkhome".
inline constexpr std::string_view kPtbReceived = "Userexpand/getptblog";
inline constexpr std::string_view kPtbSpent = "Userexpand/payptblog";
inline constexpr std::string_view kVouchersReceived = "Sdkhome/getdjqlog";
inline constexpr std::string_view kVouchersSpent = "Sdkhome/paydjqlog";
inline constexpr std::string_view kStarCoinsReceived = "Sdkhome/getstarcoinlog";
inline constexpr std::string_view kStarCoinsSpent = "Sdkhome/paystarcoinlog";
inline constexpr std::string_view kBookings = "Sdkhome/bookinglist";
inline constexpr std::string_view kMyBookings = "Sdkhome/mybookinglist";
inline constexpr std::string_view kCouponsOnOffer = "Sdkdetail/couponlists";
// The player's own coupons are under "Sdkhome", while the offer list and both ways of taking
// coupons are under "Sdkdetail".
inline constexpr std::string_view kMyCoupons = "Sdkhome/mycoupon";
inline constexpr std::string_view kTakeCoupon = "Sdkdetail/getcoupon";
inline constexpr std::string_view kTakeAllCoupons = "Sdkdetail/getcouponall";
inline constexpr std::string_view kWelfare = "Sdkdetail/fuli";
inline constexpr std::string_view kActivities = "Sdkdetail/gameActivity";
inline constexpr std::string_view kGiftCodes = "Sdkdetail/card";
// Claiming has a first segment of its own, "Card", although the list of codes comes from
// "Sdkdetail/card".
inline constexpr std::string_view kClaimGiftCode = "Card/receive";
inline constexpr std::string_view kServerList = "Server/lists2";
inline constexpr std::string_view kStrategies = "Sdkdetail/gonglue";
inline constexpr std::string_view kComments = "Sdkcomments/get";
inline constexpr std::string_view kCommentReplies = "Sdkcomments/listscomments";
inline constexpr std::string_view kPostComment = "Sdkcomments/commit";
inline constexpr std::string_view kLikeComment = "Sdkcomments/good";
inline constexpr std::string_view kMessages = "Mynews/listnews";
inline constexpr std::string_view kOrderCoupons = "pay/getcoupons";
inline constexpr std::string_view kPayWays = "pay/getPayWayios";
inline constexpr std::string_view kVoucherBalance = "Ttbpay/getDJQ";
// The three payments use "Ttbpaynew", but the balances, kVoucherBalance and kPtbBalance, use
// "Ttbpay".
inline constexpr std::string_view kPayWithVouchers = "Ttbpaynew/djqpay";
inline constexpr std::string_view kPayWithStarCoins = "Ttbpaynew/starcoinpay";
inline constexpr std::string_view kPayWithPtb = "Ttbpaynew/ttbnew";
inline constexpr std::string_view kPtbBalance = "Ttbpay/getTTB";
inline constexpr std::string_view kServiceContacts = "Service/getkefu";
inline constexpr std::string_view kPayRecords = "pay/payRecords";
inline constexpr std::string_view kWebPayOrder = "H5pay/pay";
inline constexpr std::string_view kWxOrder = "wxh5/h5pay";
// Ends in the same "h5pay" as kWxOrder; only the first segment separates the two. The same holds
// for the pair of Alipay app orders below.
inline constexpr std::string_view kWxOrderOther = "Wxh5other/h5pay";
inline constexpr std::string_view kAlipayAppOrder = "Alipayapp/apppayios";
inline constexpr std::string_view kAlipayAppOrderOther = "Alipayappother/apppayios";
// Capital "Pay" here, against "pay" in kOrderCoupons, kPayWays and kPayRecords.
inline constexpr std::string_view kOrderStatus = "Pay/getUserSuccess";
// Slot 66, index 61, the last entry of kEndpointPaths. A path added after it also needs the
// array's size raised from 62 to 63: an extra entry does not compile, and a size larger than the
// list leaves empty texts at the end.
inline constexpr std::string_view kAgreement = "Agreement/xieyi";
// The game-detail query has no path of the table; "d" is what it posts to.
inline constexpr std::string_view kGameDetail = "d";
}  // namespace path

// Slots 5 to 66 of the table, in order.
inline constexpr std::array<std::string_view, 62> kEndpointPaths = {
    path::kLoginRecord,     path::kOneClickRegister, path::kPhoneCodeLogin,    path::kNoPasswordLogin,
    path::kForgetPassword,  path::kVerificationCode, path::kPasswordLogin,     path::kRegister,
    path::kRealNameCheck,   path::kLoginNotice,      path::kSetRole,           path::kSubAccountsAtLogin,
    path::kMySubAccounts,   path::kAddSubAccount,    path::kLogout,            path::kPlayTime,
    path::kUserCentreHome,  path::kMessageRead,      path::kTopUpWx,           path::kTopUpAlipay,
    path::kRenameSubAccount, path::kBindPhone,       path::kUnbindPhone,       path::kPtbReceived,
    path::kPtbSpent,        path::kVouchersReceived, path::kVouchersSpent,     path::kStarCoinsReceived,
    path::kStarCoinsSpent,  path::kBookings,         path::kMyBookings,        path::kCouponsOnOffer,
    path::kMyCoupons,       path::kTakeCoupon,       path::kTakeAllCoupons,    path::kWelfare,
    path::kActivities,      path::kGiftCodes,        path::kClaimGiftCode,     path::kServerList,
    path::kStrategies,      path::kComments,         path::kCommentReplies,    path::kPostComment,
    path::kLikeComment,     path::kMessages,         path::kOrderCoupons,      path::kPayWays,
    path::kVoucherBalance,  path::kPayWithVouchers,  path::kPayWithStarCoins,  path::kPayWithPtb,
    path::kPtbBalance,      path::kServiceContacts,  path::kPayRecords,        path::kWebPayOrder,
    path::kWxOrder,         path::kWxOrderOther,     path::kAlipayAppOrder,    path::kAlipayAppOrderOther,
    path::kOrderStatus,     path::kAgreement,
};

}  // namespace hv
