// Script value <-> native value conversions through JavaScriptCore's public value interface.
#include "engine/core/script/script_convert.h"

#include "engine/core/script/array_buffer_budget.h"
#include "engine/core/script/js_string.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_object.h"
#include "engine/core/text_utils.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace larch {

// Carries values across the border between script and native code in both directions.
// toScriptValue picks a reader by the wanted kind and toJSValue picks a maker by the value's kind;
// both rest on the smaller helpers for numbers, strings and typed arrays. Failed conversions
// mostly end in a neutral value, such as 0, an empty text or undefined, instead of an exception in
// the script. Ownership differs by direction: buffers read from script are borrowed from the
// script's array, while owned native buffers are copied on their way in and counted against the
// thread's budget.
int32_t ecmaToInt32(double value) {
    if (!std::isfinite(value)) return 0;
    // The bounds are those of values that truncate into range, so -2147483648.5 still passes and
    // gives -2147483648. Outside them the direct cast would be undefined behaviour in C++.
    if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign, so a negative remainder is moved up into 0 to 2^32 - 1 before the
    // unsigned cast. For example -2147483649 becomes 2147483647, while 3000000000 stays as it is
    // and reads as -1294967296 once signed.
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

// Both conversions agree on the low 32 bits, so the signed result only needs reinterpreting: -1
// becomes 4294967295.
uint32_t ecmaToUint32(double value) { return static_cast<uint32_t>(ecmaToInt32(value)); }

namespace jsc {
namespace {

// Limit for the short-text paths that work in stack buffers. createJSString accepts exactly this
// many bytes, shortAsciiText only fewer units.
constexpr size_t kConvertStackChars = 256;

// Shared by every empty typed array made for script; never written (its length is 0).
alignas(8) uint8_t gEmptyTypedArrayBytes[8] = {};

// A copy's block and its hold on the budget go together.
void freeTypedArrayCopy(void* bytes, void* hold) {
    std::free(bytes);
    delete static_cast<ArrayBufferBudget::Hold*>(hold);
}

// A string value's UTF-8 text as a malloc'd block owned by the new ScriptValue.
ScriptValue scriptStringOf(JSContextRef ctx, JSValueRef value) {
    JSValueRef exception = nullptr;
    // For an object this can run the script's own toString, which may throw. The result is then an
    // empty text, still of string kind, so callers need no separate failure case.
    JSStringRef string = JSValueToStringCopy(ctx, value, &exception);
    if (!string) {
        printFailure(ctx, "Failed toString", exception);
        return ScriptValue::fromString("", 0);
    }
    OwnedString owned = OwnedString::adopt(string);
    const std::string text = jsStringToStd(string);
    return ScriptValue::fromString(text.data(), static_cast<uint32_t>(text.size()));
}

ScriptValue objectArrayOf(JSContextRef ctx, JSValueRef value) {
    // A value that is not an array, an empty array and a failed allocation all give the same
    // result, a null list of length 0.
    if (!isArray(ctx, value)) return ScriptValue::fromObjectArray(nullptr, 0);
    JSObjectRef array = JSValueToObject(ctx, value, nullptr);
    const uint32_t count = ecmaToUint32(toDouble(ctx, getProperty(ctx, array, predefinedName(kNameLength))));
    if (count == 0) return ScriptValue::fromObjectArray(nullptr, 0);
    auto* entries = static_cast<ScriptObject**>(std::malloc(sizeof(ScriptObject*) * count));
    if (!entries) return ScriptValue::fromObjectArray(nullptr, 0);
    // take() moves each pointer out of the temporary that toNativeObject returns, so it remains in
    // entries after the temporary ends. The block and its pointers then go to the ScriptValue.
    for (uint32_t i = 0; i < count; ++i) entries[i] = toNativeObject(ctx, getPropertyAtIndex(ctx, array, i)).take();
    return ScriptValue::fromObjectArray(entries, count, true);
}

JSObjectRef makeTypedArrayOver(JSContextRef ctx, JSTypedArrayType type, void* block, size_t byteLength,
                               JSTypedArrayBytesDeallocator deallocator, void* context, JSValueRef* exception) {
    // JavaScriptCore makes an ArrayBuffer through a call of its own; the typed-array call does not
    // accept that type. Neither call copies, so the block has to outlive the array, and with a
    // null deallocator the engine never frees it.
    return type == kJSTypedArrayTypeArrayBuffer
               ? JSObjectMakeArrayBufferWithBytesNoCopy(ctx, block, byteLength, deallocator, context, exception)
               : JSObjectMakeTypedArrayWithBytesNoCopy(ctx, type, block, byteLength, deallocator, context, exception);
}

JSValueRef makeTypedArrayValue(JSContextRef ctx, uint32_t kind, void* bytes, size_t byteLength, bool borrowed) {
    const JSTypedArrayType type = typedArrayOfBufferKind(kind);
    JSValueRef exception = nullptr;
    JSObjectRef array = nullptr;
    // Only owned, non-empty bytes are copied. Borrowed bytes are wrapped in place, so their native
    // owner must keep them valid for as long as script can reach the array.
    if (bytes && byteLength > 0 && !borrowed) {
        array = makeTypedArrayCopy(ctx, type, {static_cast<const uint8_t*>(bytes), byteLength}, &exception);
        // Null without an exception leaves nothing to print, as when the block could not be
        // allocated. With an exception set, control goes on to the common failure print below.
        if (!array && !exception) return JSValueMakeUndefined(ctx);
    } else {
        const bool some = bytes && byteLength > 0;
        // An empty array, borrowed or not, points at the shared static block with length 0, so the
        // engine is never handed a null pointer.
        array = makeTypedArrayOver(ctx, type, some ? bytes : gEmptyTypedArrayBytes, some ? byteLength : 0, nullptr,
                                   nullptr, &exception);
    }
    if (!array || exception) {
        printFailure(ctx, "Failed to make typed array", exception);
        return JSValueMakeUndefined(ctx);
    }
    return array;
}

}  // namespace

JSObjectRef makeTypedArrayCopy(JSContextRef ctx, JSTypedArrayType type, std::span<const uint8_t> bytes,
                               JSValueRef* exception) {
    // The budget is asked before anything is allocated, so a refused copy costs no memory.
    ArrayBufferBudget::Admission admitted = ArrayBufferBudget::holdOnThisThread(bytes.size());
    if (admitted.refused) {
        // What the script engine throws for an array past the budget.
        JSValueRef message = makeString(ctx, "Out of memory");
        JSValueRef constructor = getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), "RangeError");
        // The constructor is looked up in the script's global object and may no longer be an
        // object there. The exception then stays unset and the caller sees only the null result.
        if (exception && JSValueIsObject(ctx, constructor))
            *exception = construct(ctx, JSValueToObject(ctx, constructor, nullptr), 1, &message, nullptr);
        return nullptr;
    }
    // At least one byte, so that an empty array still has a block of its own.
    void* block = std::malloc(bytes.empty() ? 1 : bytes.size());
    // The hold still belongs to admitted at this point. It is released to the deallocator only in
    // the call below, once there is a block to go with it.
    if (!block) return nullptr;
    // An empty span may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    // On failure the engine has already handed the block and the hold to the deallocator.
    return makeTypedArrayOver(ctx, type, block, bytes.size(), freeTypedArrayCopy, admitted.hold.release(), exception);
}

