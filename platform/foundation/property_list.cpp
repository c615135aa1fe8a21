// Property lists through libplist, converted node by node; nesting is capped so that a hostile
// file cannot exhaust the stack.
#include "platform/foundation/property_list.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace platform {
namespace {

// Turns property list bytes into a JSON value that owns all its data and keeps no link to
// libplist's nodes. The file reader limits the size and hands the bytes to the parser, which
// builds the node tree, holds it for the length of the conversion and frees it afterwards. The
// conversion walks the tree recursively, and one branch nested too deep makes the whole result
// none, never a partial document.
constexpr int kMaxDepth = 64;

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
struct CharFree {
    void operator()(char* text) const { std::free(text); }
};

// The root is depth 0, so a value inside 64 nested containers still converts and one level more
// fails. The node stays the caller's: nothing here frees it.
std::optional<nlohmann::json> toJson(plist_t node, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return nlohmann::json(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return nlohmann::json(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return nlohmann::json(value);
        }
        case PLIST_STRING: {
            char* raw = nullptr;
            plist_get_string_val(node, &raw);
            // libplist hands out a malloc'ed copy, so it must go back through free, not delete.
            std::unique_ptr<char, CharFree> text(raw);
            return nlohmann::json(text ? std::string(text.get()) : std::string());
        }
        case PLIST_DATA: {
            char* raw = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &raw, &length);
            std::unique_ptr<char, CharFree> data(raw);
            // The length is passed along because data may hold NUL bytes, at which a plain C
            // string would end.
            return nlohmann::json(data ? std::string(data.get(), length) : std::string());
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t micros = 0;
            plist_get_date_val(node, &seconds, &micros);
            // Both parts join into one number: 10 seconds and 500000 microseconds give 10.5.
            return nlohmann::json(static_cast<double>(seconds) + static_cast<double>(micros) * 1e-6);
        }
        case PLIST_ARRAY: {
            nlohmann::json array = nlohmann::json::array();
            const uint32_t size = plist_array_get_size(node);
            for (uint32_t i = 0; i < size; ++i) {
                std::optional<nlohmann::json> item = toJson(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                array.push_back(std::move(*item));
            }
            return array;
        }
        case PLIST_DICT: {
            nlohmann::json object = nlohmann::json::object();
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            // The iterator is a separate heap block; holding it here releases it on the early
            // return below as well.
            std::unique_ptr<void, decltype(&std::free)> held(iterator, &std::free);
            for (;;) {
                char* rawKey = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iterator, &rawKey, &value);
                std::unique_ptr<char, CharFree> key(rawKey);
                // After the last entry libplist leaves key and value null, which ends the loop.
                if (!key || !value) break;
                std::optional<nlohmann::json> item = toJson(value, depth + 1);
                if (!item) return std::nullopt;
                object[key.get()] = std::move(*item);
            }
            return object;
        }
        // Node types without a case above become JSON null rather than failing the document.
        default: return nlohmann::json();
    }
}

}  // namespace

std::optional<nlohmann::json> parsePropertyList(std::string_view bytes) {
    // libplist takes a 32-bit length, so a longer input is refused before the cast could cut it
    // short.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    if (!raw) return std::nullopt;
    // Freeing the root frees its children too, so the nodes toJson visits need no owner of their
    // own.
    std::unique_ptr<void, PlistFree> root(raw);
    return toJson(raw, 0);
}

std::optional<nlohmann::json> readPropertyListFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The one extra byte tells a full file from an oversized one: 1048576 bytes pass, while a
    // bigger file yields 1048577 and is refused.
    std::string bytes(kMaxPropertyListFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxPropertyListFileBytes) return std::nullopt;
    return parsePropertyList(bytes);
}

}  // namespace platform
