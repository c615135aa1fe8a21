// Persistent cookies: read back capped and filtered, written beside and renamed into place.
#include "platform/foundation/cookie_file.h"

#include <charconv>
#include <fstream>

#include "platform/foundation/output_file.h"

namespace platform {

// The fields are views into `line` and last no longer than its text. The HttpOnly mark is cut off
// first, so fields[0] is the bare domain. After false, some fields may already be filled.
bool splitCookieLine(std::string_view line, std::array<std::string_view, 7>& fields) {
    if (line.starts_with("#HttpOnly_")) line.remove_prefix(10);
    else if (line.starts_with("#")) return false;
    size_t count = 0;
    // Stops after the seventh field, which ends at the next tab if there is one, so anything
    // beyond is left out. A line with fewer than six tabs breaks out with the count short.
    for (size_t at = 0; count < fields.size();) {
        const size_t tab = line.find('\t', at);
        fields[count++] = line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    // A nameless cookie is its value alone.
    return count == fields.size() && !fields[0].empty() && !(fields[5].empty() && fields[6].empty());
}

namespace {

bool isLasting(std::string_view line, int64_t nowSeconds) {
    if (line.empty() || line.size() > kMaxCookieLine) return false;
    // Lines are joined with '\n' on writing, so a break inside one would come back as two.
    if (line.find_first_of("\r\n") != std::string_view::npos) return false;
    std::array<std::string_view, 7> fields;
    if (!splitCookieLine(line, fields)) return false;
    int64_t expiry = 0;
    // The whole field must be a number that fits: "12x" stops early and an overflow is an error,
    // and both drop the line.
    const auto [end, error] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), expiry);
    return error == std::errc() && end == fields[4].data() + fields[4].size() && expiry > nowSeconds;
}

}  // namespace

std::vector<std::string> lastingCookies(const std::vector<std::string>& lines, int64_t nowSeconds) {
    // The newest first, within the count and within the file cap (a file over it is not read back).
    std::vector<std::string> kept;
    size_t bytes = 0;
    for (auto line = lines.rbegin(); line != lines.rend() && kept.size() < kMaxKeptCookies; ++line) {
        // The added 1 is the line break written after the cookie. A line that does not fit is
        // skipped rather than ending the loop, so a shorter, older one may still be kept.
        if (!isLasting(*line, nowSeconds) || bytes + line->size() + 1 > kMaxCookieFile) continue;
        bytes += line->size() + 1;
        kept.push_back(*line);
    }
    // Turned round again to the order given: of A, B, C with room for two, C and B are collected
    // and B, C returned.
    return {kept.rbegin(), kept.rend()};
}

std::vector<std::string> readCookieFile(const std::string& path, int64_t nowSeconds) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // One byte more than the cap, so that a file over it can be told from one exactly at it.
    std::string text(kMaxCookieFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer leaves the stream in a failed state, so gcount, not the
    // stream, tells what was read.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxCookieFile) return {};
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // The last line may lack its break; `at` then passes the end and the loop stops.
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text, at, end - at);
        at = end + 1;
    }
    return lastingCookies(lines, nowSeconds);
}

bool writeCookieFile(const std::string& path, const std::vector<std::string>& lines, int64_t nowSeconds) {
    std::string text;
    // The same filter as on reading, so the text written stays within the size that readCookieFile
    // accepts. With no lasting cookies the file is written empty.
    for (const std::string& line : lastingCookies(lines, nowSeconds)) text += line + '\n';
    return writeOutputFile(path, text);
}

}  // namespace platform