double toDouble(JSContextRef ctx, JSValueRef value) {
    if (!value) return 0;
    // One engine call on the common path; only a NaN result needs a second look.
    JSValueRef exception = nullptr;
    const double number = JSValueToNumber(ctx, value, &exception);
    if (exception) return NAN;
    // The engine converts undefined to NaN, and here it becomes 0 like a missing argument. A text
    // such as "abc" is not undefined and stays NaN.
    if (std::isnan(number) && JSValueIsUndefined(ctx, value)) return 0;
    return number;
}

int32_t toInt(JSContextRef ctx, JSValueRef value) { return ecmaToInt32(toDouble(ctx, value)); }
// The value passes through 32 bits first, so 4294967296 gives 0 and 3000000000 gives -1294967296
// despite the wider return type.
int64_t toLong(JSContextRef ctx, JSValueRef value) { return ecmaToInt32(toDouble(ctx, value)); }
uint32_t toUint32(JSContextRef ctx, JSValueRef value) { return ecmaToUint32(toDouble(ctx, value)); }

float toFloat(JSContextRef ctx, JSValueRef value) {
    const double number = toDouble(ctx, value);
    if (std::isnan(number)) return 0;
    // Range is checked before the cast, because converting a double beyond float's range is
    // undefined in C++. 1e39 therefore becomes infinity explicitly.
    if (number > FLT_MAX) return INFINITY;
    if (number < -FLT_MAX) return -INFINITY;
    return static_cast<float>(number);
}

