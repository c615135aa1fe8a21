// Key readers of the text-input JSON.
#include "engine/services/textinput/input_json.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace larch::inputjson {
namespace {

int32_t saturate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

rapidjson::Document parseObject(std::string_view json) {
    rapidjson::Document document;
    // The length is passed along because a string_view need not end in a null character.
    document.Parse(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject()) document.SetObject();
    return document;
}

// The pointer refers into the document and is valid only while that document lives unchanged.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

double number(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    if (!value) return 0;
    if (value->IsNumber()) return value->GetDouble();
    if (value->IsString()) {
        const std::string copy(value->GetString(), value->GetStringLength());
        const double parsed = std::strtod(copy.c_str(), nullptr);
        // Texts such as "inf" or "1e999" parse to non-finite values and read as 0, which keeps
        // them out of frame arithmetic. "12px" gives 12 and "abc" gives 0.
        return std::isfinite(parsed) ? parsed : 0;
    }
    return 0;
}

// The fallback covers a missing key, null, booleans, objects and arrays. A string without a
// leading number gives 0 instead, and "1e999" saturates to INT32_MAX where number() would give 0.
int32_t integer(const rapidjson::Value& object, const char* key, int32_t fallback) {
    const rapidjson::Value* value = member(object, key);
    if (!value) return fallback;
    if (value->IsNumber()) return saturate(value->GetDouble());
    if (value->IsString()) {
        const std::string copy(value->GetString(), value->GetStringLength());
        return saturate(std::strtod(copy.c_str(), nullptr));
    }
    return fallback;
}

std::string text(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    if (!value || !value->IsString()) return {};
    return std::string(value->GetString(), value->GetStringLength());
}

// Only the two words count among strings, so "1" is false while the number 1 is true. An empty
// object or array is true.
bool boolean(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    if (!value) return false;
    if (value->IsBool()) return value->GetBool();
    if (value->IsObject() || value->IsArray()) return true;
    if (value->IsString()) {
        const char* s = value->GetString();
        return strcasecmp(s, "YES") == 0 || strcasecmp(s, "TRUE") == 0;
    }
    if (value->IsNumber()) return value->GetDouble() != 0;
    return false;
}

}  // namespace larch::inputjson
