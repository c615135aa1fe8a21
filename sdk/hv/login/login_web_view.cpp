// The in-window web page.
#include "sdk/hv/login/login_web_view.h"

#include "sdk/hv/core/string_helpers.h"
#include "sdk/hv/ui/hex_color.h"

#include "platform/foundation/secret_masking.h"
#include "platform/ui/application.h"

namespace hv {

namespace ui = platform::ui;

// The delegate is held weakly and needs a shared pointer to the finished view, which does not
// exist inside the constructor. A view built without create() gets no delegate, so none of the
// loading callbacks below reach it.
std::shared_ptr<HVLoginWebView> HVLoginWebView::create(ui::AppServices& services, const ui::Rect& frame, LogHook log) {
    auto view = std::make_shared<HVLoginWebView>(services, frame, std::move(log));
    view->webView_->setDelegate(std::weak_ptr<ui::WebViewDelegate>(std::static_pointer_cast<ui::WebViewDelegate>(view)));
    return view;
}

HVLoginWebView::HVLoginWebView(ui::AppServices& services, const ui::Rect& frame, LogHook log)
    : View(frame), services_(services), log_(std::move(log)) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor(ui::Color::white());
    const double w = frame.size.width, h = frame.size.height;
    // The title leaves 44 points on each side for the two square buttons: a width of 300 gives it
    // 212. The max keeps a frame narrower than 88 from giving a negative width.
    titleL_ = ui::makeView<ui::Label>(ui::Rect{{44, 0}, {std::max(0.0, w - 88), 44}});
    titleL_->setAccessibilityId("hv.loginWeb.title");
    titleL_->setAlignment(ui::TextAlignment::Center);
    titleL_->setFont(services.systemFontName(), 17);
    addSubview(titleL_);
    auto close = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {44, 44}});
    close->setAccessibilityId("hv.loginWeb.close");
    close->setTitle("返回");
    close->setTitleColor(colorWithHexString("#333333"));
    // goBack() takes the view off its parent, which may hold the last reference; self keeps the
    // view alive until the handler returns.
    close->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
        auto self = shared_from_this();
        goBack();
    });
    addSubview(close);
    moreBtn_ = ui::makeView<ui::Button>(ui::Rect{{w - 44, 0}, {44, 44}});
    moreBtn_->setAccessibilityId("hv.loginWeb.more");
    moreBtn_->setTitle("···");
    moreBtn_->setTitleColor(colorWithHexString("#333333"));
    moreBtn_->setHidden(true);
    moreBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doMoreBtnClick(); });
    addSubview(moreBtn_);
    webView_ = std::make_shared<ui::WebView>(services.fonts(), &services.fetcher());
    webView_->setAccessibilityId("hv.loginWeb.page");
    webView_->setFrame({{0, 44}, {w, std::max(0.0, h - 44)}});
    addSubview(webView_);
}

void HVLoginWebView::setName(std::string name) {
    name_ = std::move(name);
    titleL_->setText(name_);
}

// Keeps the address for doMoreBtnClick(), which opens this one and not a page reached later by
// links. Setting the same address again loads it again.
void HVLoginWebView::setUrl(std::string url) {
    url_ = std::move(url);
    platform::UrlRequest request;
    request.url = url_;
    webView_->loadRequest(std::move(request));
}

void HVLoginWebView::doMoreBtnClick() {
    if (isURL(url_)) services_.application().openURL(url_);
}

// Lets every navigation through and only records it. The address passes maskSecrets() before it
// reaches the log, and the hook may be empty, as it is by default.
bool HVLoginWebView::shouldStartLoad(ui::WebView&, const platform::UrlRequest& request, ui::WebNavigationType) {
    if (log_) log_("url str = " + platform::maskSecrets(request.url));
    return true;
}

void HVLoginWebView::didStartLoad(ui::WebView&) {
    if (log_) log_("开始加载");
}

void HVLoginWebView::didFailLoad(ui::WebView&, const ui::WebError&) {
    if (log_) log_("加载失败");
}

}  // namespace hv
