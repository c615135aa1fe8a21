// Reading the text-input JSON texts the way the box and the bar read them: a text that does not
// parse, or is not an object, reads as an object with no keys.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace larch::inputjson {

// The parsed object, or an empty object.
rapidjson::Document parseObject(std::string_view json);

const rapidjson::Value* member(const rapidjson::Value& object, const char* key);
// A number, or the number a numeric text begins with; 0 otherwise.
double number(const rapidjson::Value& object, const char* key);
// A number truncated (saturating), or a numeric text; fallback when missing or neither.
int32_t integer(const rapidjson::Value& object, const char* key, int32_t fallback);
// A string's text; empty otherwise.
std::string text(const rapidjson::Value& object, const char* key);
// true, an object or an array; "YES" or "TRUE" in any case; a non-zero number. false otherwise.
bool boolean(const rapidjson::Value& object, const char* key);

}  // namespace larch::inputjson
