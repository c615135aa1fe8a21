// The SDK's web page.
#include "sdk/hv/web/sdk_web_page.h"

#include "sdk/hv/ui/page_bases.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/foundation/secret_masking.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

#include <array>

namespace hv {

namespace ui = platform::ui;

// Hosts one server page in a web view and answers, for each address the view asks about, whether
// it loads there. loadView makes the view; viewDidLoad becomes its delegate, fills the navigation
// item and sends the one request, so name, url and isShowMore must be set before the view is first
// loaded. The delegate calls share requested_, which lets a failure log name its address.
void HVSuWebVC::loadView() {
    ViewController::loadView();
    view()->setBackgroundColor(ui::Color::white());
    webView_ = std::make_shared<ui::WebView>(context_.services.fonts(), &context_.services.fetcher());
    webView_->setAccessibilityId("hv.web.page");
    webView_->setFrame(view()->bounds());
    view()->addSubview(webView_);
}

void HVSuWebVC::viewDidLoad() {
    ViewController::viewDidLoad();
    webView_->setFrame(view()->bounds());
    auto self = std::static_pointer_cast<HVSuWebVC>(shared_from_this());
    // The page owns the web view, so the view gets only a weak reference back; a shared one would
    // keep both alive for good.
    webView_->setDelegate(std::weak_ptr<ui::WebViewDelegate>(std::static_pointer_cast<ui::WebViewDelegate>(self)));
    updateNavigationItem([&](ui::NavigationItem& item) {
        item.leftView = std::static_pointer_cast<ui::View>(backBtn().shared_from_this());
        item.title = name;
        if (isShowMore) item.rightView = std::static_pointer_cast<ui::View>(moreBtn().shared_from_this());
    });
    platform::UrlRequest request;
    request.url = url;
    // The view itself refuses schemes other than http(s).
    webView_->loadRequest(std::move(request));
}

void HVSuWebVC::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    webView_->setFrame(boundsBelowNavigationBar(*this));
}

ui::Button& HVSuWebVC::backBtn() {
    if (!backBtn_) {
        backBtn_ = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {25, 25}});
        backBtn_->setAccessibilityId("hv.web.back");
        backBtn_->setImage(context_.services.images(), sdkImageName(context_.services, "HV_nav_back.png"));
        backBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { goBack(); });
    }
    return *backBtn_;
}

ui::Button& HVSuWebVC::moreBtn() {
    if (!moreBtn_) {
        moreBtn_ = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {25, 25}});
        moreBtn_->setAccessibilityId("hv.web.more");
        moreBtn_->setImage(context_.services.images(), sdkImageName(context_.services, "hv_tab_webMore.png"));
        moreBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { goToSafari(); });
    }
    return *moreBtn_;
}

void HVSuWebVC::goBack() {
    if (webView_ && webView_->canGoBack()) {
        webView_->goBack();
        return;
    }
    ui::NavigationController* nav = navigationController();
    if (!nav) return;
    if (isShowSuperVc) {
        nav->popViewController(true);
        return;
    }
    // The completion takes the weak button and the vale's address, not this, because the page may
    // be gone once the dismissal ends. isHideSuspend is read then, not at the tap, and the vale
    // must outlive the dismissal.
    std::weak_ptr<CXRHelperBtn> button = context_.button;
    ShareVale* vale = &context_.vale;
    nav->dismiss(true, [button, vale] {
        if (auto shown = button.lock(); shown && !vale->isHideSuspend) shown->show();
    });
}

// Opens url as the page was given it, not the address browsed to since.
void HVSuWebVC::goToSafari() {
    // The browser gets web addresses only.
    context_.services.application().openURL(url);
}

bool HVSuWebVC::shouldStartLoad(ui::WebView&, const platform::UrlRequest& request, ui::WebNavigationType) {
    requested_ = platform::maskSecrets(request.url);
    log("url str = " + requested_);
    // A match anywhere in the address stops the load, even when no box address is known; then
    // nothing opens.
    if (request.url.find(kRwLink) == std::string::npos) return true;
    if (context_.vale.iosWapBoxUrl && !context_.vale.iosWapBoxUrl->empty()) {
        const std::array<std::string_view, 3> allowed = {"http", "https", context_.boxAppScheme};
        // The box scheme stands last, so a span of 2 leaves an empty one out and allows http and
        // https alone.
        const size_t schemes = context_.boxAppScheme.empty() ? 2 : 3;
        context_.services.application().openURL(*context_.vale.iosWapBoxUrl, std::span(allowed.data(), schemes));
    }
    return false;
}

void HVSuWebVC::didStartLoad(ui::WebView&) { log("开始加载"); }

void HVSuWebVC::didFailLoad(ui::WebView&, const ui::WebError&) { log("加载失败 " + requested_); }

}  // namespace hv