bool toBoolean(JSContextRef ctx, JSValueRef value) { return value && JSValueToBoolean(ctx, value); }

std::string toStdString(JSContextRef ctx, JSValueRef value) {
    if (!value) return "";
    JSValueRef exception = nullptr;
    JSStringRef string = JSValueToStringCopy(ctx, value, &exception);
    if (!string) {
        printFailure(ctx, "Failed toString", exception);
        return "";
    }
    // The copy call returns a reference that the caller must release; adopt takes it over, so it
    // is dropped when the function returns, after the text has been read.
    OwnedString owned = OwnedString::adopt(string);
    return jsStringToStd(string);
}

std::string argToString(JSContextRef ctx, JSValueRef value) {
    if (!value) return "undefined";
    return toStdString(ctx, value);
}

std::optional<std::string> argToStringChecked(JSContextRef ctx, JSValueRef value, JSValueRef* exception) {
    if (!value) return "undefined";
    JSStringRef string = JSValueToStringCopy(ctx, value, exception);
    if (!string) return std::nullopt;
    OwnedString owned = OwnedString::adopt(string);
    return jsStringToStd(string);
}

// A null reference counts as undefined here, and the checks below answer false for it, so callers
// may pass a property or argument that was not found.
JSType getType(JSContextRef ctx, JSValueRef value) { return value ? JSValueGetType(ctx, value) : kJSTypeUndefined; }
bool isObject(JSContextRef ctx, JSValueRef value) { return value && JSValueIsObject(ctx, value); }
bool isArray(JSContextRef ctx, JSValueRef value) { return value && JSValueIsArray(ctx, value); }

bool isFunction(JSContextRef ctx, JSValueRef value) {
    if (!value || !JSValueIsObject(ctx, value)) return false;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    return object && JSObjectIsFunction(ctx, object);
}

JSValueRef makeNumber(JSContextRef ctx, double value) { return JSValueMakeNumber(ctx, value); }

JSStringRef createJSString(const char* bytes, size_t length) {
    // Null bytes mean an empty text, whatever length was passed.
    if (!bytes) length = 0;
    if (length <= kConvertStackChars) {
        // ASCII without a zero byte goes in as a C string, which the engine keeps one byte a
        // character (half the copying of the wide form, here and when the value is made).
        char text[kConvertStackChars + 1];
        // Both forms are filled in the same pass, because whether the C string can be used is
        // known only at the end of the text.
        JSChar units[kConvertStackChars];
        size_t i = 0;
        bool zero = false;
        for (; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            // The first non-ASCII byte ends the short path. i then stays below length, both checks
            // after the loop fail, and the general conversion starts again from the first byte.
            if (byte >= 0x80) break;
            // A zero byte would end the C string early: "a", zero, "b" would arrive as just "a".
            // Such a text is passed with its length as wide characters instead.
            zero |= byte == 0;
            text[i] = static_cast<char>(byte);
            units[i] = byte;
        }
        if (i == length && !zero) {
            text[length] = '\0';
            return JSStringCreateWithUTF8CString(text);
        }
        if (i == length) return JSStringCreateWithCharacters(units, length);
    }
    // Long or non-ASCII text is decoded as a whole, so the unit count can be lower than the byte
    // count: the two bytes C3 A9 become the single unit 00E9.
    const std::u16string units = utf8ToUtf16(bytes, static_cast<ptrdiff_t>(length));
    return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size());
}

