// Links read against their page with curl's URL handle: the base is set first, then the reference,
// which curl takes relative to what the handle holds.
#include "platform/foundation/url_resolve.h"

#include "platform/foundation/url_opener.h"

#include <curl/curl.h>

#include <memory>

namespace platform {
namespace {

struct UrlHandleFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};

bool isUrlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string cleanedReference(std::string_view text) {
    while (!text.empty() && isUrlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isUrlSpace(text.back())) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

}  // namespace

std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference) {
    if (base.size() > kMaxUrlLength || reference.size() > kMaxUrlLength) return std::nullopt;
    const std::string cleaned = cleanedReference(reference);
    // Curl stops at a zero byte, which would cut the address silently.
    if (cleaned.find('\0') != std::string::npos || base.find('\0') != std::string_view::npos) return std::nullopt;
    std::unique_ptr<CURLU, UrlHandleFree> url(curl_url());
    if (!url) return std::nullopt;
    constexpr unsigned kFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_NO_AUTHORITY;
    if (!base.empty() && curl_url_set(url.get(), CURLUPART_URL, std::string(base).c_str(), kFlags) != CURLUE_OK)
        return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, cleaned.c_str(), kFlags) != CURLUE_OK) return std::nullopt;
    // An absolute reference is kept as written once it parses.
    if (UrlOpener::schemeOf(cleaned)) return cleaned.size() <= kMaxUrlLength ? std::optional(cleaned) : std::nullopt;
    char* raw = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &raw, kFlags) != CURLUE_OK || !raw) return std::nullopt;
    const std::unique_ptr<char, CurlTextFree> text(raw);
    std::string out(text.get());
    // Curl takes schemes that do not start with a letter; an address here always does.
    if (out.size() > kMaxUrlLength || !UrlOpener::schemeOf(out)) return std::nullopt;
    return out;
}

}  // namespace platform
