// The game's notice panel over a cover: a title bar, a body (plain text, text with one link, or a
// text-only web page whose script messages may ask to open an address) and a "知道了" button, the
// only way out. Only http and https addresses are opened; others are logged.
#pragma once

#include "platform/foundation/url_fetcher.h"
#include "platform/text/text.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gx {

// The smallest font the body shrinks to; a body still too tall at it scrolls.
inline constexpr double kNoticeMinFontSize = 10;

class JHGXNoticeView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "JHGXNoticeView";
    using OpenUrl = std::function<void(const std::string& url)>;
    using Log = std::function<void(std::string_view line)>;

    // Builds every part for the screen's shorter side. `fonts` and `fetcher` outlive the panel;
    // `openUrl` gets the addresses the body asks for.
    JHGXNoticeView(platform::FontLibrary& fonts, platform::UrlFetcher* fetcher, const platform::ui::Screen& screen,
                   OpenUrl openUrl, Log log = {});
    std::string_view kind() const override { return kKind; }

    std::string notice_url, notice_type, notice_content, notice_title;

    // Adds the cover and the panel to the host window and applies the content by its type.
    void show(platform::ui::View& host);
    // The confirm button: the cover, then the panel, leave their window.
    void sureBtnClick();
    // Centres a short body vertically; shrinks the font of a tall one down to the floor.
    void contentSizeToFit();

    const platform::ui::TextView& textView() const { return *textView_; }
    platform::ui::TextView& textView() { return *textView_; }
    platform::ui::WebView& webView() { return *webView_; }
    const std::string& contentStr() const { return contentStr_; }
    const std::string& contentUrl() const { return contentUrl_; }

private:
    void applyContent();
    void showText(const std::string& text);
    void open(const std::string& url) const;
    void onScriptMessage(const nlohmann::json& body) const;

    platform::FontLibrary& fonts_;
    double side_;
    OpenUrl openUrl_;
    Log log_;
    std::shared_ptr<platform::ui::Label> titleView_;
    std::shared_ptr<platform::ui::TextView> textView_;
    std::shared_ptr<platform::ui::WebView> webView_;
    std::weak_ptr<platform::ui::View> coverView_;
    std::string contentStr_, contentUrl_;
};

}  // namespace gx
