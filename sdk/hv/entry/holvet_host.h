// What the host gives the account SDK's real backend: its application services, the account
// server's settings and the main bundle's folder ("HV.plist", "HVAppInfo/Channel", "Info.plist").
#pragma once

#include "sdk/hv/bridge/holvet_sdk.h"
#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/settings.h"

#include "platform/pay/payment_app.h"
#include "platform/ui/app_services.h"

#include <functional>
#include <string>

namespace hv {

struct HolvetHost {
    platform::ui::AppServices& services;
    Settings settings;
    std::string bundleFolder;
    // The system version the device reports.
    std::string systemVersion = "13.0";
    platform::UrlSession::Options session;
    LogHook log;
    // Opens the cashier for an order in place of the SDK's own cashier (tests); none: the SDK's
    // cashier, when the payment service's app is given, else pay requests fail.
    std::function<void(const PayRequest&, HolvetSDK::PayResult success, HolvetSDK::PayResult failure)> openCashier;
    // The payment service's app; none: app payments cannot start and their returns are ignored.
    platform::pay::PaymentApp* paymentApp = nullptr;
    // The one scheme the web payment page may hand over to (the payment service's app).
    std::string paymentAppScheme;
    // The user centre's tasks page key (12 characters, mixed into its signed address) and the
    // customer-service chat page of its home page.
    std::string tasksAppKey;
    std::string serviceChatAddress;
};

}  // namespace hv
