// The web view's loads (scheme check, delegate, redirects by hand, size cap), its history and its
// column of text blocks.
#include "platform/ui/web_view.h"

#include "platform/foundation/url_opener.h"
#include "platform/foundation/url_resolve.h"
#include "platform/ui/web_text_view.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// Loads a page, turns its markup into blocks and stacks them in a column that scrolls by moving
// one content view. Requests and history steps go through navigate, which asks the delegate and
// then either shows stored or blank markup or starts a fetch; redirects come back through
// onFetched into another fetch. A load that succeeds ends in showMarkup, which records history,
// lays out and reports the finish, and one that breaks ends in fail. The generation counter ties a
// fetch's reply to the load that asked for it, so stale replies are dropped.
constexpr double kWebPadding = 12;
constexpr double kWebBlockSpacing = 8;
// A touch that moves further than this scrolls instead of tapping.
constexpr double kWebTapSlop = 8;
constexpr std::string_view kBlankPage = "about:blank";

// Other statuses, errors such as 404 included, are not treated specially: their body is shown as
// the page.
bool webIsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// The lifetime token is taken while the fetcher is known to exist. With a null fetcher it stays
// empty, which counts as expired.
WebView::WebView(FontLibrary& fonts, UrlFetcher* fetcher)
    : fonts_(fonts), fetcher_(fetcher), fetcherLifetime_(fetcher ? fetcher->lifetime() : std::weak_ptr<const void>()) {
    setClipsToBounds(true);
    setBackgroundColor(Color::white());
    content_ = std::make_shared<View>();
    content_->setUserInteractionEnabled(false);
    addSubview(content_);
}

// The fetcher may already be gone, so its raw pointer is used only after the lifetime check.
WebView::~WebView() {
    if (task_ && fetcherAlive()) fetcher_->cancel(task_);
}

// With no delegate, or one that has been destroyed, every load is allowed.
bool WebView::askShouldStart(const UrlRequest& request, WebNavigationType type) {
    const auto delegate = delegate_.lock();
    return !delegate || delegate->shouldStartLoad(*this, request, type);
}

void WebView::loadRequest(UrlRequest request) { navigate(std::move(request), WebNavigationType::Other, {}); }

void WebView::followLink(const std::string& address) {
    UrlRequest request;
    request.url = address;
    navigate(std::move(request), WebNavigationType::LinkClicked, {});
}