JSValueRef makeJSString(JSContextRef ctx, const char* bytes, size_t length) {
    // The handle is released on return; the script value holds the text by itself from then on.
    OwnedString string = OwnedString::adopt(createJSString(bytes, length));
    return JSValueMakeString(ctx, string.get());
}

JSValueRef makeJSString(JSContextRef ctx, std::string_view text) { return makeJSString(ctx, text.data(), text.size()); }

namespace {

// A short ASCII text read through the engine's own UTF-8 output, which reads a one-byte string in
// place (the character pointer would widen it into a new block first). Only a whole ASCII result
// is taken: the engine's output stops at a lone surrogate, which the general path replaces.
bool shortAsciiText(JSStringRef string, size_t length, std::string& out) {
    if (length >= kConvertStackChars) return false;
    // Room for any text of this length (three bytes a unit) and the terminator.
    char bytes[kConvertStackChars * 3 + 1];
    const size_t written = JSStringGetUTF8CString(string, bytes, length * 3 + 1);
    // The count includes the terminator, so "abc" must report 4. A single two-byte character
    // reports 3 where 2 is expected and is turned away. An early stop after a longer character
    // could still produce a matching count, which is why the bytes are checked as well.
    if (written != length + 1) return false;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    out.assign(bytes, length);
    return true;
}

}  // namespace

std::string jsStringToStd(JSStringRef string) {
    if (!string) return "";
    const size_t length = JSStringGetLength(string);
    if (std::string text; shortAsciiText(string, length, text)) return text;
    const JSChar* units = JSStringGetCharactersPtr(string);
    // Sized in advance and filled by index, so zero characters inside the text are kept.
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        // One unit outside ASCII discards what was copied so far and converts the whole string,
        // since positions in UTF-8 no longer match the units from there on.
        if (units[i] >= 0x80) return utf16ToUtf8(std::u16string(units, units + length));
        text[i] = static_cast<char>(units[i]);
    }
    return text;
}

uint32_t bufferKindOfTypedArray(JSTypedArrayType type) {
    switch (type) {
        case kJSTypedArrayTypeInt8Array: return kValueInt8Buffer;
        case kJSTypedArrayTypeUint8Array:
        // Clamped arrays share the plain Uint8 kind. The difference is lost on the way, and such a
        // buffer goes back to script as a Uint8Array.
        case kJSTypedArrayTypeUint8ClampedArray: return kValueUint8Buffer;
        case kJSTypedArrayTypeInt16Array: return kValueInt16Buffer;
        case kJSTypedArrayTypeUint16Array: return kValueUint16Buffer;
        case kJSTypedArrayTypeInt32Array: return kValueInt32Buffer;
        case kJSTypedArrayTypeUint32Array: return kValueUint32Buffer;
        case kJSTypedArrayTypeFloat32Array: return kValueFloat32Buffer;
        case kJSTypedArrayTypeFloat64Array: return kValueFloat64Buffer;
        case kJSTypedArrayTypeArrayBuffer: return kValueArrayBuffer;
        default: return 0;
    }
}

JSTypedArrayType typedArrayOfBufferKind(uint32_t kind) {
    switch (kind) {
        case kValueInt8Buffer: return kJSTypedArrayTypeInt8Array;
        case kValueUint8Buffer: return kJSTypedArrayTypeUint8Array;
        case kValueInt16Buffer: return kJSTypedArrayTypeInt16Array;
        case kValueUint16Buffer: return kJSTypedArrayTypeUint16Array;
        case kValueInt32Buffer: return kJSTypedArrayTypeInt32Array;
        case kValueUint32Buffer: return kJSTypedArrayTypeUint32Array;
        case kValueFloat32Buffer: return kJSTypedArrayTypeFloat32Array;
        case kValueFloat64Buffer: return kJSTypedArrayTypeFloat64Array;
        case kValueArrayBuffer: return kJSTypedArrayTypeArrayBuffer;
        // None stands for any kind that is not a buffer, the counterpart of the 0 returned by
        // bufferKindOfTypedArray.
        default: return kJSTypedArrayTypeNone;
    }
}

