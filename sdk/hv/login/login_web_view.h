// HVLoginWebView: a server page inside an SDK view (the anti-addiction details over the real-name
// form) with a title and a close button; the browser button shows only when asked. Main thread only.
#pragma once

#include "sdk/hv/core/log_hook.h"

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/web_view.h"

#include <memory>
#include <string>

namespace hv {

class HVLoginWebView : public platform::ui::View, public platform::ui::WebViewDelegate {
public:
    static constexpr std::string_view kId = "hv.loginWeb";

    static std::shared_ptr<HVLoginWebView> create(platform::ui::AppServices& services, const platform::ui::Rect& frame,
                                                  LogHook log = {});
    HVLoginWebView(platform::ui::AppServices& services, const platform::ui::Rect& frame, LogHook log);
    std::string_view kind() const override { return "HVLoginWebView"; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& url() const { return url_; }
    // Loads the address at once.
    void setUrl(std::string url);
    bool isShowMore() const { return !moreBtn_->hidden(); }
    void setIsShowMore(bool show) { moreBtn_->setHidden(!show); }

    platform::ui::WebView& webView() { return *webView_; }
    platform::ui::Label& titleL() { return *titleL_; }
    platform::ui::Button& moreBtn() { return *moreBtn_; }

    void goBack() { removeFromSuperview(); }
    // Opens the address in the browser when it is a well-formed web address.
    void doMoreBtnClick();

    bool shouldStartLoad(platform::ui::WebView& view, const platform::UrlRequest& request,
                         platform::ui::WebNavigationType type) override;
    void didStartLoad(platform::ui::WebView& view) override;
    void didFailLoad(platform::ui::WebView& view, const platform::ui::WebError& error) override;

private:
    platform::ui::AppServices& services_;
    LogHook log_;
    std::string name_;
    std::string url_;
    std::shared_ptr<platform::ui::WebView> webView_;
    std::shared_ptr<platform::ui::Label> titleL_;
    std::shared_ptr<platform::ui::Button> moreBtn_;
};

}  // namespace hv
