// What the app hands the account SDK's real backend: the account server's settings
// (LARCH_HOLVET_SETTINGS, a JSON object), the bundle, the payment service's app and the app's own
// settings for the user centre.
#pragma once

#include "app/app_settings.h"

#include "sdk/hv/bridge/holvet_sdk.h"
#include "sdk/hv/entry/holvet_host.h"

#include "platform/pay/payment_app.h"
#include "platform/ui/app_services.h"

#include <optional>
#include <string>

namespace app {

inline constexpr const char* kHolvetSettingsVariable = "LARCH_HOLVET_SETTINGS";
// The scheme of the payment service's app, the one the web payment page may hand over to.
inline constexpr const char* kPaymentAppScheme = "payapp";

// The account server's settings read from LARCH_HOLVET_SETTINGS; none when it is unset, or when
// they cannot serve (the reason in `problem`).
std::optional<hv::Settings> accountServerSettings(std::string* problem);

// None without the account server's settings, or when they cannot serve (the reason in `problem`).
std::optional<hv::HolvetHost> accountSdkHost(platform::ui::AppServices& services, const AppSettings& settings,
                                             const std::string& bundle, platform::pay::PaymentApp& paymentApp,
                                             const hv::HolvetLog& log, std::string* problem);

}  // namespace app
