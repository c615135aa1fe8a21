// Routing the addresses that come back from other apps.
#include "sdk/hv/entry/url_return_router.h"

#include "platform/foundation/percent_encoding.h"

namespace hv {

namespace {

// Decides what to do with an address that another app opened. It is split into scheme and host,
// the scheme must be the prefix followed by the stored game ID, and the host then selects a
// payment return or a quick login. A quick login counts only within a limited time after
// quickLoginOpened, and its name and password are stored before the callback runs.
struct UrlParts {
    std::string_view scheme, host;
};

std::optional<UrlParts> splitUrl(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    UrlParts parts;
    parts.scheme = url.substr(0, colon);
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    const size_t hostEnd = rest.find_first_of("/?#");
    parts.host = rest.substr(0, hostEnd);
    return parts;
}

// Empty items are kept, so "a&&b" gives "a", "" and "b". The list has at least one item even for
// empty text, which is why the caller may use front() untested.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> items;
    for (;;) {
        const size_t at = text.find(separator);
        items.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return items;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

UrlReturnRouter::UrlReturnRouter(ShareVale& vale, std::function<double()> now, std::function<void()> quickLoginArrived,
                                 LogHook log)
    : vale_(vale), now_(std::move(now)), quickLoginArrived_(std::move(quickLoginArrived)), log_(std::move(log)) {}

void UrlReturnRouter::quickLoginOpened() { quickSince_ = now_(); }

bool UrlReturnRouter::quickLoginPending() const {
    return quickSince_ && now_() - *quickSince_ <= kQuickLoginSeconds;
}

UrlReturnRouter::Route UrlReturnRouter::route(std::string_view url) {
    if (url.size() > kMaxUrlLength) return Route::Ignored;
    const auto parts = splitUrl(url);
    if (!parts) return Route::Ignored;
    const auto game = vale_.gameID();
    // Without a stored game ID no address is accepted. The comparison is case-sensitive.
    if (!game || parts->scheme != std::string(kSchemePrefix) + *game) return Route::Ignored;
    if (parts->host == kPayHost) {
        // The handler's answer decides the route, so a return it declines is logged and ignored.
        if (paymentReturn_ && paymentReturn_(url)) return Route::Payment;
        log("payment return ignored: no payment of this process is waiting for it");
        return Route::Ignored;
    }
    // The mark is the host's whole first item, not a text found somewhere in it.
    const auto items = splitAt(parts->host, '&');
    if (items.front() == kQuickMark) return quickLogin(items);
    return Route::Ignored;
}

UrlReturnRouter::Route UrlReturnRouter::quickLogin(const std::vector<std::string_view>& items) {
    if (!quickLoginPending()) {
        log("quick login return ignored: none is waiting");
        return Route::Ignored;
    }
    if (items.size() < 2) return Route::Ignored;
    // Decoding comes after the split, so an escaped "&" inside a name does not cut it in two.
    const auto name = platform::percentDecode(items[1]);
    const auto password = platform::percentDecode(items.back());
    const auto storable = [](const std::optional<std::string>& text) {
        return text && !text->empty() && text->size() <= kMaxNameBytes && text->find('\0') == std::string::npos;
    };
    if (!storable(name) || !storable(password)) {
        log("quick login return ignored: no usable name and password");
        return Route::Ignored;
    }
    // Only an accepted return ends the wait; the refusals above leave it running. It is cleared
    // before the callback, so one opening serves one return. The callback carries no values, so
    // both must be stored first.
    quickSince_.reset();
    vale_.setUserName(*name);
    vale_.setPassWord(*password);
    if (quickLoginArrived_) quickLoginArrived_();
    return Route::QuickLogin;
}

}  // namespace hv
