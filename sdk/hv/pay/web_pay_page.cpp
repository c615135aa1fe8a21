// The web payment page.
#include "sdk/hv/pay/web_pay_page.h"

#include "platform/foundation/app_notifications.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/secret_masking.h"
#include "platform/ui/application.h"

#include <array>

namespace hv {

namespace ui = platform::ui;

// Shows one payment address in a web view and reports back through webViewCallBack, without
// judging whether the payment went through. viewDidLoad subscribes to the application's activation
// and calls loadUrl at once, so url and isGFWXH5 must be set before the view loads. Each
// navigation then passes shouldStartLoad, which keeps web addresses in the page and sends the
// payment scheme to the opener. Both the return to the application and the back button end in
// cancelBtnClick.
HVWebPayVC::HVWebPayVC(WebPayContext context) : HVBaseVC(context.services), context_(std::move(context)) {}

HVWebPayVC::~HVWebPayVC() {
    // center_ is null until viewDidLoad has run, so a page whose view was never loaded has nothing
    // to remove.
    if (center_) center_->removeObserver(activeToken_);
    log("web销毁了");
}

void HVWebPayVC::viewDidLoad() {
    HVBaseVC::viewDidLoad();
    // The observer holds the page weakly, so the subscription does not keep it alive; a
    // notification that finds it gone does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    center_ = &context_.services.application().notifications();
    activeToken_ = center_->addObserver(
        platform::kDidBecomeActiveNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) static_cast<HVWebPayVC&>(*self).cancelBtnClick();
        });
    view()->setBackgroundColor(ui::Color::white());
    view()->addSubview(std::static_pointer_cast<ui::View>(webView().shared_from_this()));
    loadUrl();
}

void HVWebPayVC::viewWillLayoutSubviews() {
    HVBaseVC::viewWillLayoutSubviews();
    // The first frame is the view's whole bounds, so each layout pass has to set the one below the
    // navigation bar.
    webView().setFrame(boundsBelowNavigationBar(*this));
}

ui::WebView& HVWebPayVC::webView() {
    if (!webView_) {
        webView_ = std::make_shared<ui::WebView>(context_.services.fonts(), &context_.services.fetcher());
        webView_->setAccessibilityId("hv.webPay.page");
        webView_->setFrame(view()->bounds());
        webView_->setBackgroundColor(ui::Color::white());
        // shared_from_this needs a shared_ptr owner, so webView() must not be called from the
        // constructor. The page owns the web view and is handed back to it weakly, which avoids an
        // ownership cycle.
        auto self = std::static_pointer_cast<HVWebPayVC>(shared_from_this());
        webView_->setDelegate(std::weak_ptr<ui::WebViewDelegate>(std::static_pointer_cast<ui::WebViewDelegate>(self)));
    }
    return *webView_;
}

ui::ActivityIndicatorView& HVWebPayVC::avi() {
    if (!avi_) {
        avi_ = std::make_shared<ui::ActivityIndicatorView>();
        const ui::Size screen = context_.services.application().windows().screen().bounds.size;
        // Centred across the screen, with its middle 30 points above the screen's: on 400 × 800
        // the origin is (150, 320) and the centre (200, 370).
        avi_->setFrame({{screen.width / 2 - 50, screen.height / 2 - 80}, {100, 100}});
        avi_->setColor(ui::Color::rgb(255, 0, 0));
        avi_->setRunLoop(&context_.services.application().loop());
        avi_->setAccessibilityId("hv.webPay.spinner");
    }
    return *avi_;
}

platform::UrlRequest HVWebPayVC::paymentRequest() const {
    platform::UrlRequest request;
    // Only the flagged page gets its address percent-encoded, a timeout of its own and the Referer
    // header; otherwise the address goes out exactly as it was set.
    if (isGFWXH5) {
        request.url = platform::percentEncode(url, platform::PercentSet::UrlQueryAllowed);
        request.timeoutSeconds = kOfficialTimeoutSeconds;
        request.headers.emplace_back("Referer", context_.refererOrigin);
    } else {
        request.url = url;
    }
    return request;
}

void HVWebPayVC::loadUrl() {
    // viewDidLoad adds the web view before calling this, so the spinner lies on top of it.
    view()->addSubview(std::static_pointer_cast<ui::View>(avi().shared_from_this()));
    avi().startAnimating();
    // The view itself loads only http(s); hand-overs are taken in shouldStartLoad.
    webView().loadRequest(paymentRequest());
}

bool HVWebPayVC::shouldStartLoad(ui::WebView&, const platform::UrlRequest& request, ui::WebNavigationType) {
    log("url = " + platform::maskSecrets(request.url));
    // An address without a scheme is refused. One with a scheme other than http or https never
    // loads here: it goes to the opener with the single allowed scheme, or nowhere if none is
    // configured.
    const auto scheme = platform::UrlOpener::schemeOf(request.url);
    if (!scheme) return false;
    if (*scheme == "http" || *scheme == "https") return true;
    if (!context_.paymentAppScheme.empty()) {
        const std::array<std::string_view, 1> allowed{context_.paymentAppScheme};
        context_.services.application().openURL(request.url, allowed);
    }
    return false;
}

void HVWebPayVC::didStartLoad(ui::WebView&) { log("开始加载"); }

void HVWebPayVC::didFinishLoad(ui::WebView&) { avi().stopAnimating(); }

void HVWebPayVC::didFailLoad(ui::WebView&, const ui::WebError&) { log("加载失败"); }

void HVWebPayVC::cancelBtnClick() {
    // The creator usually pops the page from inside: keep it for the rest of this call.
    auto self = shared_from_this();
    // Calls a copy, so the running function survives if the creator replaces or clears
    // webViewCallBack from inside it.
    if (auto callBack = webViewCallBack) callBack(*this);
}

void HVWebPayVC::popAction() { cancelBtnClick(); }

}  // namespace hv
