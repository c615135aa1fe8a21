// HVSuWebVC: a server page inside a navigation stack (user-centre tabs, agreements, activities,
// comments). Back walks the page's history, then pops, then closes the user centre and shows the
// floating button again; "holvet://rw" links open the box app instead of loading. Main thread only.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/float/helper_button.h"

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"

#include <memory>
#include <string>

namespace hv {

// What a web page needs of the SDK.
struct WebPageContext {
    platform::ui::AppServices& services;
    ShareVale& vale;
    // The box app's scheme: server addresses open only under it or http(s).
    std::string boxAppScheme;
    // Shown again when the page closes the user centre, unless the player hid it.
    std::weak_ptr<CXRHelperBtn> button;
    LogHook log;
};

class HVSuWebVC : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
public:
    static constexpr const char* kRwLink = "holvet://rw";

    explicit HVSuWebVC(WebPageContext context) : context_(std::move(context)) {}
    std::string_view kind() const override { return "HVSuWebVC"; }

    std::string name;
    std::string url;
    bool isShowSuperVc = false;
    bool isShowMore = false;

    void loadView() override;
    void viewDidLoad() override;
    // The page starts below the navigation bar, not under it.
    void viewWillLayoutSubviews() override;

    platform::ui::WebView* webView() const { return webView_.get(); }
    platform::ui::Button& backBtn();
    platform::ui::Button& moreBtn();
    void goBack();
    void goToSafari();

    bool shouldStartLoad(platform::ui::WebView& view, const platform::UrlRequest& request,
                         platform::ui::WebNavigationType type) override;
    void didStartLoad(platform::ui::WebView& view) override;
    void didFailLoad(platform::ui::WebView& view, const platform::ui::WebError& error) override;

private:
    void log(const std::string& line) const {
        if (context_.log) context_.log(line);
    }

    WebPageContext context_;
    std::shared_ptr<platform::ui::WebView> webView_;
    // The address last asked for, named when its load fails.
    std::string requested_;
    std::shared_ptr<platform::ui::Button> backBtn_;
    std::shared_ptr<platform::ui::Button> moreBtn_;
};

}  // namespace hv
