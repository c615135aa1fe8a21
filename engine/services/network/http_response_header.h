// The ordered header list of a response and of its "#header" sidecar, with the lookups the cache's
// freshness test needs (dates, cache-control, charset, the engine's own "Larch-" values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larch {

struct CacheControl {
    enum Flag : uint32_t {
        kNoCache = 0x01,
        kNoStore = 0x02,
        kMaxAge = 0x10,
        kMustRevalidate = 0x20,
        kPragmaNoCache = 0x40
    };
    uint32_t flags = 0;
    int64_t maxAge = 0;
    // A Cache-Control or Pragma value was stored.
    bool present = false;
};

// Parses one Cache-Control value into flags and max-age.
CacheControl parseCacheControl(std::string_view value);

// Header names compare without regard to ASCII case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// A header value as text: UTF-8 as it is, any other bytes each as its Latin-1 character, as a
// browser reads header bytes.
std::string headerValueText(std::string_view bytes);

// Leading blanks, an optional sign and digits up to the first other character; no digits give 0.
int64_t parseDecimal(std::string_view text);

class HttpResponseHeader {
public:
    using Pair = std::pair<std::string, std::string>;

    // "name: value", both trimmed; a line without ':' is ignored.
    void addLine(std::string_view line);
    // Replaces the list with the pairs of a sidecar text (lines ending in "\r\n").
    void parse(std::string_view text);

    // The first pair with the name in any ASCII case, or null.
    const Pair* find(std::string_view name) const;
    std::string get(std::string_view name, bool lowerCase = false) const;
    // A match takes the value, or is erased for nullopt; otherwise a pair is appended.
    void set(std::string_view name, std::optional<std::string_view> value);
    // A name already present gets ", value" after its value, as a name sent twice reads.
    void append(std::string_view name, std::string_view value);
    void merge(const HttpResponseHeader& other);

    std::string serialize() const;
    // The server's headers as a JSON object, without the engine's own "Larch-" values.
    std::string toJson() const;

    // "Larch-Response-Code" as a number; 200 when empty or missing.
    long getResponseCode() const;
    // The reason phrase the stored answer came with; "OK" for a copy stored without one.
    std::string getStatusText() const;
    // Keeps the answer's reason phrase with it; one the stored lines could not hold reads "OK".
    void setStatusText(std::string_view text);
    // An HTTP date header in seconds since 1970; nullopt when empty or unparsable.
    std::optional<int64_t> getTime(std::string_view name) const;
    std::optional<int64_t> getSaveTime() const;
    std::optional<int64_t> getResponseTime() const;
    CacheControl getCacheControl() const;
    // The charset parameter of "content-type" (quotes kept), "" when there is none.
    std::string getCharset() const;

    const std::vector<Pair>& pairs() const { return pairs_; }
    bool empty() const { return pairs_.empty(); }
    size_t size() const { return pairs_.size(); }
    void clear() { pairs_.clear(); }

private:
    std::optional<int64_t> getNumber(std::string_view name) const;

    std::vector<Pair> pairs_;
};

}  // namespace larch
