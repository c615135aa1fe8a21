// Building the account SDK's host from the app's settings.
#include "app/account_host.h"

#include "app/json.h"

#include <cstdlib>

namespace app {

std::optional<hv::Settings> accountServerSettings(std::string* problem) {
    const char* text = std::getenv(kHolvetSettingsVariable);
    if (!text || !*text) return std::nullopt;
    const std::optional<nlohmann::json> object = JSON::parse(text, nullptr);
    std::string why = "not a JSON object";
    std::optional<hv::Settings> server =
        object && object->is_object() ? hv::settingsFromJson(*object, &why) : std::nullopt;
    if (!server && problem) *problem = std::string(kHolvetSettingsVariable) + ": " + why;
    return server;
}

std::optional<hv::HolvetHost> accountSdkHost(platform::ui::AppServices& services, const AppSettings& settings,
                                             const std::string& bundle, platform::pay::PaymentApp& paymentApp,
                                             const hv::HolvetLog& log, std::string* problem) {
    std::optional<hv::Settings> server = accountServerSettings(problem);
    if (!server) return std::nullopt;
    // The payment service's app takes app payments; without it no order reaches the cashier, so
    // web and balance payments would fail too.
    return hv::HolvetHost{.services = services,
                          .settings = std::move(*server),
                          .bundleFolder = bundle,
                          .session = {},
                          .log = log,
                          .openCashier = {},
                          .paymentApp = &paymentApp,
                          .paymentAppScheme = kPaymentAppScheme,
                          .tasksAppKey = settings.holvetTasksKey,
                          .serviceChatAddress = settings.holvetChatAddress};
}

}  // namespace app
