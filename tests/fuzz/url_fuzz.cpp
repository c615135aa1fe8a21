// Fuzz target: URL parsing, dot-segment removal and relative resolution.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/url.h"

#include <cstring>
#include <string>

namespace larch::fuzz {
namespace {

// No "." or ".." segment is left in a parsed path.
bool urlFuzzPathIsClean(std::string_view path) {
    size_t begin = 0;
    for (;;) {
        const size_t slash = path.find('/', begin);
        const std::string_view segment = path.substr(begin, slash == std::string_view::npos ? slash : slash - begin);
        if (segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        begin = slash + 1;
    }
}

void urlFuzzCheck(const Url& url) {
    if (!url.valid()) return;
    const char* scheme = url.scheme();
    require(scheme != nullptr && *scheme >= 'a' && *scheme <= 'z', "a valid URL's scheme starts with a letter");
    for (const char* c = scheme; *c; ++c) require(!(*c >= 'A' && *c <= 'Z'), "the scheme is lower-case");
    if (url.path()) require(urlFuzzPathIsClean(url.path()), "a parsed path has no dot segments");
    const std::string text = url.toString();
    require(text.starts_with(std::string(scheme) + "://"), "the text form starts with the scheme");
}

}  // namespace

bool fuzzUrl(const uint8_t* data, size_t size) {
    const std::string_view text = asText(data, size);
    // The in-place rewrite in the parser relies on this never growing.
    require(removeDotSegments(text).size() <= text.size(), "dot-segment removal never lengthens a path");

    Url url(text);
    urlFuzzCheck(url);
    Url trimmed(text);
    trimmed.removeLastPathSegment();
    urlFuzzCheck(trimmed);

    const size_t newline = text.find('\n');
    if (newline != std::string_view::npos) {
        const std::string_view base = text.substr(0, newline);
        const std::string_view reference = text.substr(newline + 1);
        const Url resolved = Url::fromRelative(base, reference);
        urlFuzzCheck(resolved);
        // A reference that names its own host may name one a browser refuses ("//127.0.0.256/").
        const bool namesHost =
            reference.find("//") != std::string_view::npos || reference.find('\\') != std::string_view::npos;
        if (Url(base).valid() && !namesHost)
            require(resolved.valid(), "a reference against a valid base resolves to a valid URL");
    }
    return url.valid();
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzUrl)
