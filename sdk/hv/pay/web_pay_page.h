// HVWebPayVC: the web payment page. Loads the payment address the account server returned and
// tells its creator each time the application becomes active again and when the player taps
// back; the creator decides the outcome. The page hands over to the payment app only by a link or
// redirect under the configured payment scheme, through the opener's allow-list (pages run no
// script, so a script switch does nothing). Main thread only.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/ui/page_bases.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/web_view.h"

#include <functional>
#include <memory>
#include <string>

namespace hv {

struct WebPayContext {
    platform::ui::AppServices& services;
    // The Referer origin of the official WeChat page (the endpoint table's).
    std::string refererOrigin;
    // The one scheme a payment page may hand over to; empty: none.
    std::string paymentAppScheme;
    LogHook log;
};

class HVWebPayVC : public HVBaseVC, public platform::ui::WebViewDelegate {
public:
    static constexpr double kOfficialTimeoutSeconds = 60;

    explicit HVWebPayVC(WebPayContext context);
    ~HVWebPayVC() override;
    std::string_view kind() const override { return "HVWebPayVC"; }

    std::string url;
    bool isGFWXH5 = false;
    std::function<void(HVWebPayVC&)> webViewCallBack;

    void viewDidLoad() override;
    // The page starts below the navigation bar, not under it.
    void viewWillLayoutSubviews() override;
    platform::ui::WebView& webView();
    platform::ui::ActivityIndicatorView& avi();
    void loadUrl();
    // The request loadUrl makes for `url`.
    platform::UrlRequest paymentRequest() const;
    void cancelBtnClick();
    void popAction() override;
    bool shouldAutorotate() const override { return false; }

    bool shouldStartLoad(platform::ui::WebView& view, const platform::UrlRequest& request,
                         platform::ui::WebNavigationType type) override;
    void didStartLoad(platform::ui::WebView& view) override;
    void didFinishLoad(platform::ui::WebView& view) override;
    void didFailLoad(platform::ui::WebView& view, const platform::ui::WebError& error) override;

private:
    void log(const std::string& line) const {
        if (context_.log) context_.log(line);
    }

    WebPayContext context_;
    std::shared_ptr<platform::ui::WebView> webView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> avi_;
    // The centre outlives the application and so the page, even when the services go first.
    platform::NotificationCenter* center_ = nullptr;
    platform::NotificationCenter::Token activeToken_ = 0;
};

}  // namespace hv
