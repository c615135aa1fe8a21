// The text-only web view: loads pages over the URL fetcher (http, https and about:blank only),
// shows their title and text in a scrolling column with tappable links, keeps a back/forward
// history, and hands script messages to handlers registered by name. Pages run no script.
// Main thread only.
#pragma once

#include "platform/foundation/url_fetcher.h"
#include "platform/text/text.h"
#include "platform/ui/view.h"
#include "platform/ui/web_page_text.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class WebView;

// Largest page body (or HTML string) shown; a longer one fails with TooLarge.
inline constexpr size_t kMaxWebPageBytes = 2 * 1024 * 1024;
// Redirects followed for one load.
inline constexpr int kMaxWebRedirects = 10;
// History entries kept; the oldest go first.
inline constexpr size_t kMaxWebHistory = 64;

enum class WebNavigationType { LinkClicked, BackForward, Other };

enum class WebErrorCode {
    // A scheme other than http, https or about:blank (file: included); nothing was read.
    UnsupportedUrl,
    // The delegate refused a redirect, which ends the load.
    Interrupted,
    TooLarge,
    TooManyRedirects,
    TimedOut,
    // The transfer failed: no connection, an untrusted certificate, a broken reply.
    Network,
    // No fetcher was given to the view.
    NoLoader,
    // Script does not run in this view.
    NotSupported,
};

struct WebError {
    WebErrorCode code;
    std::string message;
};

// What the page's owner hears. Refusing a start means nothing is loaded and nothing else is said.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked for every load, link tap, back/forward step and redirect.
    virtual bool shouldStartLoad(WebView& view, const UrlRequest& request, WebNavigationType type) {
        (void)view, (void)request, (void)type;
        return true;
    }
    virtual void didStartLoad(WebView& view) { (void)view; }
    virtual void didFinishLoad(WebView& view) { (void)view; }
    virtual void didFailLoad(WebView& view, const WebError& error) { (void)view, (void)error; }
};

struct ScriptMessage {
    std::string name;
    nlohmann::json body;
};

class WebView : public View {
public:
    using ScriptMessageHandler = std::function<void(WebView&, const ScriptMessage&)>;
    using ScriptCompletion = std::function<void(const nlohmann::json& result, const std::optional<WebError>& error)>;

    // The fetcher (which loads http and https pages) outlives the view; without one those loads
    // fail with NoLoader.
    WebView(FontLibrary& fonts, UrlFetcher* fetcher);
    ~WebView() override;
    std::string_view kind() const override { return "WebView"; }

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Loading. A new load stops the one in progress, which then reports nothing more.
    void loadRequest(UrlRequest request);
    // Shows the markup as a page whose links are read against `baseUrl` (may be empty).
    void loadHTMLString(std::string html, std::string baseUrl);
    void stopLoading();
    bool isLoading() const { return task_ != 0; }

    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < history_.size(); }
    void goBack();
    void goForward();

    // The shown page: its address (after redirects), title and text.
    const std::string& url() const { return url_; }
    const std::string& title() const { return page_.title; }
    const WebPageText& page() const { return page_; }

    // As a link tap: the delegate is asked (LinkClicked), then the address loads.
    void followLink(const std::string& address);

    // Script messages: one handler per name. Adding a name that has one answers false.
    bool addScriptMessageHandler(std::string name, ScriptMessageHandler handler);
    void removeScriptMessageHandler(std::string_view name);
    // What a page's script would send: the handler of that name gets it at once. False when no
    // handler has the name.
    bool postScriptMessage(std::string_view name, nlohmann::json body);
    // Pages run no script here: the completion gets a NotSupported error at once.
    void evaluateJavaScript(std::string_view script, const ScriptCompletion& completion);

    // Scrolling of the text column; the offset is kept within the content.
    double contentOffset() const { return offset_; }
    void setContentOffset(double y);
    double contentHeight() const { return contentHeight_; }
    // Lays the text out again in the current width (after a frame change).
    void layoutContent();

    void touch(TouchPhase phase, Point p) override;
    void describe(nlohmann::json& out) const override;

private:
    // The fetcher can go before the view (a host tears its services down first).
    bool fetcherAlive() const { return fetcher_ && !fetcherLifetime_.expired(); }
    struct HistoryEntry {
        std::string url;
        // Pages given as markup come back from here.
        std::optional<std::string> html;
    };
    // Where a finished load lands in the history.
    struct Landing {
        bool push = true;
        size_t index = 0;
    };

    bool askShouldStart(const UrlRequest& request, WebNavigationType type);
    void navigate(UrlRequest request, WebNavigationType type, Landing landing);
    void fetch(UrlRequest request, Landing landing, int redirects);
    void onFetched(UrlFetchResult result, UrlRequest request, Landing landing, int redirects);
    void showMarkup(std::string_view html, const std::string& url, std::optional<std::string> keptHtml, Landing landing);
    void fail(WebErrorCode code, std::string message);
    void land(const std::string& url, std::optional<std::string> html, Landing landing);

    FontLibrary& fonts_;
    UrlFetcher* fetcher_;
    std::weak_ptr<const void> fetcherLifetime_;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<View> content_;
    std::vector<HistoryEntry> history_;
    size_t index_ = 0;  // of the shown entry; meaningless while the history is empty
    std::string url_;
    WebPageText page_;
    UrlSession::TaskId task_ = 0;
    uint64_t generation_ = 0;
    std::map<std::string, ScriptMessageHandler, std::less<>> handlers_;
    double offset_ = 0;
    double contentHeight_ = 0;
    Point touchStart_;
    double offsetAtStart_ = 0;
    bool dragging_ = false;
};

}  // namespace platform::ui
