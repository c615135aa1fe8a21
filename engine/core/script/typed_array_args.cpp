// Typed-array argument holders.
#include "engine/core/script/typed_array_args.h"

#include "engine/core/logger.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_convert.h"

#include <cmath>
#include <cstring>

namespace larch {
namespace {

// Plain arrays are converted element by element; a longer one (a sparse array given a huge length)
// would stall the frame or exhaust memory, so it counts as no data.
constexpr size_t kPlainArrayElementLimit = size_t{1} << 24;

// The element count of an object read by index (a plain or typed array); 0 and no array past the
// element limit.
size_t arrayLikeLength(JSContextRef ctx, JSValueRef value, JSObjectRef* array) {
    *array = nullptr;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    if (!object) return 0;
    const size_t length =
        ecmaToUint32(jsc::toDouble(ctx, jsc::getProperty(ctx, object, jsc::predefinedName(jsc::kNameLength))));
    if (length > kPlainArrayElementLimit) {
        LARCH_LOGW("array argument of %zu elements is too long; ignored", length);
        return 0;
    }
    *array = object;
    return length;
}

// The length of a plain script array (array set); 0 and no array for anything else.
size_t plainArrayArgLength(JSContextRef ctx, JSValueRef value, JSObjectRef* array) {
    *array = nullptr;
    if (!jsc::isArray(ctx, value)) return 0;
    return arrayLikeLength(ctx, value, array);
}

void writeBytesBackToArray(JSContextRef ctx, JSObjectRef array, const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        jsc::setPropertyAtIndex(ctx, array, static_cast<unsigned>(i), JSValueMakeNumber(ctx, bytes[i]));
}

}  // namespace

int elementKindOfTypedArray(JSTypedArrayType type) {
    switch (type) {
        case kJSTypedArrayTypeInt8Array: return kElementInt8;
        case kJSTypedArrayTypeUint8Array:
        case kJSTypedArrayTypeUint8ClampedArray: return kElementUint8;
        case kJSTypedArrayTypeInt16Array: return kElementInt16;
        case kJSTypedArrayTypeUint16Array: return kElementUint16;
        case kJSTypedArrayTypeInt32Array: return kElementInt32;
        case kJSTypedArrayTypeUint32Array: return kElementUint32;
        case kJSTypedArrayTypeFloat32Array: return kElementFloat32;
        case kJSTypedArrayTypeFloat64Array: return kElementFloat64;
        case kJSTypedArrayTypeArrayBuffer: return kElementBytes;
        default: return kElementNone;
    }
}

TypedArrayArg::TypedArrayArg(JSContextRef ctx, JSValueRef value) {
    const jsc::TypedBytes typed = jsc::typedBytes(ctx, value);
    if (typed.type == kJSTypedArrayTypeNone) return;
    bytes_ = typed.data;
    byteLength_ = typed.byteLength;
    elementKind_ = elementKindOfTypedArray(typed.type);
}

void TypedArrayArg::adoptBuffer(std::unique_ptr<uint8_t[]> buffer, size_t byteLength, int elementKind) {
    owned_ = std::move(buffer);
    bytes_ = owned_.get();
    byteLength_ = byteLength;
    elementKind_ = elementKind;
}

OutByteArrayArg::OutByteArrayArg(JSContextRef ctx, JSValueRef value) : TypedArrayArg(ctx, value), ctx_(ctx) {
    if (elementKind_ != kElementNone) return;
    JSObjectRef array = nullptr;
    const size_t length = plainArrayArgLength(ctx, value, &array);
    if (!array) return;
    plainArray_ = array;
    adoptBuffer(std::make_unique<uint8_t[]>(length), length, kElementUint8);
}

OutByteArrayArg::~OutByteArrayArg() {
    if (plainArray_ && handedOut_)
        writeBytesBackToArray(ctx_, plainArray_, static_cast<const uint8_t*>(bytes_), byteLength_);
}

uint8_t* OutByteArrayArg::bytesFor(size_t needed) {
    if (!bytes_ && needed == 0) return nullptr;
    if (byteLength_ < needed) {
        LARCH_LOGW("OutByteArrayArg: %zu bytes do not fit in an array of %zu bytes; nothing written", needed,
                   byteLength_);
        return nullptr;
    }
    handedOut_ = true;
    return static_cast<uint8_t*>(bytes_);
}

std::span<uint8_t> OutByteArrayArg::writable() {
    handedOut_ = true;
    return span();
}

// A typed array of the wanted type is used in place; a plain array is converted element by element.
template <typename Element, typename Convert>
void TypedArrayArg::fillFrom(JSContextRef ctx, JSValueRef value, JSTypedArrayType wanted, int elementKind,
                             Convert convert) {
    const jsc::TypedBytes typed = jsc::typedBytes(ctx, value);
    if (typed.type == wanted) {
        bytes_ = typed.data;
        byteLength_ = typed.byteLength;
        elementKind_ = elementKind;
        return;
    }
    // Another typed array is a sequence of numbers, converted as a plain array's elements are; an
    // ArrayBuffer is none.
    if (typed.type == kJSTypedArrayTypeArrayBuffer) return;
    JSObjectRef array = nullptr;
    const size_t length = typed.type != kJSTypedArrayTypeNone ? arrayLikeLength(ctx, value, &array)
                                                              : plainArrayArgLength(ctx, value, &array);
    if (!array) return;
    auto buffer = std::make_unique<uint8_t[]>(length * sizeof(Element));
    for (size_t i = 0; i < length; ++i) {
        const Element element = convert(jsc::getPropertyAtIndex(ctx, array, static_cast<unsigned>(i)));
        std::memcpy(buffer.get() + i * sizeof(Element), &element, sizeof(Element));
    }
    adoptBuffer(std::move(buffer), length * sizeof(Element), elementKind);
}

Int32ArrayArg::Int32ArrayArg(JSContextRef ctx, JSValueRef value) {
    fillFrom<int32_t>(ctx, value, kJSTypedArrayTypeInt32Array, kElementInt32,
                      [ctx](JSValueRef v) { return ecmaToInt32(jsc::toDouble(ctx, v)); });
}

Float32ArrayArg::Float32ArrayArg(JSContextRef ctx, JSValueRef value) {
    fillFrom<float>(ctx, value, kJSTypedArrayTypeFloat32Array, kElementFloat32,
                    [ctx](JSValueRef v) { return jsc::toFloat(ctx, v); });
}

}  // namespace larch
