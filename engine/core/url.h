// A URL parsed in place into scheme, host, path, query and fragment, with relative resolution.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace larch {

// True when the text begins with "http://" or "https://", in any letter case.
bool isHttpUrl(std::string_view text);

// Drops "." segments; ".." drops the previous segment but never climbs above the start.
std::string removeDotSegments(std::string_view path);

// The path with its percent-escapes decoded once, as a browser decodes a URL before it looks for a
// local file. None when the decoded path could leave the folder it is looked for in or cut a file
// name short: an escape naming "/" or NUL, or a segment that decodes to "." or "..".
std::optional<std::string> decodeLocalPath(std::string_view path);

class Url {
public:
    Url() = default;
    explicit Url(std::string_view text) { assign(text); }
    void assign(std::string_view text);

    // The reference resolved against the base as a browser resolves it; an absolute reference stands
    // for itself, and with an invalid base the result is that invalid base. A reference without a
    // path ("", "?q", "#f") keeps the base's document.
    static Url fromRelative(std::string_view base, std::string_view reference);

    // Parts are NUL-terminated texts inside the URL, null when absent. The scheme is lower-case;
    // the path has no leading "/" and no "." or ".." segments, written plainly or escaped ("%2e"); the host is lower-case after any
    // user information, and a network scheme's host is in the form a browser writes (escapes decoded,
    // full-width forms narrowed, an IPv4 address dotted). A URL without a scheme is invalid, and so is
    // one whose network host a browser's URL reader fails on ("127.0.0.256", "[::1", "a%2Fb").
    const char* scheme() const { return part(scheme_); }
    const char* host() const { return part(host_); }
    const char* path() const { return part(path_); }
    const char* query() const { return part(query_); }
    const char* fragment() const { return part(fragment_); }
    bool valid() const { return scheme_ != kNone && !hostRefused_; }
    bool hostRefused() const { return hostRefused_; }

    // The host (with any user information and port) as a browser writes it back: a port that is
    // the scheme's default, or empty, left out, and one written with leading zeros without them.
    std::string writtenHost() const;
    // scheme "://" host "/" path ["?" query]; the fragment is left out.
    std::string toString() const;
    // Cuts the path after its last "/"; without one the path becomes absent.
    void removeLastPathSegment();

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    const char* part(size_t offset) const {
        return offset == kNone ? nullptr : text_.c_str() + offset;
    }
    void parse();
    void removeDotSegments();
    // The host starting at `nameStart` in the form a browser writes; false when a browser's URL reader
    // fails on it.
    bool writeCanonicalHost(size_t nameStart);

    std::string text_;
    size_t scheme_ = kNone;
    size_t host_ = kNone;
    size_t path_ = kNone;
    size_t query_ = kNone;
    size_t fragment_ = kNone;
    bool hostRefused_ = false;
};

}  // namespace larch