void WebView::loadHTMLString(std::string html, std::string baseUrl) {
    // Holds the view through the delegate calls below, since a delegate may drop the last other
    // reference.
    const auto keep = weak_from_this().lock();
    UrlRequest request;
    request.url = baseUrl.empty() ? std::string(kBlankPage) : baseUrl;
    if (!askShouldStart(request, WebNavigationType::Other)) return;
    // Stopping comes after the delegate agrees, so a refused load leaves the one in progress
    // running.
    stopLoading();
    if (const auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
    if (html.size() > kMaxWebPageBytes) {
        fail(WebErrorCode::TooLarge, "page too large");
        return;
    }
    // The string itself is moved into the history argument, so the parser needs a separate copy to
    // read from.
    const std::string markup = html;
    showMarkup(markup, baseUrl, std::move(html), {});
}

void WebView::stopLoading() {
    // Raising the generation makes a completion that still arrives after the cancel fail its check
    // in fetch.
    ++generation_;
    if (task_ && fetcherAlive()) fetcher_->cancel(task_);
    task_ = 0;
}

void WebView::goBack() {
    if (canGoBack()) {
        UrlRequest request;
        request.url = history_[index_ - 1].url;
        // index_ is not touched here; land moves it once the page is shown, so a refused or failed
        // step leaves the history where it was. From index 2 the landing is index 1.
        navigate(std::move(request), WebNavigationType::BackForward, {false, index_ - 1});
    }
}

void WebView::goForward() {
    if (canGoForward()) {
        UrlRequest request;
        request.url = history_[index_ + 1].url;
        navigate(std::move(request), WebNavigationType::BackForward, {false, index_ + 1});
    }
}

void WebView::navigate(UrlRequest request, WebNavigationType type, Landing landing) {
    const auto keep = weak_from_this().lock();
    const HistoryEntry* stored = landing.push ? nullptr : &history_[landing.index];
    if (stored && stored->html) request.url = stored->url.empty() ? std::string(kBlankPage) : stored->url;
    if (!askShouldStart(request, type)) return;
    stopLoading();
    if (!landing.push && landing.index >= history_.size()) return;  // the delegate reloaded meanwhile
    // The entry is looked up again because the delegate may have loaded something, and a change to
    // the vector can leave the earlier pointer dangling.
    stored = landing.push ? nullptr : &history_[landing.index];
    if (stored && stored->html) {
        if (const auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
        const std::string markup = *stored->html;
        const std::string base = stored->url;
        showMarkup(markup, base, markup, landing);
        return;
    }
    // This has to come before the scheme check, which would reject about:blank. It needs no
    // fetcher.
    if (request.url == kBlankPage) {
        if (const auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
        showMarkup("", request.url, std::nullopt, landing);
        return;
    }
    const auto scheme = UrlOpener::schemeOf(request.url);
    // A load rejected here, or for want of a fetcher below, reports a failure without a
    // didStartLoad before it.
    if (!scheme || (*scheme != "http" && *scheme != "https")) {
        fail(WebErrorCode::UnsupportedUrl, "unsupported URL");
        return;
    }
    if (!fetcherAlive()) {
        fail(WebErrorCode::NoLoader, "no loader");
        return;
    }
    // Announced once per load: redirects go straight to fetch and do not pass here again.
    if (const auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
    fetch(std::move(request), landing, 0);
}

void WebView::fetch(UrlRequest request, Landing landing, int redirects) {
    UrlFetcher::Options options;
    options.maxBodyBytes = kMaxWebPageBytes;
    options.queue = UrlFetcher::Queue::Main;
    // Each hop gets its own generation, and the callback holds only a weak reference, so a pending
    // transfer does not keep the view alive.
    const uint64_t generation = ++generation_;
    const std::weak_ptr<View> weak = weak_from_this();
    // The lambda captures the request for resolving redirects later, so a copy is what gets moved
    // into the fetcher.
    UrlRequest sent = request;
    task_ = fetcher_->fetch(std::move(sent), options, [weak, generation, request, landing, redirects](UrlFetchResult result) {
        const auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || self->generation_ != generation) return;
        // Cleared before the result is handled, so isLoading is false in the delegate's finish
        // call and the finished transfer is not cancelled.
        self->task_ = 0;
        self->onFetched(std::move(result), request, landing, redirects);
    });
    if (task_ == 0) fail(WebErrorCode::Network, "the transfer could not start");
}

void WebView::onFetched(UrlFetchResult result, UrlRequest request, Landing landing, int redirects) {
    if (result.error != UrlTaskError::None) {
        // The size flag is tested first, so an oversized body is reported as TooLarge whatever
        // error came with it.
        const WebErrorCode code = result.tooLarge                               ? WebErrorCode::TooLarge
                                  : result.error == UrlTaskError::TimedOut ? WebErrorCode::TimedOut
                                                                           : WebErrorCode::Network;
        fail(code, result.message);
        return;
    }
    // A redirect status without a Location header leaves this null, and the reply's body is shown
    // as an ordinary page.
    const std::string* location = webIsRedirect(result.status) ? result.header("Location") : nullptr;
    if (!location) {
        const std::string_view body(reinterpret_cast<const char*>(result.body.data()), result.body.size());
        showMarkup(body, request.url, std::nullopt, landing);
        return;
    }
    // The count starts at 0, so ten redirects are followed and an eleventh fails.
    if (redirects >= kMaxWebRedirects) {
        fail(WebErrorCode::TooManyRedirects, "too many redirects");
        return;
    }
    // Location may be relative, so it is resolved against the address of this hop, not the first
    // one.
    const auto target = resolveUrl(request.url, *location);
    if (!target) {
        fail(WebErrorCode::Network, "bad redirect address");
        return;
    }
    UrlRequest next = request;
    next.url = *target;
    // A POST answered with 302 becomes a GET without a body, while 307 and 308 repeat the method
    // and body unchanged.
    if (result.status == 303 || ((result.status == 301 || result.status == 302) && next.method == "POST")) {
        next.method = "GET";
        next.body.clear();
        next.form.clear();
    }
    const auto keep = weak_from_this().lock();
    if (!askShouldStart(next, WebNavigationType::Other)) {
        fail(WebErrorCode::Interrupted, "load interrupted");
        return;
    }
    // Checked for each hop, since a server can redirect to any scheme. Here about:blank is refused
    // as well.
    const auto scheme = UrlOpener::schemeOf(next.url);
    if (!scheme || (*scheme != "http" && *scheme != "https")) {
        fail(WebErrorCode::UnsupportedUrl, "unsupported URL");
        return;
    }
    fetch(std::move(next), landing, redirects + 1);
}

void WebView::fail(WebErrorCode code, std::string message) {
    // Stopping first means the delegate sees isLoading as false. The page, address and history
    // stay as they were, so the previous page remains on show.
    stopLoading();
    if (const auto delegate = delegate_.lock()) delegate->didFailLoad(*this, {code, std::move(message)});
}

// The delegate is told last, when page, address, history and layout all belong to the new page.
// History entries hold no scroll offset, so going back also starts at the top.
void WebView::showMarkup(std::string_view html, const std::string& url, std::optional<std::string> keptHtml,
                         Landing landing) {
    page_ = webPageText(html, url);
    url_ = url;
    land(url, std::move(keptHtml), landing);
    layoutContent();
    setContentOffset(0);
    if (const auto delegate = delegate_.lock()) delegate->didFinishLoad(*this);
}

// A back or forward step only moves the index. A new page first drops the entries ahead of the
// shown one: with A, B, C and B shown, loading D leaves A, B, D at index 2.
void WebView::land(const std::string& url, std::optional<std::string> html, Landing landing) {
    if (!landing.push && landing.index < history_.size()) {
        index_ = landing.index;
        return;
    }
    if (!history_.empty()) history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(index_) + 1, history_.end());
    history_.push_back({url, std::move(html)});
    // A push adds one entry, so removing one is enough to stay within the cap.
    if (history_.size() > kMaxWebHistory) history_.erase(history_.begin());
    index_ = history_.size() - 1;
}

void WebView::layoutContent() {
    // Walks a copy of the list, because removing a child changes the original.
    for (const auto& child : std::vector(content_->subviews())) child->removeFromSuperview();
    // The document's title is not drawn: as in a browser, it is the host's to show, in its bar.
    const double width = std::max(1.0, bounds().size.width - 2 * kWebPadding);
    double y = kWebPadding;
    for (const WebTextBlock& block : page_.blocks) {
        auto view = std::make_shared<WebTextView>(fonts_, block);
        const double height = view->heightFor(width);
        view->setFrame({kWebPadding, y, width, height});
        content_->addSubview(view);
        y += height + kWebBlockSpacing;
    }
    // The loop leaves a trailing gap, which is taken off again. Blocks of 20 and 30 end with y at
    // 78, giving 78 + 12 - 8 = 82.
    contentHeight_ = y + kWebPadding - kWebBlockSpacing;
    content_->setFrame({0, -offset_, bounds().size.width, std::max(contentHeight_, bounds().size.height)});
    // The new content may be shorter than the old, so the offset is clamped again.
    setContentOffset(offset_);
}

void WebView::setContentOffset(double y) {
    const double most = std::max(0.0, contentHeight_ - bounds().size.height);
    // Content of 500 in a view of 300 scrolls from 0 to 200. NaN would pass through the clamp, so
    // values that are not finite become 0.
    offset_ = std::isfinite(y) ? std::clamp(y, 0.0, most) : 0.0;
    Rect frame = content_->frame();
    frame.origin.y = -offset_;
    content_->setFrame(frame);
}

void WebView::touch(TouchPhase phase, Point p) {
    View::touch(phase, p);
    switch (phase) {
        case TouchPhase::Began:
            touchStart_ = p, offsetAtStart_ = offset_, dragging_ = false;
            break;
        case TouchPhase::Moved:
            // Once set, the flag lasts until the next touch begins or this one is cancelled, so a
            // finger that returns to its start does not tap.
            if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > kWebTapSlop) dragging_ = true;
            // Measured from the start of the touch, so clamping at an edge adds no drift: from
            // offset 100, moving up 30 gives 130.
            if (dragging_) setContentOffset(offsetAtStart_ - (p.y - touchStart_.y));
            break;
        case TouchPhase::Ended: {
            if (dragging_) break;
            for (const auto& child : content_->subviews()) {
                const auto* block = dynamic_cast<const WebTextView*>(child.get());
                if (!block) continue;
                if (const auto link = block->linkAt(block->convertPointFrom(p, this))) {
                    followLink(*link);
                    // Must leave at once: following the link can rebuild the content and
                    // invalidate the list being walked.
                    return;
                }
            }
            break;
        }
        case TouchPhase::Cancelled:
            dragging_ = false;
            break;
    }
}

bool WebView::addScriptMessageHandler(std::string name, ScriptMessageHandler handler) {
    // An empty function is refused here because calling it later would throw.
    if (!handler || handlers_.contains(name)) return false;
    handlers_.emplace(std::move(name), std::move(handler));
    return true;
}

void WebView::removeScriptMessageHandler(std::string_view name) {
    if (const auto found = handlers_.find(name); found != handlers_.end()) handlers_.erase(found);
}

bool WebView::postScriptMessage(std::string_view name, nlohmann::json body) {
    const auto found = handlers_.find(name);
    if (found == handlers_.end()) return false;
    // The handler may remove itself or drop the view.
    const auto keep = weak_from_this().lock();
    // The copy keeps the function alive while it runs, even if its map entry is erased.
    const ScriptMessageHandler handler = found->second;
    handler(*this, {std::string(name), std::move(body)});
    return true;
}

void WebView::evaluateJavaScript(std::string_view, const ScriptCompletion& completion) {
    // The completion runs before this returns, with a null result beside the error.
    if (completion) completion(nullptr, WebError{WebErrorCode::NotSupported, "not supported"});
}

// While a load is in progress the address and title are still those of the page on show.
void WebView::describe(nlohmann::json& out) const {
    out["url"] = url_;
    out["title"] = page_.title;
    out["loading"] = isLoading();
    out["canGoBack"] = canGoBack();
    out["canGoForward"] = canGoForward();
    out["contentOffset"] = offset_;
}

}  // namespace platform::ui
