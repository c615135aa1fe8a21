// What the user centre's pages need of the SDK: the services and shared state, the request
// tools, the floating button that shows again when the centre closes and the logout steps. Every member outlives the pages made with it; main thread.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"
#include "sdk/hv/float/helper_button.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/ui/app_services.h"
#include "platform/ui/view_controller.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace hv {

struct UserCentreContext {
    platform::ui::AppServices& services;
    ShareVale& vale;
    Transport& transport;
    AccountRequests& requests;
    // The box app's scheme, for the web pages.
    std::string boxAppScheme;
    std::weak_ptr<CXRHelperBtn> button;
    // The tasks page's 12-character application key, mixed into its signed address.
    std::string tasksAppKey;
    // The outside customer-service chat page of the home page's shortcut.
    std::string serviceChatAddress;
    // The SDK's logout (the button hidden, heartbeat stopped, the logout request, login style 2,
    // secrets cleared); the centre runs it before it reports the logout to its presenter.
    std::function<void()> loginOut;
    LogHook log;

    WebPageContext webContext() const { return {services, vale, boxAppScheme, button, log}; }
    AccountListContext listContext() const { return {services, vale, transport, log, boxAppScheme, button}; }
    void logLine(const std::string& line) const {
        if (log) log(line);
    }
};

// The SDK's logout from the pieces the SDK holds: the floating button hidden and its heartbeat
// cancelled, the "login/logout" request, `loginStyle` 2 and the stored password, token and
// session id removed, so the next login window waits for the player.
void logOutAccount(ShareVale& vale, AccountRequests& requests, const std::weak_ptr<CXRHelperBtn>& button);

}  // namespace hv
