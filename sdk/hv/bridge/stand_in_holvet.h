// A stand-in for the account and payment SDK, for tests and the demo: it remembers what it was
// asked and answers when the test or demo script tells it how the player's steps ended.
#pragma once

#include "sdk/hv/bridge/holvet_sdk.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace hv {

class StandInHolvet final : public HolvetSDK {
public:
    // Answers given at once, for a demo that runs without a test to drive it.
    struct Script {
        std::optional<bool> loginSucceeds;  // none: the login window waits for loginSucceeds/loginFails
        std::optional<bool> paySucceeds;    // none: the cashier waits for payEnds
        int roleResult = 1;
    };
    // "login=ok|fail, pay=ok|fail, role=1|0" in any order, spaces allowed; none for another text.
    static std::optional<Script> parseScript(std::string_view text);

    StandInHolvet() = default;
    explicit StandInHolvet(Script script) : script_(script), roleResult_(script.roleResult) {}

    void loadLoginView(LoginSuccess success, LoginFailure failure) override;
    void loadToPay(const PayRequest& order, PayResult success, PayResult failure) override;
    // A blank field answers 2 at once; otherwise the scripted result (1 unless set).
    void setUserInfo(const RoleReport& role, RoleResult result) override;
    void loginOut() override { ++logoutCount_; }
    void didFinishLaunching() override { ++launchCount_; }
    void handleOpenUrl(std::string_view url) override { openedUrls_.emplace_back(url); }
    unsigned supportedInterfaceOrientations() const override { return orientations_; }
    // The mask the real SDK would read from the app's declared list.
    void setSupportedInterfaceOrientations(unsigned mask) { orientations_ = mask; }

    // Script: the login window's outcome, given to the handlers of the last login call. False when
    // no login window was opened.
    bool loginSucceeds(MaybeText loginTime, MaybeText userName, MaybeText sign, MaybeText realName = "1");
    bool loginFails(int code, std::string message);
    // The player logs out in the user centre: the login failure handler gets -9 "注销".
    bool logoutFromUserCentre() { return loginFails(-9, "注销"); }
    // Script: the outcome of the latest payment asked for. False when it had its outcome.
    bool payEnds(bool paid) { return payEnds(payRequests_.size() - 1, paid); }
    // Script: the outcome of the payment asked for as `order` (0 the first), which may come after
    // later ones opened their cashiers. False when it was never asked or had its outcome.
    bool payEnds(std::size_t order, bool paid);
    // Script: what the server answers to the next complete role reports (1 or 0).
    void setRoleResult(int code) { roleResult_ = code; }

    const std::vector<PayRequest>& payRequests() const { return payRequests_; }
    const std::vector<RoleReport>& roleReports() const { return roleReports_; }
    const std::vector<int>& roleResults() const { return roleResults_; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    int loginViewCount() const { return loginViewCount_; }
    int logoutCount() const { return logoutCount_; }
    int launchCount() const { return launchCount_; }

private:
    unsigned orientations_ = kAllButUpsideDown;
    Script script_;
    LoginSuccess loginSuccess_;
    LoginFailure loginFailure_;
    // Each order's success and failure handlers, as payRequests_.
    std::vector<std::pair<PayResult, PayResult>> payAnswers_;
    int roleResult_ = 1;
    std::vector<PayRequest> payRequests_;
    std::vector<RoleReport> roleReports_;
    std::vector<int> roleResults_;
    std::vector<std::string> openedUrls_;
    int loginViewCount_ = 0;
    int logoutCount_ = 0;
    int launchCount_ = 0;
};

}  // namespace hv