TypedBytes typedBytes(JSContextRef ctx, JSValueRef value) {
    TypedBytes result;
    const JSTypedArrayType type = typedArrayType(ctx, value);
    if (type == kJSTypedArrayTypeNone) return result;
    // Only objects have a typed-array type, and an object value is its object reference.
    JSObjectRef object = const_cast<JSObjectRef>(value);
    JSValueRef exception = nullptr;
    if (type == kJSTypedArrayTypeArrayBuffer) {
        result.data = JSObjectGetArrayBufferBytesPtr(ctx, object, &exception);
        result.byteLength = JSObjectGetArrayBufferByteLength(ctx, object, &exception);
    } else {
        const size_t offset = JSObjectGetTypedArrayByteOffset(ctx, object, &exception);
        result.byteLength = JSObjectGetTypedArrayByteLength(ctx, object, &exception);
        // The pointer is the start of the array's buffer, not of the array's view.
        auto* start = static_cast<uint8_t*>(JSObjectGetTypedArrayBytesPtr(ctx, object, &exception));
        // A Uint16Array of 3 elements at byte offset 4 gives the buffer's start plus 4 and a
        // byteLength of 6. The null check keeps the offset from being added to a missing buffer.
        result.data = start ? start + offset : nullptr;
    }
    if (exception || !result.data) {
        result.data = nullptr;
        result.byteLength = 0;
    }
    // The type is set even when the bytes were cleared, so callers can tell a typed array without
    // readable bytes from a value that is no typed array at all.
    result.type = type;
    return result;
}

TypedBytes dataViewBytes(JSContextRef ctx, JSValueRef value) {
    TypedBytes result;
    if (!value || !JSValueIsObject(ctx, value)) return result;
    JSValueRef constructor = getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), "DataView");
    if (!constructor || !JSValueIsObject(ctx, constructor)) return result;
    JSValueRef exception = nullptr;
    // The instance check can run script and throw; an exception counts as not being a view.
    const bool isView = JSValueIsInstanceOfConstructor(ctx, value, const_cast<JSObjectRef>(constructor), &exception);
    if (!isView || exception) return result;
    // What the view's members say is checked against the buffer itself: a page may have replaced them.
    auto* view = const_cast<JSObjectRef>(value);
    const TypedBytes whole = typedBytes(ctx, getScriptPropertyByName(ctx, view, "buffer"));
    if (whole.type != kJSTypedArrayTypeArrayBuffer || !whole.data) return result;
    const auto number = [&](const char* name) {
        JSValueRef member = getScriptPropertyByName(ctx, view, name);
        // A member that is missing or not a number becomes -1, which the range check below
        // rejects.
        return member && JSValueIsNumber(ctx, member) ? JSValueToNumber(ctx, member, nullptr) : -1.0;
    };
    const double offset = std::trunc(number("byteOffset"));
    const double length = std::trunc(number("byteLength"));
    // Written as negated comparisons so that NaN is rejected too. The sum is taken in doubles and
    // cannot wrap around: in a 16-byte buffer, offset 8 with length 8 passes, and with length 9 it
    // makes 17 and fails.
    if (!(offset >= 0) || !(length >= 0) || offset + length > static_cast<double>(whole.byteLength)) return result;
    result.data = static_cast<uint8_t*>(whole.data) + static_cast<size_t>(offset);
    result.byteLength = static_cast<size_t>(length);
    result.type = kJSTypedArrayTypeArrayBuffer;
    return result;
}

