// Secret masking: one rule for field names, applied to JSON members and query fields.
#include "platform/foundation/secret_masking.h"

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/percent_encoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>

namespace platform {

namespace {

// Deep documents are logged unmasked nowhere: past this depth the whole value is masked.
constexpr int kMaskMaxDepth = 64;

// A JSON object or array, or none for other text.
std::optional<nlohmann::json> documentIn(std::string_view text) {
    // Looking at the first non-blank character keeps bare scalars such as 123 or true from
    // counting as documents, and spares plain text a parse.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || (text[first] != '{' && text[first] != '[')) return std::nullopt;
    nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

// Invalid UTF-8 is written as the replacement character; the default handler would throw out of a
// logging call.
std::string compact(const nlohmann::json& document) {
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Masks in place. A secret name settles its whole member, so nothing below it is visited; other
// members are searched further. Containers and JSON held in strings draw on the same depth count,
// so wrapping text in text does not win extra levels.
void maskJson(nlohmann::json& value, int depth) {
    if (depth > kMaskMaxDepth) {
        value = "***";
        return;
    }
    if (value.is_object()) {
        for (auto& [name, member] : value.items()) {
            if (isSecretFieldName(name)) {
                // A string counts its own bytes, anything else its compact JSON: "abc" gives
                // ***(3), the number 12345 gives ***(5), and an object is hidden whole.
                member = maskedValue(member.is_string() ? member.get_ref<const std::string&>() : compact(member));
            } else {
                maskJson(member, depth + 1);
            }
        }
    } else if (value.is_array()) {
        for (auto& item : value) maskJson(item, depth + 1);
    } else if (value.is_string()) {
        // A message that carries another message as JSON text.
        if (auto inner = documentIn(value.get_ref<const std::string&>())) {
            maskJson(*inner, depth + 1);
            // The inner text is written back even when nothing in it was secret, so its original
            // spacing is lost.
            value = compact(*inner);
        }
    }
}

// Copies the text field by field, replacing only secret values: "/a?token=abc&x=1#top" becomes
// "/a?token=***(3)&x=1#top".
std::string maskQuery(std::string_view text) {
    // The query is what follows '?', up to a '#'; text without '?' is taken as a query itself.
    const size_t question = text.find('?');
    const size_t start = question == std::string_view::npos ? 0 : question + 1;
    const size_t hash = text.find('#', start);
    const size_t end = hash == std::string_view::npos ? text.size() : hash;
    std::string out(text.substr(0, start));
    size_t position = start;
    while (position <= end) {
        size_t fieldEnd = text.find('&', position);
        // A '&' behind the '#' belongs to the fragment, so the last field stops at the end of the
        // query.
        if (fieldEnd == std::string_view::npos || fieldEnd > end) fieldEnd = end;
        const std::string_view field = text.substr(position, fieldEnd - position);
        const size_t equals = field.find('=');
        const std::string_view rawName = field.substr(0, equals);
        // The name is decoded for the comparison alone, so "%74oken" is recognised as token; one
        // that does not decode is compared as written. The output keeps the raw spelling.
        const std::string name = percentDecode(rawName).value_or(std::string(rawName));
        if (equals != std::string_view::npos && isSecretFieldName(name)) {
            out.append(field.substr(0, equals + 1));
            out.append(maskedValue(field.substr(equals + 1)));
        } else {
            out.append(field);
        }
        if (fieldEnd < end) out.push_back('&');
        // After the last field this steps past the end, which stops the loop; a trailing '&' gets
        // one more round with an empty field.
        position = fieldEnd + 1;
    }
    out.append(text.substr(end));
    return out;
}

}  // namespace

std::string maskedValue(std::string_view secret) { return "***(" + std::to_string(secret.size()) + ")"; }

bool isSecretFieldName(std::string_view name) {
    const std::string lower = asciiLowered(name);
    const auto endsWith = [&lower](std::string_view suffix) {
        // The size check comes first because the subtraction is unsigned and would wrap for a name
        // shorter than the suffix.
        return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    const auto contains = [&lower](std::string_view part) { return lower.find(part) != std::string::npos; };
    // Matching is by part of the name, so "design" counts as secret too, through its ending
    // "sign".
    return contains("token") || contains("password") || contains("idcard") || contains("id_card") ||
           contains("idnumber") || contains("id_number") || contains("idno") || endsWith("sign") || endsWith("key") ||
           endsWith("sid");
}

nlohmann::json maskSecretMembers(nlohmann::json document) {
    maskJson(document, 0);
    return document;
}

std::string maskSecrets(std::string_view text) {
    if (auto document = documentIn(text)) return compact(maskSecretMembers(std::move(*document)));
    return maskQuery(text);
}

}  // namespace platform
