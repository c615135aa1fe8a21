// Percent and form encoding by byte class.
#include "platform/foundation/percent_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace platform {

namespace {

// Converts bytes to %XX escapes and back. The encoders keep a byte that a class test or the
// caller's list lets through and send the rest to one escaper, so the hex form is the same
// everywhere. Both decoders run one strict loop that gives up at the first malformed escape,
// returning nothing rather than a partial text. No state is kept between calls.
constexpr char kPercentHex[] = "0123456789ABCDEF";

// Compares ASCII ranges because std::isalnum depends on the locale. Bytes from 0x80 up never
// match, so the UTF-8 bytes of other scripts get escaped.
bool isAlnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool keeps(unsigned char c, PercentSet set) {
    if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') return true;
    if (set == PercentSet::Unreserved) return false;
    // '%' is not in this list, so text that is already encoded is escaped again: "%41" becomes
    // "%2541".
    return std::string_view("!$&'()*+,/:;=?@").find(static_cast<char>(c)) != std::string_view::npos;
}

// Unlike keeps(), this escapes '~', which becomes "%7E" in a form.
bool keepsInForm(unsigned char c) { return isAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte must be unsigned so that both halves index 0 to 15: '/' is 0x2F and gives "%2F".
void appendEscaped(std::string& out, unsigned char c) {
    out.push_back('%');
    out.push_back(kPercentHex[c >> 4]);
    out.push_back(kPercentHex[c & 0x0F]);
}

// Shared by query and form decoding; `plusIsSpace` is the only difference.
std::optional<std::string> decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it,
            // while "%41" has size 3 and passes.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%41" gives 4 * 16 + 1 = 65, 'A'. The byte is appended directly, so in a form "%2B"
            // yields a real '+' and not a space.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(plusIsSpace && c == '+' ? ' ' : c);
        }
    }
    return out;
}

std::string formEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            out.push_back('+');
        } else if (keepsInForm(byte)) {
            out.push_back(c);
        } else {
            appendEscaped(out, byte);
        }
    }
    return out;
}

}  // namespace

std::string percentEncode(std::string_view text, PercentSet keep) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (keeps(byte, keep)) {
            out.push_back(c);
        } else {
            appendEscaped(out, byte);
        }
    }
    return out;
}

std::optional<std::string> percentEncodeGb18030(std::string_view utf8, std::string_view allowed) {
    struct IconvCloser {
        void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
    };
    const iconv_t opened = iconv_open("GB18030", "UTF-8");
    if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Takes ownership only after the check above: iconv_open fails with -1, which a unique_ptr
    // would take for a handle to close.
    const std::unique_ptr<void, IconvCloser> converter(opened);
    std::string out;
    out.reserve(utf8.size() * 3);
    size_t at = 0;
    while (at < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            if (allowed.find(static_cast<char>(byte)) != std::string_view::npos) {
                out.push_back(static_cast<char>(byte));
            } else {
                appendEscaped(out, byte);
            }
            ++at;
            continue;
        }
        // A run of non-ASCII characters is escaped whole, so it converts in one call; its GB 18030
        // bytes include ASCII values (the trail bytes) that must not be taken for characters.
        size_t end = at;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
        // iconv's signature wants a non-const pointer, though it only reads the input.
        char* in = const_cast<char*>(utf8.data() + at);
        size_t inLeft = end - at;
        std::string encoded(inLeft * 2 + 4, '\0');  // at most 4 bytes per character of 2 or more
        char* target = encoded.data();
        size_t targetLeft = encoded.size();
        // Input that is not valid UTF-8 or is cut off inside a character ends the whole call with
        // none, dropping what was already escaped.
        if (iconv(static_cast<iconv_t>(converter.get()), &in, &inLeft, &target, &targetLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        // iconv moved `target` past the last byte it wrote, so the unused zeros of the buffer are
        // not escaped. "中" is 3 bytes, gets a buffer of 10, fills 2 and becomes "%D6%D0".
        for (const char* c = encoded.data(); c < target; ++c) appendEscaped(out, static_cast<unsigned char>(*c));
        at = end;
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) { return decode(text, false); }

std::string formEncode(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Even an empty name and value leave "=" in the body, so this test is false for the first
        // field only.
        if (!body.empty()) body.push_back('&');
        body += formEscape(name);
        body.push_back('=');
        body += formEscape(value);
    }
    return body;
}

std::optional<FormFields> formDecode(std::string_view body) {
    FormFields fields;
    while (!body.empty()) {
        const size_t end = body.find('&');
        // Fields are cut apart before decoding, so an escaped "%26" inside a value cannot end its
        // field. Without a '&', `end` is npos and the field is all that remains.
        const std::string_view field = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (field.empty()) continue;
        const size_t equals = field.find('=');
        // The split is at the first '=', so "a=b=c" is the name "a" with the value "b=c".
        auto name = decode(field.substr(0, equals), true);
        auto value = equals == std::string_view::npos ? std::optional<std::string>("")
                                                      : decode(field.substr(equals + 1), true);
        if (!name || !value) return std::nullopt;
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

}  // namespace platform
