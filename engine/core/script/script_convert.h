// Conversions between script values and native values: the reads every binding callback does on
// its arguments, script numbers and strings, and ScriptValue in both directions.
#pragma once

#include "engine/core/script/js_value_array.h"
#include "engine/core/script/script_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larch {

// ECMAScript ToInt32 and ToUint32: NaN and the infinities give 0, everything else is truncated
// toward zero and taken modulo 2^32.
int32_t ecmaToInt32(double value);
uint32_t ecmaToUint32(double value);

namespace jsc {

// The argument at index, undefined past the end.
inline JSValueRef argAt(JSContextRef ctx, size_t argc, const JSValueRef argv[], size_t index) {
    return index < argc ? argv[index] : JSValueMakeUndefined(ctx);
}

// Numbers directly; true 1; false, null, undefined and an empty value 0; anything else through
// the engine's number conversion (a string may give NaN). Never throws.
double toDouble(JSContextRef ctx, JSValueRef value);
// toDouble, then ECMAScript ToInt32 (NaN and infinities 0, modulo 2^32).
int32_t toInt(JSContextRef ctx, JSValueRef value);
// The same value as toInt, widened.
int64_t toLong(JSContextRef ctx, JSValueRef value);
uint32_t toUint32(JSContextRef ctx, JSValueRef value);
// Single precision; NaN gives 0.
float toFloat(JSContextRef ctx, JSValueRef value);
bool toBoolean(JSContextRef ctx, JSValueRef value);
// The engine's string form as UTF-8; "" (after the "Failed toString" print) when it throws.
std::string toStdString(JSContextRef ctx, JSValueRef value);
// toStdString, with "undefined" for a missing (null) argument.
std::string argToString(JSContextRef ctx, JSValueRef value);
// argToString without the print: none, with the exception in `exception`, when the conversion threw.
std::optional<std::string> argToStringChecked(JSContextRef ctx, JSValueRef value, JSValueRef* exception);

JSType getType(JSContextRef ctx, JSValueRef value);
bool isObject(JSContextRef ctx, JSValueRef value);
bool isArray(JSContextRef ctx, JSValueRef value);
bool isFunction(JSContextRef ctx, JSValueRef value);

JSValueRef makeNumber(JSContextRef ctx, double value);
// A script string from UTF-8 bytes (converted through UTF-16 by the engine's text rules).
JSValueRef makeJSString(JSContextRef ctx, const char* bytes, size_t length);
JSValueRef makeJSString(JSContextRef ctx, std::string_view text);
// The same as an owned string handle.
JSStringRef createJSString(const char* bytes, size_t length);
// Script string to UTF-8; "" for none.
std::string jsStringToStd(JSStringRef string);

// Bytes of a typed array (its buffer's bytes plus its byte offset) or of an ArrayBuffer.
struct TypedBytes {
    void* data = nullptr;
    size_t byteLength = 0;
    JSTypedArrayType type = kJSTypedArrayTypeNone;
};
// Type None (and no bytes) for anything that is not one of the nine supported kinds; BigInt64
// and BigUint64 arrays count as none.
TypedBytes typedBytes(JSContextRef ctx, JSValueRef value);
// The bytes a DataView looks at, as an ArrayBuffer's (type ArrayBuffer); None for anything else,
// and for a view whose offset and length do not lie within its buffer.
TypedBytes dataViewBytes(JSContextRef ctx, JSValueRef value);
// The ScriptValue buffer kind of a supported typed-array type; 0 for none.
uint32_t bufferKindOfTypedArray(JSTypedArrayType type);
// The typed-array type that a buffer kind becomes in script.
JSTypedArrayType typedArrayOfBufferKind(uint32_t kind);

// A new ArrayBuffer, or typed array of `type`, that owns a copy of the bytes, counted against the
// array-buffer budget of the thread until it is collected; null when the copy or the engine
// failed (`exception` then says why when the engine did), or when the copy would pass the budget
// (`exception` a RangeError, "Out of memory", as for the scripts' own arrays).
JSObjectRef makeTypedArrayCopy(JSContextRef ctx, JSTypedArrayType type, std::span<const uint8_t> bytes,
                               JSValueRef* exception);

// A script value as a ScriptValue of the wanted kind (kValueAuto: by the value's own type).
ScriptValue toScriptValue(JSContextRef ctx, JSValueRef value, uint32_t wantedKind);
// A ScriptValue as a script value. Borrowed buffers become arrays over their bytes without copy;
// owned ones are copied into a block the engine frees when the array is collected.
JSValueRef toJSValue(JSContextRef ctx, const ScriptValue& value);
template <size_t N>
void toJSValues(JSContextRef ctx, std::span<const ScriptValue> values, JSValueArrayN<N>& out) {
    out.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) out[i] = toJSValue(ctx, values[i]);
}

}  // namespace jsc
}  // namespace larch