ScriptValue toScriptValue(JSContextRef ctx, JSValueRef value, uint32_t wantedKind) {
    switch (wantedKind) {
        case kValueAuto: {
            if (!value) return {};
            switch (JSValueGetType(ctx, value)) {
                // Undefined gives an empty ScriptValue, while null gives an object value holding
                // no object, so the two stay distinct on the native side.
                case kJSTypeUndefined: return {};
                case kJSTypeNull: return ScriptValue::fromObject(nullptr);
                case kJSTypeBoolean: return ScriptValue::fromBool(JSValueToBoolean(ctx, value));
                case kJSTypeNumber: {
                    const double number = JSValueToNumber(ctx, value, nullptr);
                    return ScriptValue::fromNumber(std::isnan(number) ? 0 : number);
                }
                case kJSTypeString: return scriptStringOf(ctx, value);
                case kJSTypeObject: {
                    // Typed arrays are objects as well, so they have to be recognised before the
                    // fallback to toNativeObject.
                    const TypedBytes bytes = typedBytes(ctx, value);
                    if (bytes.type != kJSTypedArrayTypeNone) {
                        const uint32_t kind = bufferKindOfTypedArray(bytes.type);
                        // The bytes remain the script array's own, so the result is usable only
                        // while that array keeps its buffer. Its length counts elements, not
                        // bytes: 12 bytes with an element size of 4 give 3.
                        return ScriptValue::fromBorrowedBuffer(
                            kind, bytes.data, static_cast<uint32_t>(bytes.byteLength / bufferElementSize(kind)));
                    }
                    return ScriptValue::fromObject(toNativeObject(ctx, value).take(), true);
                }
                default: return {};
            }
        }
        case kValueNumber: {
            const double number = toDouble(ctx, value);
            return ScriptValue::fromNumber(std::isnan(number) ? 0 : number);
        }
        case kValueBoolean: return ScriptValue::fromBool(toBoolean(ctx, value));
        case kValueString: {
            // A missing argument turns into the text "undefined", as in argToString; only
            // kValueAuto maps it to an empty value.
            if (!value) return ScriptValue::fromString("undefined");
            return scriptStringOf(ctx, value);
        }
        case kValueObject: return ScriptValue::fromObject(toNativeObject(ctx, value).take(), true);
        case kValueRaw: return ScriptValue::fromRaw(value);
        case kValueObjectArray: return objectArrayOf(ctx, value);
        default: break;
    }
    if (!isBufferKind(wantedKind)) return {};
    const TypedBytes bytes = typedBytes(ctx, value);
    const bool matches = bufferKindOfTypedArray(bytes.type) == wantedKind;
    // Bytes are not reinterpreted between kinds. A Uint8Array where a Float32 buffer is wanted
    // gives an empty buffer of the wanted kind, so the caller still gets the kind it asked for.
    if (!matches || !bytes.data) return ScriptValue::fromBorrowedBuffer(wantedKind, nullptr, 0);
    return ScriptValue::fromBorrowedBuffer(wantedKind, bytes.data,
                                           static_cast<uint32_t>(bytes.byteLength / bufferElementSize(wantedKind)));
}

JSValueRef toJSValue(JSContextRef ctx, const ScriptValue& value) {
    const uint32_t kind = value.kind();
    switch (kind) {
        case kValueNumber: return makeNumber(ctx, value.number());
        case kValueBoolean: return JSValueMakeBoolean(ctx, value.boolean());
        case kValueString: return makeJSString(ctx, value.text(), value.length());
        case kValueObject: return wrapNativeObject(ctx, value.object());
        case kValuePredefinedName: {
            JSStringRef name = predefinedName(value.nameIndex());
            // An index without a name gives undefined, since there is no string to make a value
            // from.
            return name ? JSValueMakeString(ctx, name) : JSValueMakeUndefined(ctx);
        }
        // A null reference is replaced, so what reaches the engine as an argument or property is a
        // real value.
        case kValueRaw: return value.raw() ? value.raw() : JSValueMakeUndefined(ctx);
        case kValueObjectArray: {
            JSValueArray entries(value.length());
            for (uint32_t i = 0; i < value.length(); ++i) entries[i] = wrapNativeObject(ctx, value.objects()[i]);
            JSObjectRef array = makeArray(ctx, entries.size(), entries.data());
            return array ? static_cast<JSValueRef>(array) : JSValueMakeUndefined(ctx);
        }
        default: break;
    }
    // Only buffer kinds go on from here; an empty ScriptValue or an unknown kind becomes
    // undefined.
    if (!isBufferKind(kind)) return JSValueMakeUndefined(ctx);
    // The borrowed flag in the type word decides between wrapping the bytes in place and copying
    // them. An owned buffer of 12 bytes takes 12 from the budget, a borrowed one takes nothing.
    return makeTypedArrayValue(ctx, kind, value.bytes(), value.byteLength(),
                               (value.typeWord() & kValueBorrowedBuffer) != 0);
}

}  // namespace jsc
}  // namespace larch
